#pragma once

#include <windows.h>

#include <cstdio>
#include <source_location>

#include "base/error.hpp"
#include "platform/win32/system_error.hpp"

// The web view host's failed COM calls: as error values, or reported where they end nothing.
namespace fendrel::window::webview2 {

inline base::Result<void> check(HRESULT result, const char* what,
                                std::source_location where = std::source_location::current()) {
    if (FAILED(result)) {
        return std::unexpected(platform::win32::com_error(what, result, where));
    }
    return {};
}

// A failure that ends nothing, on the error stream.
inline void report_failure(const base::Error& error) {
    std::fprintf(stderr, "%s\n", error.message().c_str());
    std::fflush(stderr);
}

}  // namespace fendrel::window::webview2
