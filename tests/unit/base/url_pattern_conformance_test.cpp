// Runs the URL pattern test data: every case this implementation compiles must behave exactly as
// the data says; cases outside the supported subset must be refused as unsupported.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "base/url.hpp"
#include "base/url_pattern.hpp"

namespace fendrel::base {
namespace {

using nlohmann::json;

// Feeds each entry of urlpatterntestdata.json to UrlPattern and compares what comes back. The test
// body rewrites the raw text so that it parses, skips entries holding the surrogate marker and
// hands the others to check_case. That method compiles the pattern, compares its eight component
// strings and then, if the entry has an expected match, runs exec() and test() on the inputs.
// Differences are reported inside check_case, while its Outcome only goes into the totals. The
// order of this array matters, because derived_component walks it to find the components that come
// earlier.
constexpr std::array<std::string_view, 8> kComponents = {
    "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};

// Stands in for an unpaired surrogate escape, which no UTF-8 string can hold; a case containing
// it is skipped. U+FFFF does not occur in the data otherwise.
constexpr std::string_view kSurrogateMarker = "\xEF\xBF\xBF";

bool is_hex4(std::string_view text) {
    if (text.size() < 4) {
        return false;
    }
    for (char c : text.substr(0, 4)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The code unit of a "\uXXXX" escape starting at `at`, if there is one.
std::optional<unsigned> escape_at(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) != "\\u" || !is_hex4(text.substr(at + 2))) {
        return std::nullopt;
    }
    return static_cast<unsigned>(std::stoul(std::string(text.substr(at + 2, 4)), nullptr, 16));
}

// Replaces each unpaired "\uD8xx"/"\uDCxx" escape with "\uFFFF" (strict JSON readers refuse them).
std::string replace_unpaired_surrogates(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != 'u') {
            result.append(text, i, 2);  // any other escape, "\\" included
            i += 2;
            continue;
        }
        const std::optional<unsigned> unit = escape_at(text, i);
        if (!unit) {
            result += text[i++];
            continue;
        }
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            const std::optional<unsigned> low = escape_at(text, i + 6);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                result.append(text, i, 12);
                i += 12;
                continue;
            }
            result += "\\uFFFF";
        } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            // A low surrogate seen here has no high one before it, because a valid pair is stepped
            // over in one go above.
            result += "\\uFFFF";
        } else {
            result.append(text, i, 6);
        }
        i += 6;
    }
    return result;
}

std::optional<std::string> optional_string(const json& object, const char* key) {
    if (!object.contains(key)) {
        return std::nullopt;
    }
    return object.at(key).get<std::string>();
}

// The values go in by position, so their order must follow the fields of UrlPatternInit. A swap of
// two would still compile, as they share one type. Other keys of the object are ignored.
UrlPatternInit to_init(const json& object) {
    return UrlPatternInit{
        optional_string(object, "protocol"), optional_string(object, "username"),
        optional_string(object, "password"), optional_string(object, "hostname"),
        optional_string(object, "port"),     optional_string(object, "pathname"),
        optional_string(object, "search"),   optional_string(object, "hash"),
        optional_string(object, "baseURL"),
    };
}

const std::string& component_of(const UrlPattern& pattern, std::string_view name) {
    if (name == "protocol") {
        return pattern.protocol();
    }
    if (name == "username") {
        return pattern.username();
    }
    if (name == "password") {
        return pattern.password();
    }
    if (name == "hostname") {
        return pattern.hostname();
    }
    if (name == "port") {
        return pattern.port();
    }
    if (name == "pathname") {
        return pattern.pathname();
    }
    if (name == "search") {
        return pattern.search();
    }
    return pattern.hash();
}

const UrlPatternComponentResult& component_of(const UrlPatternResult& result,
                                              std::string_view name) {
    if (name == "protocol") {
        return result.protocol;
    }
    if (name == "username") {
        return result.username;
    }
    if (name == "password") {
        return result.password;
    }
    if (name == "hostname") {
        return result.hostname;
    }
    if (name == "port") {
        return result.port;
    }
    if (name == "pathname") {
        return result.pathname;
    }
    if (name == "search") {
        return result.search;
    }
    return result.hash;
}

// The URL getter of a component, without the separator the URL class adds.
std::string url_component(const Url& url, std::string_view name) {
    if (name == "protocol") {
        return std::string(url.scheme());
    }
    if (name == "hostname") {
        return url.hostname();
    }
    if (name == "port") {
        return url.port();
    }
    if (name == "pathname") {
        return url.pathname();
    }
    if (name == "search") {
        return url.search().empty() ? "" : url.search().substr(1);
    }
    return url.hash().empty() ? "" : url.hash().substr(1);
}

