#include "base/semver.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace fendrel::base {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_character(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool is_numeric(std::string_view identifier) {
    return !identifier.empty() && std::all_of(identifier.begin(), identifier.end(), is_digit);
}

// <numeric identifier> ::= "0" | <positive digit> <digits>
bool has_leading_zero(std::string_view digits) {
    return digits.size() > 1 && digits[0] == '0';
}

std::unexpected<Error> invalid(std::string_view text, const std::string& why) {
    return std::unexpected(Error("invalid version \"" + std::string(text) + "\": " + why));
}

// <version core> part: a numeric identifier that fits in 64 bits.
Result<std::uint64_t> parse_core_number(std::string_view whole, std::string_view digits,
                                        const char* name) {
    if (!is_numeric(digits)) {
        return invalid(whole, std::string(name) + " is not a number");
    }
    if (has_leading_zero(digits)) {
        return invalid(whole, std::string(name) + " has a leading zero");
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return invalid(whole, std::string(name) + " is too large");
    }
    return value;
}

enum class IdentifierKind { pre_release, build };

// Dot-separated identifiers of a pre-release or build part.
Result<std::vector<std::string>> parse_identifiers(std::string_view whole, std::string_view part,
                                                   IdentifierKind kind) {
    const char* name = kind == IdentifierKind::pre_release ? "pre-release" : "build metadata";
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = part.find('.', start);
        const std::string_view identifier = part.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Identifiers MUST NOT be empty.
        if (identifier.empty()) {
            return invalid(whole, std::string(name) + " has an empty identifier");
        }
        // Identifiers MUST comprise only ASCII alphanumerics and hyphens [0-9A-Za-z-].
        if (!std::all_of(identifier.begin(), identifier.end(), is_identifier_character)) {
            return invalid(whole, std::string(name) + " has a character outside [0-9A-Za-z-]");
        }
        // Numeric pre-release identifiers MUST NOT include leading zeroes (build ones may).
        if (kind == IdentifierKind::pre_release && is_numeric(identifier) &&
            has_leading_zero(identifier)) {
            return invalid(whole, "numeric pre-release identifier has a leading zero");
        }
        identifiers.emplace_back(identifier);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return identifiers;
}

std::string join(const std::vector<std::string>& identifiers) {
    std::string text;
    for (const std::string& identifier : identifiers) {
        if (!text.empty()) {
            text += '.';
        }
        text += identifier;
    }
    return text;
}

// Numeric identifiers carry no leading zeros, so the longer one is the larger; this also orders
// values beyond 64 bits correctly.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return a.size() <=> b.size();
    }
    return a.compare(b) <=> 0;
}

}  // namespace

// https://semver.org/spec/v2.0.0.html#backusnaur-form-grammar-for-valid-semver-versions
Result<SemVer> SemVer::parse(std::string_view text) {
    SemVer version;
    std::string_view rest = text;

    // <valid semver> ::= <version core> ["-" <pre-release>] ["+" <build>]
    std::string_view build_part;
    bool has_build = false;
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        build_part = rest.substr(plus + 1);
        rest = rest.substr(0, plus);
        has_build = true;
    }
    // The first hyphen ends the core: hyphens later on belong to pre-release identifiers.
    std::string_view pre_release_part;
    bool has_pre_release = false;
    if (const std::size_t hyphen = rest.find('-'); hyphen != std::string_view::npos) {
        pre_release_part = rest.substr(hyphen + 1);
        rest = rest.substr(0, hyphen);
        has_pre_release = true;
    }

    // <version core> ::= <major> "." <minor> "." <patch>
    const std::size_t first_dot = rest.find('.');
    const std::size_t second_dot =
        first_dot == std::string_view::npos ? first_dot : rest.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos) {
        return invalid(text, "expected MAJOR.MINOR.PATCH");
    }
    auto major = parse_core_number(text, rest.substr(0, first_dot), "major version");
    if (!major) {
        return std::unexpected(major.error());
    }
    auto minor = parse_core_number(text, rest.substr(first_dot + 1, second_dot - first_dot - 1),
                                   "minor version");
    if (!minor) {
        return std::unexpected(minor.error());
    }
    auto patch = parse_core_number(text, rest.substr(second_dot + 1), "patch version");
    if (!patch) {
        return std::unexpected(patch.error());
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;

    if (has_pre_release) {
        auto identifiers = parse_identifiers(text, pre_release_part, IdentifierKind::pre_release);
        if (!identifiers) {
            return std::unexpected(identifiers.error());
        }
        version.pre_release = std::move(*identifiers);
    }
    if (has_build) {
        auto identifiers = parse_identifiers(text, build_part, IdentifierKind::build);
        if (!identifiers) {
            return std::unexpected(identifiers.error());
        }
        version.build = std::move(*identifiers);
    }
    return version;
}

std::string SemVer::to_string() const {
    std::string text =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) {
        text += "-" + join(pre_release);
    }
    if (!build.empty()) {
        text += "+" + join(build);
    }
    return text;
}

// https://semver.org/spec/v2.0.0.html#spec-item-11
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
    // 2. Compare major, minor and patch numerically, in that order.
    if (auto order = a.major <=> b.major; order != 0) {
        return order;
    }
    if (auto order = a.minor <=> b.minor; order != 0) {
        return order;
    }
    if (auto order = a.patch <=> b.patch; order != 0) {
        return order;
    }

    // 3. A pre-release version has lower precedence than the normal version.
    if (a.pre_release.empty() || b.pre_release.empty()) {
        return a.pre_release.empty() <=> b.pre_release.empty();
    }

    // 4. Compare pre-release identifiers from left to right until one differs.
    const std::size_t common = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < common; ++i) {
        const std::string& x = a.pre_release[i];
        const std::string& y = b.pre_release[i];
        const bool x_numeric = is_numeric(x);
        const bool y_numeric = is_numeric(y);
        std::strong_ordering order = std::strong_ordering::equal;
        if (x_numeric && y_numeric) {
            // 4.1. Identifiers of digits only compare numerically.
            order = compare_numeric(x, y);
        } else if (x_numeric != y_numeric) {
            // 4.3. Numeric identifiers have lower precedence than alphanumeric ones.
            order = x_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        } else {
            // 4.2. Alphanumeric identifiers compare lexically in ASCII sort order.
            order = x.compare(y) <=> 0;
        }
        if (order != 0) {
            return order;
        }
    }
    // 4.4. A larger set of pre-release fields has higher precedence, all before being equal.
    return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace fendrel::base
