#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace fendrel::base {

// A Semantic Versioning 2.0.0 version.
struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::vector<std::string> build;

    static Result<SemVer> parse(std::string_view text);
    std::string to_string() const;

    // Equal in every field, build metadata included; use compare_precedence for ordering.
    friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Precedence order; build metadata plays no part.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace fendrel::base