// The pattern string the data expects for a component it does not list: "" for a component
// listed as exactly empty; else the value given in the pattern; else "*" when an earlier
// component is given; else the base URL's (not for credentials); else "*".
std::string derived_component(const json& entry, std::string_view name) {
    const json& pattern = entry.at("pattern");
    const json empty_components = entry.value("exactly_empty_components", json::array());
    if (std::find(empty_components.begin(), empty_components.end(), name) !=
        empty_components.end()) {
        return "";
    }
    const json* init = !pattern.empty() && pattern[0].is_object() ? &pattern[0] : nullptr;
    if (init && init->contains(std::string(name)) &&
        !init->at(std::string(name)).get<std::string>().empty()) {
        return init->at(std::string(name)).get<std::string>();
    }
    if (init) {
        for (std::string_view earlier : kComponents) {
            if (earlier == name) {
                break;
            }
            if (init->contains(std::string(earlier))) {
                return "*";
            }
        }
    }
    std::optional<std::string> base_text;
    if (init && init->contains("baseURL")) {
        base_text = init->at("baseURL").get<std::string>();
    } else if (pattern.size() > 1 && pattern[1].is_string()) {
        base_text = pattern[1].get<std::string>();
    }
    if (base_text && name != "username" && name != "password") {
        if (auto base = Url::parse(*base_text)) {
            return url_component(*base, name);
        }
    }
    return "*";
}

// A group that took no part in the match is shown as null, which tells it apart from one that
// matched empty text.
std::string describe_groups(const std::map<std::string, std::optional<std::string>>& groups) {
    json object = json::object();
    for (const auto& [name, value] : groups) {
        object[name] = value ? json(*value) : json(nullptr);
    }
    return object.dump();
}

// A constructor error that the data expects counts as passed. The two refusals differ in stage:
// refused_unsupported means the pattern did not compile, refused_input that it compiled but exec()
// refused the input.
enum class Outcome { passed, failed, refused_unsupported, refused_input, not_expressible };

// `run` is the sum of passed, failed and the two refused counts, because add() raises it together
// with each of them. Cases that are not expressible or are skipped for surrogates stay outside it.
// `failed` counts cases, not single differences.
struct Totals {
    int run = 0;
    int passed = 0;
    int failed = 0;
    int refused_unsupported = 0;
    int refused_input = 0;
    int skipped_surrogates = 0;
    int not_expressible = 0;

    void add(Outcome outcome) {
        switch (outcome) {
            case Outcome::passed:
                ++run, ++passed;
                break;
            case Outcome::failed:
                ++run, ++failed;
                break;
            case Outcome::refused_unsupported:
                ++run, ++refused_unsupported;
                break;
            case Outcome::refused_input:
                ++run, ++refused_input;
                break;
            case Outcome::not_expressible:
                ++not_expressible;
                break;
        }
    }
};

