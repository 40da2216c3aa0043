/*
 * Checks the parser that turns the JSON description of a window into a configuration value or an
 * error. The table of fields drives the broad tests: each field supplies its key, aliases and
 * kind, the kind selects sample values, and the parsed results are compared as whole
 * configurations. Hand-written cases then cover defaults, value ranges, compound shapes and
 * refusals. A refusal covers the entire description and its message names the key at fault, so
 * most refusal tests search the message text as well as the result.
 */
#include "window/window_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fendrel::window {
namespace {

// Records a failure if the text is accepted, but goes on and returns an empty string, so a
// caller's search for a key name fails too. The fatal ASSERT form cannot be used here because it
// needs a function returning void.
std::string error_of(std::string_view json) {
    auto parsed = parse_window_config(json);
    EXPECT_FALSE(parsed.has_value()) << "accepted: " << json;
    return parsed ? std::string() : parsed.error().message();
}

TEST(WindowConfigDefaults, EmptyObjectGivesTheDefaultOfEveryField) {
    auto parsed = parse_window_config("{}");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    const WindowConfig& c = *parsed;
    // Ties the parser to the defaults of the struct. The checks below pin the defaults themselves,
    // since a changed default in the struct would still pass this comparison.
    EXPECT_EQ(c, WindowConfig{});

    EXPECT_EQ(c.label, "main");
    EXPECT_TRUE(c.create);
    // Must hold before the next line, because std::get throws when the variant holds another
    // alternative.
    ASSERT_TRUE(std::holds_alternative<AppUrl>(c.url));
    EXPECT_EQ(std::get<AppUrl>(c.url).path, "index.html");
    EXPECT_FALSE(c.user_agent);
    EXPECT_TRUE(c.drag_drop_enabled);
    EXPECT_FALSE(c.center);
    EXPECT_FALSE(c.x);
    EXPECT_FALSE(c.y);
    EXPECT_EQ(c.width, 800.0);
    EXPECT_EQ(c.height, 600.0);
    EXPECT_FALSE(c.min_width);
    EXPECT_FALSE(c.min_height);
    EXPECT_FALSE(c.max_width);
    EXPECT_FALSE(c.max_height);
    EXPECT_FALSE(c.prevent_overflow);
    EXPECT_TRUE(c.resizable);
    EXPECT_TRUE(c.maximizable);
    EXPECT_TRUE(c.minimizable);
    EXPECT_TRUE(c.closable);
    // A placeholder of two words.
    EXPECT_EQ(std::count(c.title.begin(), c.title.end(), ' '), 1) << c.title;
    // One space that is neither the first nor the last character leaves exactly two words.
    EXPECT_NE(c.title.front(), ' ');
    EXPECT_NE(c.title.back(), ' ');
    EXPECT_FALSE(c.fullscreen);
    EXPECT_TRUE(c.focus);
    EXPECT_TRUE(c.focusable);
    EXPECT_FALSE(c.transparent);
    EXPECT_FALSE(c.maximized);
    EXPECT_TRUE(c.visible);
    EXPECT_TRUE(c.decorations);
    EXPECT_FALSE(c.always_on_bottom);
    EXPECT_FALSE(c.always_on_top);
    EXPECT_FALSE(c.visible_on_all_workspaces);
    EXPECT_FALSE(c.content_protected);
    EXPECT_FALSE(c.skip_taskbar);
    EXPECT_FALSE(c.window_classname);
    EXPECT_FALSE(c.no_redirection_bitmap);
    EXPECT_FALSE(c.theme);
    EXPECT_EQ(c.title_bar_style, TitleBarStyle::visible);
    EXPECT_FALSE(c.traffic_light_position);
    EXPECT_FALSE(c.hidden_title);
    EXPECT_FALSE(c.accept_first_mouse);
    EXPECT_FALSE(c.tabbing_identifier);
    EXPECT_FALSE(c.additional_browser_args);
    EXPECT_TRUE(c.shadow);
    EXPECT_FALSE(c.window_effects);
    EXPECT_FALSE(c.incognito);
    EXPECT_FALSE(c.parent);
    EXPECT_FALSE(c.proxy_url);
    EXPECT_FALSE(c.zoom_hotkeys_enabled);
    EXPECT_FALSE(c.browser_extensions_enabled);
    EXPECT_FALSE(c.use_https_scheme);
    EXPECT_FALSE(c.devtools);
    EXPECT_FALSE(c.background_color);
    EXPECT_FALSE(c.background_throttling);
    EXPECT_FALSE(c.javascript_disabled);
    EXPECT_TRUE(c.allow_link_preview);
    EXPECT_FALSE(c.disable_input_accessory_view);
    EXPECT_FALSE(c.data_directory);
    EXPECT_FALSE(c.data_store_identifier);
    EXPECT_EQ(c.scroll_bar_style, ScrollBarStyle::engine_default);
    EXPECT_FALSE(c.limit_navigations_to_app_bound_domains);
    EXPECT_FALSE(c.activity_name);
    EXPECT_FALSE(c.created_by_activity_name);
    EXPECT_FALSE(c.requested_by_scene_identifier);
    EXPECT_TRUE(c.general_autofill_enabled);
}

// Two different valid values of each kind, as JSON text.
std::pair<std::string, std::string> samples(WindowFieldKind kind) {
    using K = WindowFieldKind;
    // Where a kind accepts more than one JSON shape, the two samples use both where practical,
    // such as a boolean and an object for the overflow margin, or a string and an array for a
    // color. A new kind needs its own pair here.
    switch (kind) {
        case K::flag:
        case K::optional_flag:
            return {"true", "false"};
        case K::number:
        case K::optional_number:
            return {"1", "2.5"};
        case K::text:
        case K::optional_text:
            return {"\"a\"", "\"b\""};
        case K::url:
            return {"\"https://example.com/\"", "\"page.html\""};
        case K::optional_absolute_url:
            return {"\"http://proxy.example:8080\"", "\"socks5://127.0.0.1:1080\""};
        case K::optional_path:
            return {"\"C:/data\"", "\"D:/data\""};
        case K::prevent_overflow:
            return {"true", "{\"width\": 1, \"height\": 2}"};
        case K::theme:
            return {"\"light\"", "\"dark\""};
        case K::title_bar_style:
            return {"\"transparent\"", "\"overlay\""};
        case K::position:
            return {"{\"x\": 1, \"y\": 2}", "{\"x\": 3.5, \"y\": -4}"};
        case K::window_effects:
            return {"{\"effects\": [\"mica\"]}", "{\"effects\": [\"blur\"], \"radius\": 4}"};
        case K::color:
            return {"\"#102030\"", "[1, 2, 3, 4]"};
        case K::background_throttling:
            return {"\"disabled\"", "\"throttle\""};
        case K::data_store_identifier:
            return {"[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]",
                    "[255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,255]"};
        case K::scroll_bar_style:
            return {"\"default\"", "\"fluentOverlay\""};
    }
    // Reached when no case matches. The empty strings then build text such as {"width": }, which
    // is malformed, so the assertion in the calling test fails instead of passing unnoticed.
    return {};
}

// Both parts are inserted as they are, without escaping. A string value therefore has to bring its
// own quotes: url and "\"a.html\"" give {"url": "a.html"}, while true or 1 go in bare.
std::string object_with(std::string_view name, std::string_view value) {
    return "{\"" + std::string(name) + "\": " + std::string(value) + "}";
}

TEST(WindowConfigNames, EveryNameOfEveryFieldSetsThatField) {
    // Shared by all fields, so a name claimed by two different fields is caught as well as one
    // repeated within a field. It holds views, not copies, so the names must stay alive while the
    // loop runs.
    std::set<std::string_view> all_names;
    for (const WindowField& field : window_fields()) {
        const auto [first, second] = samples(field.kind);
        auto by_key_first = parse_window_config(object_with(field.key, first));
        auto by_key_second = parse_window_config(object_with(field.key, second));
        ASSERT_TRUE(by_key_first.has_value())
            << field.key << ": " << by_key_first.error().message();
        ASSERT_TRUE(by_key_second.has_value()) << field.key;
        // The value reaches a field: two values give two different descriptions.
        EXPECT_NE(*by_key_first, *by_key_second) << field.key;

        // Each name is parsed with the first sample and must give the same whole configuration as
        // the main key. Together with the difference checked above, this shows that the alias sets
        // the same field and sets nothing else.
        for (std::string_view name : field.names()) {
            EXPECT_TRUE(all_names.insert(name).second) << "name used twice: " << name;
            auto by_name = parse_window_config(object_with(name, first));
            ASSERT_TRUE(by_name.has_value()) << name << ": " << by_name.error().message();
            EXPECT_EQ(*by_name, *by_key_first) << name << " is not the same field as " << field.key;
        }
    }
    // Counts keys and aliases together, so adding or removing either one means changing this
    // number on purpose.
    EXPECT_EQ(all_names.size(), 101u);
}

// Puts a hyphen before each capital and lowers it: "minWidth" becomes "min-width", and "width"
// comes back unchanged. The casts to unsigned char are needed because the character functions are
// undefined for negative values other than EOF.
std::string hyphenated(std::string_view camel) {
    std::string out;
    for (char c : camel) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            out += '-';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

TEST(WindowConfigNames, MultiWordKeysAnswerToTheirHyphenatedForm) {
    for (const WindowField& field : window_fields()) {
        // A key without capitals is its own hyphenated form, so it has no second spelling to
        // offer.
        const bool one_word = hyphenated(field.key) == field.key;
        // This key is the one exception among those of several words: its first alias slot must
        // stay empty, and the last check of this test expects "window-classname" to be refused.
        if (one_word || field.key == "windowClassname") {
            EXPECT_TRUE(field.aliases[0].empty()) << field.key;
        } else {
            EXPECT_EQ(field.aliases[0], hyphenated(field.key));
        }
    }
    // This field also answers to a spelling with underscores. That is particular to it, as
    // "min_width" is refused further down.
    EXPECT_TRUE(parse_window_config(R"({"disable_input_accessory_view": true})").has_value());
    EXPECT_TRUE(
        parse_window_config(R"({"limit-navigations-to-app-bound-domains": true})").has_value());
    EXPECT_NE(error_of(R"({"window-classname": "x"})").find("window-classname"), std::string::npos);
}

TEST(WindowConfigNames, ValuesLandInTheirFields) {
    auto parsed = parse_window_config(
        R"({"min-width": 1024, "minHeight": 640.5, "user-agent": "UA", "always-on-top": true,
            "use-https-scheme": true, "label": "second", "x": -20, "devtools": false})");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(parsed->min_width, 1024.0);
    EXPECT_EQ(parsed->min_height, 640.5);
    EXPECT_EQ(parsed->user_agent, "UA");
    EXPECT_TRUE(parsed->always_on_top);
    EXPECT_TRUE(parsed->use_https_scheme);
    EXPECT_EQ(parsed->label, "second");
    EXPECT_EQ(parsed->x, -20.0);
    EXPECT_EQ(parsed->devtools, false);
    // Giving x alone is allowed and does not fill in y.
    EXPECT_FALSE(parsed->y);
}

TEST(WindowConfigRefusal, AKeyGivenTwiceUnderAnyNameIsRefused) {
    struct Case {
        const char* json;
        const char* named;
    };
    // The second row repeats the same value under two spellings, so equal values do not excuse a
    // duplicate. The last row has its duplicate inside a nested object, and the error is expected
    // to name the outer key that holds it.
    const Case cases[] = {
        {R"({"min-width": 1, "minWidth": 2})", "min-width"},
        {R"({"minWidth": 1, "min-width": 1})", "minWidth"},
        {R"({"title": "a", "title": "b"})", "\"title\""},
        {R"({"disableInputAccessoryView": true, "disable_input_accessory_view": true})",
         "disable_input_accessory_view"},
        {R"({"preventOverflow": {"width": 1, "width": 2, "height": 3}})", "preventOverflow"},
    };
    for (const Case& c : cases) {
        const std::string error = error_of(c.json);
        EXPECT_NE(error.find(c.named), std::string::npos) << c.json << " -> " << error;
        EXPECT_NE(error.find("more than once"), std::string::npos) << error;
    }
}

TEST(WindowConfigRefusal, AKeyOutsideTheListIsRefusedByName) {
    for (const WindowField& field : window_fields()) {
        for (std::string_view name : field.names()) {
            // Builds near misses by adding one letter at either end, so "width" gives "widths" and
            // "xwidth". A future field whose name equals another name with such a letter added
            // would make this test fail.
            for (const std::string& near : {std::string(name) + "s", "x" + std::string(name)}) {
                const std::string error = error_of(object_with(near, "true"));
                EXPECT_NE(error.find("\"" + near + "\""), std::string::npos) << error;
            }
        }
    }
    // Matching is exact in case and punctuation. The value 1 would be valid for the minimum width,
    // so a lenient match would be accepted and show up as a failure.
    for (const char* other : {"MinWidth", "minwidth", "min_width", "MIN-WIDTH", "", "min-Width"}) {
        const std::string error = error_of(object_with(other, "1"));
        EXPECT_NE(error.find("unknown key"), std::string::npos) << other << " -> " << error;
    }
}

TEST(WindowConfigRefusal, AValueOfTheWrongKindIsRefusedNamingTheKey) {
    struct Case {
        const char* key;
        const char* value;
    };
    // Plain fields such as title and resizable refuse null, unlike optional ones. The numeric rows
    // sit just past their limits: 4294967296 is one more than 32 bits can hold, and 256 is one
    // more than a color component allows. Nested objects are refused both for a missing member and
    // for an extra one.
    const Case cases[] = {
        {"width", "\"800\""},
        {"min-width", "true"},
        {"center", "1"},
        {"create", "\"true\""},
        {"label", "5"},
        {"title", "null"},
        {"resizable", "null"},
        {"url", "5"},
        {"url", "null"},
        {"userAgent", "[]"},
        {"theme", "\"blue\""},
        {"theme", "\"Light\""},
        {"titleBarStyle", "null"},
        {"scrollBarStyle", "\"fluent\""},
        {"backgroundThrottling", "true"},
        {"preventOverflow", "1"},
        {"preventOverflow", R"({"width": -1, "height": 2})"},
        {"preventOverflow", R"({"width": 1.5, "height": 2})"},
        {"preventOverflow", R"({"width": 4294967296, "height": 2})"},
        {"preventOverflow", R"({"width": 1})"},
        {"preventOverflow", R"({"width": 1, "height": 2, "depth": 3})"},
        {"trafficLightPosition", R"({"x": 1})"},
        {"trafficLightPosition", R"({"x": 1, "y": "2"})"},
        {"backgroundColor", "\"#12345\""},
        {"backgroundColor", "\"#gg0000\""},
        {"backgroundColor", "\"102030\""},
        {"backgroundColor", "[256, 0, 0]"},
        {"backgroundColor", "[1, 2]"},
        {"backgroundColor", "[1, 2, 3, 4, 5]"},
        {"backgroundColor", "[-1, 2, 3]"},
        {"dataStoreIdentifier", "[1, 2, 3]"},
        {"dataStoreIdentifier", "\"0123456789abcdef\""},
        {"proxyUrl", "\"not a url\""},
        {"proxy-url", "7"},
        {"dataDirectory", "false"},
        {"windowEffects", R"({"effects": ["glass"]})"},
        {"windowEffects", R"({"effects": "mica"})"},
        {"windowEffects", R"({"bogus": 1})"},
        {"windowEffects", R"({"state": "sleeping"})"},
        {"windowEffects", R"([])"},
        {"devtools", "\"yes\""},
    };
    for (const Case& c : cases) {
        const std::string error = error_of(object_with(c.key, c.value));
        // Looks for the key with its quotes and in the spelling that was given, so an error about
        // "proxy-url" must not speak only of "proxyUrl".
        EXPECT_NE(error.find("\"" + std::string(c.key) + "\""), std::string::npos)
            << c.key << ": " << c.value << " -> " << error;
    }
}

TEST(WindowConfigRefusal, OneBadKeyRefusesTheWholeDescription) {
    // Width and height are valid here, but one bad value leaves no partial configuration behind.
    EXPECT_FALSE(parse_window_config(R"({"width": 1000, "height": 700, "center": "yes"})"));
}

TEST(WindowConfigValues, NumbersMayBeIntegersOrFloats) {
    struct Case {
        const char* json;
        double width;
    };
    // Zero and negative widths parse without error, so code that uses the width cannot take it to
    // be positive. The last row is 2^64 - 1, which a double cannot hold exactly; both sides round
    // to the same value, so exact comparison still works.
    const Case cases[] = {
        {R"({"width": 1024})", 1024.0},
        {R"({"width": 1024.5})", 1024.5},
        {R"({"width": -3})", -3.0},
        {R"({"width": 1e3})", 1000.0},
        {R"({"width": 0})", 0.0},
        {R"({"width": 18446744073709551615})", 18446744073709551615.0},
    };
    for (const Case& c : cases) {
        auto parsed = parse_window_config(c.json);
        ASSERT_TRUE(parsed.has_value()) << c.json;
        EXPECT_EQ(parsed->width, c.width) << c.json;
    }
}

TEST(WindowConfigValues, TheAddressIsExternalAppOrApplicationScheme) {
    auto external = parse_window_config(R"({"url": "https://example.com/a?b"})");
    ASSERT_TRUE(external.has_value());
    ASSERT_TRUE(std::holds_alternative<ExternalUrl>(external->url));
    EXPECT_EQ(std::get<ExternalUrl>(external->url).url.href(), "https://example.com/a?b");

    // Text without a scheme is a path within the application and is kept exactly as written. Even
    // the empty path stays empty, and no slash is added at this stage.
    for (const char* path : {"index.html", "/settings/page.html", "sub/dir", ""}) {
        auto parsed = parse_window_config(object_with("url", "\"" + std::string(path) + "\""));
        ASSERT_TRUE(parsed.has_value()) << path;
        ASSERT_TRUE(std::holds_alternative<AppUrl>(parsed->url)) << path;
        EXPECT_EQ(std::get<AppUrl>(parsed->url).path, path);
    }

    // The caller passes the application's own schemes. Only through this list does "records"
    // become a custom protocol address.
    const std::vector<std::string> schemes{"records"};
    auto custom = parse_window_config(R"({"url": "records://localhost/start"})", schemes);
    ASSERT_TRUE(custom.has_value());
    ASSERT_TRUE(std::holds_alternative<CustomProtocolUrl>(custom->url));
    EXPECT_EQ(std::get<CustomProtocolUrl>(custom->url).url.scheme(), "records");
    // The same address is external when the scheme is not the application's.
    auto not_custom = parse_window_config(R"({"url": "records://localhost/start"})");
    ASSERT_TRUE(not_custom.has_value());
    EXPECT_TRUE(std::holds_alternative<ExternalUrl>(not_custom->url));
}

TEST(WindowConfigValues, CompoundValuesHaveTheirDocumentedShapes) {
    auto parsed = parse_window_config(R"({
        "backgroundColor": "#0a0B0c",
        "preventOverflow": {"width": 10, "height": 4294967295},
        "trafficLightPosition": {"x": 1.5, "y": 2},
        "windowEffects": {"effects": ["micaDark", "acrylic"], "state": "active", "radius": 8,
                          "color": [1, 2, 3]},
        "theme": "dark",
        "backgroundThrottling": "suspend",
        "dataDirectory": "C:/Users/x/data",
        "dataStoreIdentifier": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,255],
        "proxyUrl": "http://127.0.0.1:3128"
    })");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    // The hex digits may mix cases: 0a, 0B and 0c are 10, 11 and 12. Six digits carry no alpha,
    // which then becomes 255, as it does for the array of three numbers further down.
    EXPECT_EQ(parsed->background_color, (Color{10, 11, 12, 255}));
    ASSERT_TRUE(parsed->prevent_overflow);
    // 4294967295 is the largest margin that fits in 32 bits; the next number is among the refused
    // values above.
    EXPECT_EQ(std::get<OverflowMargin>(*parsed->prevent_overflow),
              (OverflowMargin{10, 4294967295u}));
    EXPECT_EQ(parsed->traffic_light_position, (LogicalPosition{1.5, 2.0}));
    ASSERT_TRUE(parsed->window_effects);
    EXPECT_EQ(parsed->window_effects->effects,
              (std::vector<WindowEffect>{WindowEffect::mica_dark, WindowEffect::acrylic}));
    EXPECT_EQ(parsed->window_effects->state, WindowEffectState::active);
    EXPECT_EQ(parsed->window_effects->radius, 8.0);
    EXPECT_EQ(parsed->window_effects->color, (Color{1, 2, 3, 255}));
    EXPECT_EQ(parsed->theme, WindowTheme::dark);
    EXPECT_EQ(parsed->background_throttling, BackgroundThrottlingPolicy::suspend);
    EXPECT_EQ(parsed->data_directory, base::FilePath{"C:/Users/x/data"});
    EXPECT_EQ(parsed->data_store_identifier->back(), 255);
    ASSERT_TRUE(parsed->proxy_url);
    EXPECT_EQ(parsed->proxy_url->port(), "3128");

    auto alpha =
        parse_window_config(R"({"backgroundColor": "#01020304", "preventOverflow": false})");
    ASSERT_TRUE(alpha.has_value());
    // With eight digits the last pair is the alpha, so 04 gives 4 in place of the 255 used for
    // six.
    EXPECT_EQ(alpha->background_color, (Color{1, 2, 3, 4}));
    // An explicit false is kept as a present value, which differs from the absent field that an
    // empty object gives.
    EXPECT_EQ(alpha->prevent_overflow, PreventOverflow{false});
}

TEST(WindowConfigValues, NullLeavesAnOptionalFieldAbsent) {
    auto parsed = parse_window_config(
        R"({"minWidth": null, "theme": null, "userAgent": null, "backgroundColor": null})");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    // For these fields null means the same as leaving the key out, so the result equals the
    // defaults as a whole.
    EXPECT_EQ(*parsed, WindowConfig{});
}

TEST(WindowConfigRefusal, MalformedAndHostileInputGivesAnError) {
    // Nesting this deep could exhaust the stack of a parser that recursed once for each level. The
    // bracket is used both unclosed and closed, since a closed text has no syntax error to stop
    // the parser early.
    const std::string deep_array(100000, '[');
    std::string deep_value = R"({"windowEffects": )" + std::string(50000, '{');
    std::string deep_objects;
    // Builds {"a":{"a":...1...}} with 20000 levels. It is well-formed JSON, so the refusal has to
    // come from the depth or from the unknown key.
    for (int i = 0; i < 20000; ++i) {
        deep_objects += "{\"a\":";
    }
    deep_objects += "1" + std::string(20000, '}');
    // Besides broken syntax, the rows hold valid JSON that is not an object, text after a complete
    // object, a lone surrogate escape and bytes that are not UTF-8.
    const std::string cases[] = {
        "",
        "{",
        "}",
        "[]",
        "null",
        "42",
        "\"text\"",
        R"({"width": })",
        R"({"width": 1,})",
        "{} trailing",
        "{}{}",
        R"({"title": "\ud800"})",
        "{\"title\": \"\xff\xfe\"}",
        std::string("{\"title\": \"a\0b\"}", 15),
        R"({"width": NaN})",
        R"({'width': 1})",
        deep_array,
        deep_array + std::string(100000, ']'),
        deep_value,
        deep_objects,
        R"({"windowEffects": )" + deep_array + std::string(100000, ']') + "}",
    };
    for (const std::string& text : cases) {
        auto parsed = parse_window_config(text);
        // Shows at most 40 characters, because some of these inputs run to 200000.
        EXPECT_FALSE(parsed.has_value()) << text.substr(0, 40);
    }
}

TEST(WindowConfigRefusal, AHugeUnknownKeyIsNotEchoedWhole) {
    // This is 1048576 characters long, while the message must stay under 300 and still say what
    // was wrong.
    const std::string key(1 << 20, 'k');
    const std::string error = error_of(object_with(key, "1"));
    EXPECT_LT(error.size(), 300u) << error.substr(0, 100);
    EXPECT_NE(error.find("unknown key"), std::string::npos);
}

}  // namespace
}  // namespace fendrel::window
