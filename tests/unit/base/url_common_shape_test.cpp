// The URL parser's shortcut for common addresses against its states: whatever the shortcut
// accepts must come out exactly as the states give it, and the shapes it is for must take it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/url.hpp"
#include "base/url_parser.hpp"

namespace fendrel::base {
namespace {

using url_parser_detail::parse_by_states;
using url_parser_detail::parse_common_shape;

void expect_same(const Url& shortcut, const Url& states, std::string_view input) {
    SCOPED_TRACE(std::string(input));
    EXPECT_EQ(shortcut.href(), states.href());
    EXPECT_EQ(shortcut.scheme(), states.scheme());
    EXPECT_EQ(shortcut.username_view(), states.username_view());
    EXPECT_EQ(shortcut.password_view(), states.password_view());
    EXPECT_EQ(shortcut.host(), states.host());
    EXPECT_EQ(shortcut.hostname_view(), states.hostname_view());
    EXPECT_EQ(shortcut.port(), states.port());
    EXPECT_EQ(shortcut.pathname_view(), states.pathname_view());
    EXPECT_EQ(shortcut.query_view(), states.query_view());
    EXPECT_EQ(shortcut.fragment_view(), states.fragment_view());
    EXPECT_EQ(shortcut.origin(), states.origin());
    EXPECT_TRUE(shortcut.host_record() == states.host_record());
    EXPECT_EQ(shortcut.port_number(), states.port_number());
    EXPECT_EQ(shortcut.is_special(), states.is_special());
    EXPECT_EQ(shortcut.has_opaque_path(), states.has_opaque_path());
}

// Checks one input; returns whether the shortcut took it.
bool check(std::string_view input) {
    const std::optional<Url> shortcut = parse_common_shape(input);
    // The path alone comes from the same pass, for the same inputs.
    const std::optional<std::string_view> pathname = Url::common_shape_pathname(input);
    EXPECT_EQ(pathname.has_value(), shortcut.has_value()) << input;
    if (!shortcut) {
        return false;
    }
    if (pathname) {
        EXPECT_EQ(*pathname, shortcut->pathname_view()) << input;
    }
    const Result<Url> states = parse_by_states(input);
    EXPECT_TRUE(states) << input << ": the shortcut accepts what the states refuse";
    if (states) {
        expect_same(*shortcut, *states, input);
    }
    return true;
}

TEST(UrlCommonShape, CommonAddressesTakeTheShortcutAndComeOutAsTheStatesGiveThem) {
    const std::string_view inputs[] = {
        "https://app.fendrel.org/login",
        "HTTPS://App.Fendrel.ORG/Login?Next=%2Fhome#Top",
        "http://ipc.localhost/plugin%3Awindow%7Ctitle",
        "https://example.com",
        "https://example.com?q",
        "https://example.com#f",
        "https://example.com/",
        "https://example.com:8443/a/b/",
        "https://example.com:443/default-port",
        "http://example.com:80",
        "https://example.com:0443/padded-default-port",
        "https://example.com:00080/padded-port",
        "https://example.com:/empty-port",
        "ws://example.com:65535/",
        "wss://a.b.c.d.example/x?y=1&z=2#frag#more",
        "ftp://files.example/pub/%7Euser/",
        "https://example.com/.hidden/..more/...",
        "https://example.com/a?b?c/d#e?f",
        "https://example.com/#a'b",
        "https://ex-ample.com/a;b=c,d!e$f&g(h)*i+j~k@l|m[n]o",
        "https://example.com/%zz%2E",
        "https://a..b/",
        "https://-a-.b-/",
    };
    for (std::string_view input : inputs) {
        EXPECT_TRUE(check(input)) << input << " did not take the shortcut";
    }
}

TEST(UrlCommonShape, OtherShapesGoThroughTheStates) {
    const std::string_view inputs[] = {
        "",
        "/relative",
        "file:///etc/hosts",
        "blob:https://example.com/id",
        "sc://example.com/",
        "https:/example.com/",
        "https:///example.com/",
        "https:\\\\example.com/",
        "https://user:pass@example.com/",
        "https://127.0.0.1/",
        "https://example.1/",
        "https://example.0x1/",
        "https://example.com./",
        "https://[::1]/",
        "https://xn--nxasmq6b.example/",
        "https://a.XN--b/",
        "https://exa%41mple.com/",
        "https://exa_mple.com/",
        "https://example.com:65536/",
        "https://example.com:8o/",
        "https://example.com/a/./b",
        "https://example.com/a/../b",
        "https://example.com/a/%2e%2E/b",
        "https://example.com/a\\b",
        "https://example.com/a b",
        "https://example.com/a{b}",
        "https://example.com/a^b",
        "https://example.com/?a\"b",
        "https://example.com/?a'b",
        "https://example.com/#a`b",
        " https://example.com/",
        "https://example.com/\t",
        "https://exam\nple.com/",
        "https://example.com/\xC3\xA9",
        "https://example.com/\x7F",
        "httpss://example.com/",
    };
    for (std::string_view input : inputs) {
        EXPECT_FALSE(check(input)) << input << " took the shortcut";
    }
}

// Every input of the conformance data, alone: what the shortcut takes, it takes right.
TEST(UrlCommonShape, ConformanceInputsComeOutAsTheStatesGiveThem) {
    std::ifstream file(FENDREL_CONFORMANCE_DIR "/urltestdata.json");
    const auto cases = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(cases.is_array());
    bool any_taken = false;
    for (const auto& item : cases) {
        if (item.is_object() && item.contains("input")) {
            any_taken = check(item["input"].get<std::string>()) || any_taken;
        }
    }
    EXPECT_TRUE(any_taken);
}

}  // namespace
}  // namespace fendrel::base
