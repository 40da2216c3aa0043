#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Places and sizes on the screen, in physical pixels, and what the desktop says of its monitors
// and theme: the common words of windows and of what pages may learn of them.
namespace fendrel::base {

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalRect {
    PhysicalPosition position;
    PhysicalSize size;
    friend bool operator==(const PhysicalRect&, const PhysicalRect&) = default;
};

enum class Theme { light, dark };

struct Monitor {
    std::optional<std::string> name;  // UTF-8 device name, when the system gives one
    PhysicalRect bounds;
    PhysicalRect work_area;
    double scale_factor = 1.0;
};

}  // namespace fendrel::base
