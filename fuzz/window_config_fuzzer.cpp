// The serialised window description: never a crash; a description is accepted only when it is a
// JSON object whose keys are all known and each field is given once (under any of its names);
// every field it leaves out keeps its default; the flags, numbers and texts it gives are taken
// as given; and every number is finite. A refusal names the key concerned.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/check.hpp"
#include "support/framing.hpp"
#include "window/window_config.hpp"

namespace fendrel::fuzz {
namespace {

using nlohmann::json;
using window::WindowConfig;

// The JSON a field's value has when it is a flag, number or text (or an optional one); none for
// values of richer kinds.
std::optional<json> simple(bool value) {
    return json(value);
}
std::optional<json> simple(double value) {
    return json(value);
}
std::optional<json> simple(const std::string& value) {
    return json(value);
}
// For a bool, double or std::string the plain overload wins the tie. An int or an enum fits this
// template better than a conversion to double would, so such a field gives no value and
// check_accepted does not compare its written form.
template <class T>
std::optional<json> simple(const T&) {
    return std::nullopt;
}
// More specialised than the template above, so optionals come here. The held value goes through
// the overloads again: an optional holding 12.5 gives the JSON 12.5, one holding an enum gives
// nullopt.
template <class T>
std::optional<json> simple(const std::optional<T>& value) {
    if (!value) {
        // JSON null, not nullopt, even when the element type is of a richer kind. A key that was
        // given but left its field empty must therefore have been written as null.
        return json(nullptr);
    }
    return simple(*value);
}

// Type-erased so that fields of different C++ types share one table. The comparison uses the
// member's own ==, so it also covers the richer kinds for which value gives nullopt.
struct FieldCheck {
    std::function<bool(const WindowConfig&, const WindowConfig&)> same;
    std::function<std::optional<json>(const WindowConfig&)> value;
};

// The key is passed apart from the member because the spellings differ, as with minWidth and
// min_width. The member's type needs an == for the entry to compile.
#define FENDREL_FIELD(key, member)                                                             \
    {                                                                                          \
        key, FieldCheck {                                                                      \
            [](const WindowConfig& a, const WindowConfig& b) { return a.member == b.member; }, \
                [](const WindowConfig& c) { return simple(c.member); }                         \
        }                                                                                      \
    }

// Built on first use and kept until the program ends; the string_view keys stay valid because they
// point at literals. A new parser field needs a line here, or the checks in names() fail.
const std::map<std::string_view, FieldCheck>& field_checks() {
    static const std::map<std::string_view, FieldCheck> checks{
        FENDREL_FIELD("label", label),
        FENDREL_FIELD("create", create),
        FENDREL_FIELD("url", url),
        FENDREL_FIELD("userAgent", user_agent),
        FENDREL_FIELD("dragDropEnabled", drag_drop_enabled),
        FENDREL_FIELD("center", center),
        FENDREL_FIELD("x", x),
        FENDREL_FIELD("y", y),
        FENDREL_FIELD("width", width),
        FENDREL_FIELD("height", height),
        FENDREL_FIELD("minWidth", min_width),
        FENDREL_FIELD("minHeight", min_height),
        FENDREL_FIELD("maxWidth", max_width),
        FENDREL_FIELD("maxHeight", max_height),
        FENDREL_FIELD("preventOverflow", prevent_overflow),
        FENDREL_FIELD("resizable", resizable),
        FENDREL_FIELD("maximizable", maximizable),
        FENDREL_FIELD("minimizable", minimizable),
        FENDREL_FIELD("closable", closable),
        FENDREL_FIELD("title", title),
        FENDREL_FIELD("fullscreen", fullscreen),
        FENDREL_FIELD("focus", focus),
        FENDREL_FIELD("focusable", focusable),
        FENDREL_FIELD("transparent", transparent),
        FENDREL_FIELD("maximized", maximized),
        FENDREL_FIELD("visible", visible),
        FENDREL_FIELD("decorations", decorations),
        FENDREL_FIELD("alwaysOnBottom", always_on_bottom),
        FENDREL_FIELD("alwaysOnTop", always_on_top),
        FENDREL_FIELD("visibleOnAllWorkspaces", visible_on_all_workspaces),
        FENDREL_FIELD("contentProtected", content_protected),
        FENDREL_FIELD("skipTaskbar", skip_taskbar),
        FENDREL_FIELD("windowClassname", window_classname),
        FENDREL_FIELD("noRedirectionBitmap", no_redirection_bitmap),
        FENDREL_FIELD("theme", theme),
        FENDREL_FIELD("titleBarStyle", title_bar_style),
        FENDREL_FIELD("trafficLightPosition", traffic_light_position),
        FENDREL_FIELD("hiddenTitle", hidden_title),
        FENDREL_FIELD("acceptFirstMouse", accept_first_mouse),
        FENDREL_FIELD("tabbingIdentifier", tabbing_identifier),
        FENDREL_FIELD("additionalBrowserArgs", additional_browser_args),
        FENDREL_FIELD("shadow", shadow),
        FENDREL_FIELD("windowEffects", window_effects),
        FENDREL_FIELD("incognito", incognito),
        FENDREL_FIELD("parent", parent),
        FENDREL_FIELD("proxyUrl", proxy_url),
        FENDREL_FIELD("zoomHotkeysEnabled", zoom_hotkeys_enabled),
        FENDREL_FIELD("browserExtensionsEnabled", browser_extensions_enabled),
        FENDREL_FIELD("useHttpsScheme", use_https_scheme),
        FENDREL_FIELD("devtools", devtools),
        FENDREL_FIELD("backgroundColor", background_color),
        FENDREL_FIELD("backgroundThrottling", background_throttling),
        FENDREL_FIELD("javascriptDisabled", javascript_disabled),
        FENDREL_FIELD("allowLinkPreview", allow_link_preview),
        FENDREL_FIELD("disableInputAccessoryView", disable_input_accessory_view),
        FENDREL_FIELD("dataDirectory", data_directory),
        FENDREL_FIELD("dataStoreIdentifier", data_store_identifier),
        FENDREL_FIELD("scrollBarStyle", scroll_bar_style),
        FENDREL_FIELD("limitNavigationsToAppBoundDomains", limit_navigations_to_app_bound_domains),
        FENDREL_FIELD("activityName", activity_name),
        FENDREL_FIELD("createdByActivityName", created_by_activity_name),
        FENDREL_FIELD("requestedBySceneIdentifier", requested_by_scene_identifier),
        FENDREL_FIELD("generalAutofillEnabled", general_autofill_enabled),
    };
    return checks;
}

#undef FENDREL_FIELD

// The field of each accepted name; checked once against the parser's own list, so the two
// cannot drift apart.
const std::map<std::string_view, const window::WindowField*>& names() {
    // The lambda runs once, during the first call, so both consistency checks precede the first
    // lookup. The table holds pointers to the elements of window_fields(), which have to outlive
    // it.
    static const auto table = [] {
        std::map<std::string_view, const window::WindowField*> by_name;
        for (const window::WindowField& field : window::window_fields()) {
            FENDREL_FUZZ_CHECK(field_checks().contains(field.key),
                               "no check for field " + std::string(field.key));
            for (std::string_view name : field.names()) {
                by_name.emplace(name, &field);
            }
        }
        // The loop has shown that each parser field has a check. With distinct field keys, equal
        // sizes then rule out a surplus: 3 fields against 4 checks would pass the loop and fail
        // here.
        FENDREL_FUZZ_CHECK(field_checks().size() == window::window_fields().size(),
                           "checks for fields the parser does not know");
        return by_name;
    }();
    return table;
}

// The top-level keys of a JSON text, in order, as an independent reader sees them.
struct TopLevel {
    bool object = false;
    // Keeps repeats, which the document cannot: {"x":1,"x":2} gives x twice here but a single x
    // there. The given-twice check in check_accepted depends on this.
    std::vector<std::string> keys;
    json document;
};

std::optional<TopLevel> read_top_level(std::string_view text) {
    TopLevel top;
    int depth = 0;
    auto watch = [&](int, json::parse_event_t event, json& parsed) {
        // Counts open objects only. In {"a":{"b":1}} the key a arrives at depth 1 and is kept, b
        // at depth 2 and is skipped. Arrays do not count, so [{"a":1}] also records a; users of
        // the list must look at the object flag first.
        if (event == json::parse_event_t::object_start) {
            ++depth;
        } else if (event == json::parse_event_t::object_end) {
            --depth;
        } else if (event == json::parse_event_t::key && depth == 1) {
            top.keys.push_back(parsed.get<std::string>());
        }
        // True keeps the element; false would drop it from the document that check_accepted
        // compares with.
        return true;
    };
    // The last argument turns exceptions off: a syntax error gives a discarded value, which
    // becomes nullopt below.
    top.document = json::parse(text, watch, false);
    if (top.document.is_discarded()) {
        return std::nullopt;
    }
    top.object = top.document.is_object();
    return top;
}

bool finite(const std::optional<double>& value) {
    return !value || std::isfinite(*value);
}

// Expects config and top to come from the same input. The key loop fills the map of given fields;
// the field loop then walks the parser's whole list and holds each field either to its default or
// to what was written.
void check_accepted(const WindowConfig& config, const TopLevel& top, std::string_view input) {
    const std::string context = " in " + printable(input);
    FENDREL_FUZZ_CHECK(top.object, "accepted something that is not an object" + context);
    std::map<std::string_view, std::string_view> given;  // field key -> name used
    for (const std::string& key : top.keys) {
        const auto found = names().find(key);
        FENDREL_FUZZ_CHECK(found != names().end(),
                           "accepted unknown key " + printable(key) + context);
        // The emplace inside the condition also fills the map, so the condition must be evaluated
        // in every build. Entries are keyed by field, not by written name, so two names of one
        // field collide just as an exact repeat does.
        FENDREL_FUZZ_CHECK(
            given.emplace(found->second->key, key).second,
            "accepted field " + std::string(found->second->key) + " given twice" + context);
    }

    const WindowConfig defaults;
    for (const window::WindowField& field : window::window_fields()) {
        const FieldCheck& check = field_checks().at(field.key);
        const auto name = given.find(field.key);
        if (name == given.end()) {
            FENDREL_FUZZ_CHECK(
                check.same(config, defaults),
                "left-out field " + std::string(field.key) + " is not its default" + context);
            continue;
        }
        const std::optional<json> value = check.value(config);
        // Looked up by the name the input used; with the field's own key, at() would throw when
        // another of its names was written.
        const json& written = top.document.at(std::string(name->second));
        if (value) {
            // Numbers compare by value across JSON's integer and floating kinds, so a written 800
            // equals a field holding 800.0.
            FENDREL_FUZZ_CHECK(*value == written, "field " + std::string(field.key) + " is " +
                                                      value->dump() + ", given " + written.dump() +
                                                      context);
        }
    }
    // Covers defaults as well as given values. The width and height are wrapped so that all eight
    // entries are std::optional<double>; an empty one passes.
    for (const auto& number : {std::optional<double>(config.width),
                               {config.height},
                               config.x,
                               config.y,
                               config.min_width,
                               config.min_height,
                               config.max_width,
                               config.max_height}) {
        FENDREL_FUZZ_CHECK(finite(number), "a number that is not finite" + context);
    }
}

}  // namespace
}  // namespace fendrel::fuzz

// Runs the parser and the independent reader on the same bytes. An accepted input goes through the
// full set of rules, a refused one is judged by its message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fendrel;
    using namespace fendrel::fuzz;
    const std::string_view input = as_text({data, size});

    const base::Result<window::WindowConfig> config = window::parse_window_config(input);
    const std::optional<TopLevel> top = read_top_level(input);
    if (config) {
        FENDREL_FUZZ_CHECK(top.has_value(), "accepted text that is not JSON: " + printable(input));
        check_accepted(*config, *top, input);
    } else {
        FENDREL_FUZZ_CHECK(!config.error().message().empty(), "refusal without a reason");
        // A refused object with keys says which one is at fault.
        if (top && top->object && !top->keys.empty()) {
            // Searches for the text "key " with its space, so the parser's messages have to keep
            // that wording. Input that is not JSON, not an object or just {} needs no more than a
            // non-empty message.
            FENDREL_FUZZ_CHECK(config.error().message().find("key ") != std::string::npos,
                               "refusal names no key: " + config.error().message());
        }
    }
    return 0;
}