class UrlPatternConformance : public ::testing::Test {
  protected:
    // Checks one case, reporting every difference from the data.
    Outcome check_case(const json& entry) {
        const json& pattern = entry.at("pattern");
        const json& inputs = entry.contains("inputs") ? entry.at("inputs") : json::array();
        const bool expects_error =
            entry.contains("expected_obj") && entry.at("expected_obj") == "error";
        const std::string shown = "case " + entry.dump();

        // An init record with a separate base URL: the API has no such form.
        if ((pattern.size() > 1 && pattern[0].is_object() && pattern[1].is_string()) ||
            (inputs.size() > 1 && inputs[0].is_object())) {
            return Outcome::not_expressible;
        }

        UrlPatternOptions options;
        if (!pattern.empty() && pattern.back().is_object() &&
            pattern.back().contains("ignoreCase")) {
            options.ignore_case = pattern.back().at("ignoreCase").get<bool>();
        }
        Result<UrlPattern> compiled = std::unexpected(Error("no pattern"));
        if (!pattern.empty() && pattern[0].is_string()) {
            std::optional<std::string> base;
            if (pattern.size() > 1 && pattern[1].is_string()) {
                base = pattern[1].get<std::string>();
            }
            compiled = UrlPattern::compile(pattern[0].get<std::string>(), base, options);
        } else {
            const UrlPatternInit init = pattern.empty() || pattern[0].contains("ignoreCase")
                                            ? UrlPatternInit{}
                                            : to_init(pattern[0]);
            compiled = UrlPattern::compile(init, options);
        }

        if (!compiled) {
            if (expects_error) {
                return Outcome::passed;
            }
            if (is_url_pattern_unsupported(compiled.error())) {
                ++refusals_[compiled.error().message()];
                return Outcome::refused_unsupported;
            }
            ADD_FAILURE() << shown << "\nfailed to compile: " << compiled.error().message();
            return Outcome::failed;
        }
        if (expects_error) {
            ADD_FAILURE() << shown << "\ncompiled, but the data expects a constructor error";
            return Outcome::failed;
        }

        bool ok = true;
        const json expected_obj = entry.value("expected_obj", json::object());
        for (std::string_view name : kComponents) {
            const std::string key(name);
            const std::string expected = expected_obj.contains(key)
                                             ? expected_obj.at(key).get<std::string>()
                                             : derived_component(entry, name);
            if (component_of(*compiled, name) != expected) {
                ADD_FAILURE() << shown << "\ncomponent " << name << ": got \""
                              << component_of(*compiled, name) << "\", expected \"" << expected
                              << "\"";
                ok = false;
            }
        }
        const Outcome verdict = ok ? Outcome::passed : Outcome::failed;
        if (!entry.contains("expected_match")) {
            return verdict;
        }

        Result<std::optional<UrlPatternResult>> result = std::nullopt;
        Result<bool> tested = false;
        if (inputs.empty()) {
            result = compiled->exec(UrlPatternInit{});
            tested = compiled->test(UrlPatternInit{});
        } else if (inputs[0].is_object()) {
            result = compiled->exec(to_init(inputs[0]));
            tested = compiled->test(to_init(inputs[0]));
        } else {
            std::optional<std::string> base;
            if (inputs.size() > 1) {
                base = inputs[1].get<std::string>();
            }
            result = compiled->exec(inputs[0].get<std::string>(), base);
            tested = compiled->test(inputs[0].get<std::string>(), base);
            if (result && !base) {
                // The same match through a parsed URL, when the input is one.
                if (auto url = Url::parse(inputs[0].get<std::string>())) {
                    EXPECT_EQ(compiled->test(*url), result->has_value()) << shown;
                }
            }
        }
        if (!result) {
            if (is_url_pattern_unsupported(result.error())) {
                return ok ? Outcome::refused_input : Outcome::failed;
            }
            ADD_FAILURE() << shown << "\nexec failed: " << result.error().message();
            return Outcome::failed;
        }
        if (!tested || *tested != result->has_value()) {
            ADD_FAILURE() << shown << "\ntest() disagrees with exec()";
            ok = false;
        }

        const json& expected_match = entry.at("expected_match");
        if (expected_match.is_null()) {
            if (*result) {
                ADD_FAILURE() << shown << "\nmatched, but the data expects no match";
                return Outcome::failed;
            }
            return ok ? Outcome::passed : Outcome::failed;
        }
        if (!*result) {
            ADD_FAILURE() << shown << "\ndid not match";
            return Outcome::failed;
        }
        const json empty_components = entry.value("exactly_empty_components", json::array());
        for (std::string_view name : kComponents) {
            const std::string key(name);
            std::string expected_input;
            std::map<std::string, std::optional<std::string>> expected_groups;
            if (expected_match.contains(key)) {
                const json& component = expected_match.at(key);
                expected_input = component.at("input").get<std::string>();
                for (const auto& [group, value] : component.at("groups").items()) {
                    expected_groups[group] =
                        value.is_null() ? std::nullopt
                                        : std::optional<std::string>(value.get<std::string>());
                }
            } else if (std::find(empty_components.begin(), empty_components.end(), key) ==
                       empty_components.end()) {
                expected_groups["0"] = "";
            }
            const UrlPatternComponentResult& actual = component_of(**result, name);
            if (actual.input != expected_input || actual.groups != expected_groups) {
                ADD_FAILURE() << shown << "\nmatch of " << name << ": got input \"" << actual.input
                              << "\" groups " << describe_groups(actual.groups)
                              << ", expected input \"" << expected_input << "\" groups "
                              << describe_groups(expected_groups);
                ok = false;
            }
        }
        return ok ? Outcome::passed : Outcome::failed;
    }

    // How often each unsupported construct was refused.
    std::map<std::string, int> refusals_;
};

TEST_F(UrlPatternConformance, TestData) {
    const std::string path = std::string(FENDREL_CONFORMANCE_DIR) + "/urlpatterntestdata.json";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        GTEST_SKIP() << "conformance data absent: " << path;
    }
    std::stringstream text;
    text << file.rdbuf();
    const json cases = json::parse(replace_unpaired_surrogates(text.str()));
    ASSERT_TRUE(cases.is_array());

    Totals totals;
    for (const json& entry : cases) {
        if (!entry.is_object()) {
            continue;
        }
        if (entry.dump().find(kSurrogateMarker) != std::string::npos) {
            ++totals.skipped_surrogates;
            continue;
        }
        totals.add(check_case(entry));
    }
    std::cout << "URL pattern conformance: " << totals.run << " run, " << totals.passed
              << " passed, " << totals.failed << " failed, " << totals.refused_unsupported
              << " refused as unsupported, " << totals.refused_input
              << " with input refused as unsupported, " << totals.skipped_surrogates
              << " skipped for unpaired surrogates, " << totals.not_expressible
              << " not expressible (init with a separate base URL)\n";
    for (const auto& [reason, count] : refusals_) {
        std::cout << "  refused " << count << "x: " << reason << "\n";
    }
    EXPECT_GT(totals.passed, 0);
}

}  // namespace
}  // namespace fendrel::base
