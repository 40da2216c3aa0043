/*
 * Turns the JSON text of a window description into a WindowConfig and refuses what it does not
 * know. The kEntries table ties the accepted keys and aliases to WindowConfig members; a member's
 * type picks both its reported kind and the read_value overload that checks its value.
 * parse_window_config runs the JSON parser with a watch for repeated keys, then looks up each key
 * and applies its reader to a default config, so absent keys keep their defaults. Readers return
 * only a complaint, the caller adds the key, and the first complaint ends the parse.
 */
#include "window/window_config.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <expected>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <type_traits>
#include <utility>

namespace fendrel::window {
namespace {

using nlohmann::json;

// A reader's complaint about a value; the caller adds the key.
using Read = std::expected<void, std::string>;

// Carries what a reader may need beyond the JSON value. Only the WindowUrl reader looks at the
// schemes; the others take the context so that the table can call them all with the same
// arguments. The span does not own the strings, so they must outlive the parse.
struct ReadContext {
    std::span<const std::string> application_schemes;
};

// --- Readers, one per field type -----------------------------------------------------------

std::unexpected<std::string> expected_kind(std::string_view what) {
    // This is the tail of a longer message: a wrong theme ends up as window description: key
    // "theme": expected "light" or "dark". A reader therefore does not name the key itself.
    return std::unexpected("expected " + std::string(what));
}

// Since out is a non-const reference, the member's own type selects the overload and no arithmetic
// conversion can pick a neighbouring one. Values are not coerced either: 1 and "true" are refused
// here, and null is refused for members that are not optional.
Read read_value(const json& value, bool& out, const ReadContext&) {
    if (!value.is_boolean()) {
        return expected_kind("true or false");
    }
    out = value.get<bool>();
    return {};
}

Read read_value(const json& value, double& out, const ReadContext&) {
    // Integers count as numbers, so 800 and 800.5 are both accepted. Only the kind is checked;
    // sign and range pass through.
    if (!value.is_number()) {
        return expected_kind("a number");
    }
    out = value.get<double>();
    return {};
}

Read read_value(const json& value, std::string& out, const ReadContext&) {
    if (!value.is_string()) {
        return expected_kind("a string");
    }
    out = value.get<std::string>();
    return {};
}

Read read_u32(const json& value, std::uint32_t& out) {
    // The JSON library stores a non-negative integer as unsigned, a negative one as signed and 1.0
    // as floating point, so the last two fail the first test. The comparison is made at 64 bits
    // before narrowing: 4294967296 is refused, where a bare cast would give 0.
    if (!value.is_number_unsigned() ||
        value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        return expected_kind("an unsigned 32-bit integer");
    }
    out = static_cast<std::uint32_t>(value.get<std::uint64_t>());
    return {};
}

Read read_u8(const json& value, std::uint8_t& out) {
    // Kind, then range at full width, then the cast, so 256 is refused and not wrapped to 0. Both
    // array readers that call this replace its message with a description of the whole value.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255) {
        return expected_kind("integers from 0 to 255");
    }
    out = static_cast<std::uint8_t>(value.get<std::uint64_t>());
    return {};
}

// Maps a string to one of a closed set of names.
template <class E, std::size_t N>
Read read_name(const json& value, E& out,
               const std::array<std::pair<std::string_view, E>, N>& names, std::string_view what) {
    // The match is exact and case-sensitive, so "Dark" is not "dark". A value that is not a string
    // gets the same complaint as an unknown name, and out changes only on a match.
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        for (const auto& [name, e] : names) {
            if (text == name) {
                out = e;
                return {};
            }
        }
    }
    return expected_kind(what);
}

Read read_value(const json& value, WindowTheme& out, const ReadContext&) {
    // A new name needs a row, a larger count and a mention in the message below. A count larger
    // than the number of rows would leave an entry with an empty name, which an empty string would
    // then match.
    static constexpr std::array<std::pair<std::string_view, WindowTheme>, 2> kNames{{
        {"light", WindowTheme::light},
        {"dark", WindowTheme::dark},
    }};
    return read_name(value, out, kNames, "\"light\" or \"dark\"");
}

Read read_value(const json& value, TitleBarStyle& out, const ReadContext&) {
    static constexpr std::array<std::pair<std::string_view, TitleBarStyle>, 3> kNames{{
        {"visible", TitleBarStyle::visible},
        {"transparent", TitleBarStyle::transparent},
        {"overlay", TitleBarStyle::overlay},
    }};
    return read_name(value, out, kNames, "\"visible\", \"transparent\" or \"overlay\"");
}

Read read_value(const json& value, ScrollBarStyle& out, const ReadContext&) {
    // The JSON name "default" maps to engine_default, since default is a C++ keyword and cannot
    // name an enumerator.
    static constexpr std::array<std::pair<std::string_view, ScrollBarStyle>, 2> kNames{{
        {"default", ScrollBarStyle::engine_default},
        {"fluentOverlay", ScrollBarStyle::fluent_overlay},
    }};
    return read_name(value, out, kNames, "\"default\" or \"fluentOverlay\"");
}

Read read_value(const json& value, BackgroundThrottlingPolicy& out, const ReadContext&) {
    static constexpr std::array<std::pair<std::string_view, BackgroundThrottlingPolicy>, 3> kNames{{
        {"disabled", BackgroundThrottlingPolicy::disabled},
        {"suspend", BackgroundThrottlingPolicy::suspend},
        {"throttle", BackgroundThrottlingPolicy::throttle},
    }};
    return read_name(value, out, kNames, "\"disabled\", \"suspend\" or \"throttle\"");
}

// Takes no context, like the WindowEffectState reader below: the field table does not reach these
// two directly, only the WindowEffects reader calls them for parts of its object.
Read read_value(const json& value, WindowEffect& out) {
    static constexpr std::array<std::pair<std::string_view, WindowEffect>, 8> kNames{{
        {"mica", WindowEffect::mica},
        {"micaDark", WindowEffect::mica_dark},
        {"micaLight", WindowEffect::mica_light},
        {"tabbed", WindowEffect::tabbed},
        {"tabbedDark", WindowEffect::tabbed_dark},
        {"tabbedLight", WindowEffect::tabbed_light},
        {"blur", WindowEffect::blur},
        {"acrylic", WindowEffect::acrylic},
    }};
    return read_name(value, out, kNames, "a known window effect");
}

Read read_value(const json& value, WindowEffectState& out) {
    static constexpr std::array<std::pair<std::string_view, WindowEffectState>, 3> kNames{{
        {"followsWindowActiveState", WindowEffectState::follows_window_active_state},
        {"active", WindowEffectState::active},
        {"inactive", WindowEffectState::inactive},
    }};
    return read_name(value, out, kNames,
                     "\"followsWindowActiveState\", \"active\" or \"inactive\" as state");
}

// A string is an absolute URL or, failing that, a path inside the shell's own content.
Read read_value(const json& value, WindowUrl& out, const ReadContext& context) {
    if (!value.is_string()) {
        return expected_kind("a string");
    }
    const auto& text = value.get_ref<const std::string&>();
    auto url = base::Url::parse(text);
    // Failing to parse is no error here, so any string is accepted: "index.html" has no scheme and
    // becomes an AppUrl with its text unchanged. A mistyped absolute address that does not parse
    // ends up there too.
    if (!url) {
        out = AppUrl{text};
        return {};
    }
    // Compared as exact strings with the scheme the parsed URL reports, so the caller's list must
    // use the same spelling. An empty list makes each parsed address an ExternalUrl. The result is
    // computed first because both branches below move the URL away.
    const bool application_scheme =
        std::any_of(context.application_schemes.begin(), context.application_schemes.end(),
                    [&](const std::string& scheme) { return scheme == url->scheme(); });
    if (application_scheme) {
        out = CustomProtocolUrl{std::move(*url)};
    } else {
        out = ExternalUrl{std::move(*url)};
    }
    return {};
}

Read read_value(const json& value, base::Url& out, const ReadContext&) {
    if (!value.is_string()) {
        return expected_kind("an absolute URL");
    }
    // There is no fallback to a path as in the WindowUrl reader: text that does not parse is
    // refused, with the parser's reason in brackets.
    auto url = base::Url::parse(value.get_ref<const std::string&>());
    if (!url) {
        return expected_kind("an absolute URL (" + url.error().message() + ")");
    }
    out = std::move(*url);
    return {};
}

Read read_value(const json& value, base::FilePath& out, const ReadContext&) {
    if (!value.is_string()) {
        return expected_kind("a path string");
    }
    // The parser has checked the text is UTF-8.
    out = base::FilePath{value.get<std::string>()};
    return {};
}

// Members of a nested object: each known name at most once (the parser saw to that), no others.
Read check_members(const json& value, std::initializer_list<std::string_view> known) {
    for (const auto& [name, member] : value.items()) {
        // An extra member is an error, so a misspelling is reported and does not silently leave a
        // default in place. Missing members go unnoticed here; callers that require them test for
        // them first.
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            return std::unexpected("unknown member \"" + name + "\"");
        }
    }
    return {};
}

Read read_value(const json& value, PreventOverflow& out, const ReadContext&) {
    if (value.is_boolean()) {
        out = value.get<bool>();
        return {};
    }
    const char* what = "true, false or {\"width\": unsigned, \"height\": unsigned}";
    // Presence is tested before value["width"] is used, because operator[] on a const object must
    // not be given a missing key. So {"width": 10} gets the message about the whole shape, while
    // an extra third member is named by check_members.
    if (!value.is_object() || !value.contains("width") || !value.contains("height")) {
        return expected_kind(what);
    }
    OverflowMargin margin;
    if (auto checked = check_members(value, {"width", "height"}); !checked) {
        return checked;
    }
    // The margin is a local, so out keeps its value when the height is refused after the width was
    // read.
    if (!read_u32(value["width"], margin.width) || !read_u32(value["height"], margin.height)) {
        return expected_kind(what);
    }
    out = margin;
    return {};
}

Read read_value(const json& value, LogicalPosition& out, const ReadContext& context) {
    const char* what = "{\"x\": number, \"y\": number}";
    if (!value.is_object() || !value.contains("x") || !value.contains("y")) {
        return expected_kind(what);
    }
    if (auto checked = check_members(value, {"x", "y"}); !checked) {
        return checked;
    }
    // Writes straight into out, so x may already be set when y is refused. The config is not
    // affected, because the field is optional and the optional reader passes in a temporary.
    if (!read_value(value["x"], out.x, context) || !read_value(value["y"], out.y, context)) {
        return expected_kind(what);
    }
    return {};
}

// Gives -1 for anything but a hex digit, so callers must test the sign before combining digits.
// Both cases are accepted: 'c' and 'C' give 12.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a]; alpha is opaque when not given.
Read read_value(const json& value, Color& out, const ReadContext&) {
    const char* what = "\"#rrggbb\", \"#rrggbbaa\" or an array of 3 or 4 integers from 0 to 255";
    // Alpha starts at 255 and changes only when a fourth pair or element is given. The size checks
    // below limit both forms to four channels, which keeps the index inside this array.
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
            return expected_kind(what);
        }
        // For "#1a2b3c" the pairs start at 1, 3 and 5 and give 26, 43 and 60; the next would start
        // at 7, the length, so the loop ends and alpha stays 255. With nine characters the pair at
        // 7 sets alpha. Lengths 7 and 9 leave only whole pairs, so the low digit is always inside
        // the text.
        for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
            const int high = hex_digit(text[1 + 2 * i]);
            const int low = hex_digit(text[2 + 2 * i]);
            if (high < 0 || low < 0) {
                return expected_kind(what);
            }
            channels[i] = static_cast<std::uint8_t>(high * 16 + low);
        }
    } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!read_u8(value[i], channels[i])) {
                return expected_kind(what);
            }
        }
    } else {
        return expected_kind(what);
    }
    out = Color{channels[0], channels[1], channels[2], channels[3]};
    return {};
}

Read read_value(const json& value, DataStoreIdentifier& out, const ReadContext&) {
    const char* what = "an array of 16 integers from 0 to 255";
    // The length must match exactly; a short array is not padded and a long one is not cut.
    if (!value.is_array() || value.size() != out.size()) {
        return expected_kind(what);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!read_u8(value[i], out[i])) {
            return expected_kind(what);
        }
    }
    return {};
}

Read read_value(const json& value, WindowEffects& out, const ReadContext& context) {
    if (!value.is_object()) {
        return expected_kind("an object with \"effects\", \"state\", \"radius\" and \"color\"");
    }
    if (auto checked = check_members(value, {"effects", "state", "radius", "color"}); !checked) {
        return checked;
    }
    // Collected in a local and moved out at the end, so a failure halfway leaves out as it was.
    // All four members may be absent. For state, radius and color null also means absent, but
    // effects must be an array when it is given.
    WindowEffects effects;
    if (auto list = value.find("effects"); list != value.end()) {
        if (!list->is_array()) {
            return expected_kind("an array of window effects as effects");
        }
        // Order and repeats in the list are kept, and an empty array adds nothing. One unknown
        // name refuses the whole object.
        for (const json& name : *list) {
            WindowEffect effect{};
            if (auto read = read_value(name, effect); !read) {
                return read;
            }
            effects.effects.push_back(effect);
        }
    }
    if (auto state = value.find("state"); state != value.end() && !state->is_null()) {
        WindowEffectState s{};
        if (auto read = read_value(*state, s); !read) {
            return read;
        }
        effects.state = s;
    }
    if (auto radius = value.find("radius"); radius != value.end() && !radius->is_null()) {
        double r = 0.0;
        // The number reader's own text would not say which member was wrong, so it is replaced by
        // one that names the radius.
        if (!read_value(*radius, r, context)) {
            return expected_kind("a number as radius");
        }
        effects.radius = r;
    }
    if (auto color = value.find("color"); color != value.end() && !color->is_null()) {
        Color c;
        if (auto read = read_value(*color, c, context); !read) {
            return read;
        }
        effects.color = c;
    }
    out = std::move(effects);
    return {};
}

// An optional field takes null as "absent".
template <class T>
Read read_value(const json& value, std::optional<T>& out, const ReadContext& context) {
    // Null clears the field outright, whereas an absent key never gets here and keeps whatever
    // default WindowConfig has.
    if (value.is_null()) {
        out.reset();
        return {};
    }
    // The value is read into a fresh T and moved over only on success, which is what allows some
    // readers to fill their result piece by piece.
    T inner{};
    if (auto read = read_value(value, inner, context); !read) {
        return read;
    }
    out = std::move(inner);
    return {};
}

// --- The field table ---------------------------------------------------------------------------

template <class T>
constexpr WindowFieldKind kind_of() {
    using K = WindowFieldKind;
    // Whole types are compared, so bool and std::optional<bool> are separate cases. A member type
    // without a case reaches the last branch, where the static_assert stops the build; it depends
    // on T, so it is checked only for types that get there. A new field type needs a case here and
    // a read_value overload.
    if constexpr (std::is_same_v<T, bool>) {
        return K::flag;
    } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
        return K::optional_flag;
    } else if constexpr (std::is_same_v<T, double>) {
        return K::number;
    } else if constexpr (std::is_same_v<T, std::optional<double>>) {
        return K::optional_number;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return K::text;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return K::optional_text;
    } else if constexpr (std::is_same_v<T, WindowUrl>) {
        return K::url;
    } else if constexpr (std::is_same_v<T, std::optional<base::Url>>) {
        return K::optional_absolute_url;
    } else if constexpr (std::is_same_v<T, std::optional<base::FilePath>>) {
        return K::optional_path;
    } else if constexpr (std::is_same_v<T, std::optional<PreventOverflow>>) {
        return K::prevent_overflow;
    } else if constexpr (std::is_same_v<T, std::optional<WindowTheme>>) {
        return K::theme;
    } else if constexpr (std::is_same_v<T, TitleBarStyle>) {
        return K::title_bar_style;
    } else if constexpr (std::is_same_v<T, std::optional<LogicalPosition>>) {
        return K::position;
    } else if constexpr (std::is_same_v<T, std::optional<WindowEffects>>) {
        return K::window_effects;
    } else if constexpr (std::is_same_v<T, std::optional<Color>>) {
        return K::color;
    } else if constexpr (std::is_same_v<T, std::optional<BackgroundThrottlingPolicy>>) {
        return K::background_throttling;
    } else if constexpr (std::is_same_v<T, std::optional<DataStoreIdentifier>>) {
        return K::data_store_identifier;
    } else {
        static_assert(std::is_same_v<T, ScrollBarStyle>, "a window field of an unknown type");
        return K::scroll_bar_style;
    }
}

using Apply = Read (*)(WindowConfig&, const json&, const ReadContext&);

// One table row: the public description of a key and the function that reads its value into the
// member. Only the first half is exposed through window_fields.
struct FieldEntry {
    WindowField field;
    Apply apply;
};

// Makes a row from a pointer to member passed as a template argument. The lambda then has nothing
// to capture, so it converts to the plain function pointer Apply and the table can be a
// compile-time constant. The member's type selects the kind here and the read_value overload
// inside the lambda. An alias that is not given stays empty.
template <auto Member>
constexpr FieldEntry field(std::string_view key, std::string_view alias = {},
                           std::string_view second_alias = {}) {
    using T = std::remove_cvref_t<decltype(std::declval<WindowConfig&>().*Member)>;
    return {WindowField{key, {alias, second_alias}, kind_of<T>()},
            [](WindowConfig& config, const json& value, const ReadContext& context) {
                return read_value(value, config.*Member, context);
            }};
}

using W = WindowConfig;

// The serialised form's keys, in order. Keys of two or more words also answer to their
// hyphenated lower-case form, except windowClassname.
constexpr std::array kEntries{
    field<&W::label>("label"),
    field<&W::create>("create"),
    field<&W::url>("url"),
    field<&W::user_agent>("userAgent", "user-agent"),
    field<&W::drag_drop_enabled>("dragDropEnabled", "drag-drop-enabled"),
    field<&W::center>("center"),
    field<&W::x>("x"),
    field<&W::y>("y"),
    field<&W::width>("width"),
    field<&W::height>("height"),
    field<&W::min_width>("minWidth", "min-width"),
    field<&W::min_height>("minHeight", "min-height"),
    field<&W::max_width>("maxWidth", "max-width"),
    field<&W::max_height>("maxHeight", "max-height"),
    field<&W::prevent_overflow>("preventOverflow", "prevent-overflow"),
    field<&W::resizable>("resizable"),
    field<&W::maximizable>("maximizable"),
    field<&W::minimizable>("minimizable"),
    field<&W::closable>("closable"),
    field<&W::title>("title"),
    field<&W::fullscreen>("fullscreen"),
    field<&W::focus>("focus"),
    field<&W::focusable>("focusable"),
    field<&W::transparent>("transparent"),
    field<&W::maximized>("maximized"),
    field<&W::visible>("visible"),
    field<&W::decorations>("decorations"),
    field<&W::always_on_bottom>("alwaysOnBottom", "always-on-bottom"),
    field<&W::always_on_top>("alwaysOnTop", "always-on-top"),
    field<&W::visible_on_all_workspaces>("visibleOnAllWorkspaces", "visible-on-all-workspaces"),
    field<&W::content_protected>("contentProtected", "content-protected"),
    field<&W::skip_taskbar>("skipTaskbar", "skip-taskbar"),
    field<&W::window_classname>("windowClassname"),
    field<&W::no_redirection_bitmap>("noRedirectionBitmap", "no-redirection-bitmap"),
    field<&W::theme>("theme"),
    field<&W::title_bar_style>("titleBarStyle", "title-bar-style"),
    field<&W::traffic_light_position>("trafficLightPosition", "traffic-light-position"),
    field<&W::hidden_title>("hiddenTitle", "hidden-title"),
    field<&W::accept_first_mouse>("acceptFirstMouse", "accept-first-mouse"),
    field<&W::tabbing_identifier>("tabbingIdentifier", "tabbing-identifier"),
    field<&W::additional_browser_args>("additionalBrowserArgs", "additional-browser-args"),
    field<&W::shadow>("shadow"),
    field<&W::window_effects>("windowEffects", "window-effects"),
    field<&W::incognito>("incognito"),
    field<&W::parent>("parent"),
    field<&W::proxy_url>("proxyUrl", "proxy-url"),
    field<&W::zoom_hotkeys_enabled>("zoomHotkeysEnabled", "zoom-hotkeys-enabled"),
    field<&W::browser_extensions_enabled>("browserExtensionsEnabled", "browser-extensions-enabled"),
    field<&W::use_https_scheme>("useHttpsScheme", "use-https-scheme"),
    field<&W::devtools>("devtools"),
    field<&W::background_color>("backgroundColor", "background-color"),
    field<&W::background_throttling>("backgroundThrottling", "background-throttling"),
    field<&W::javascript_disabled>("javascriptDisabled", "javascript-disabled"),
    field<&W::allow_link_preview>("allowLinkPreview", "allow-link-preview"),
    field<&W::disable_input_accessory_view>("disableInputAccessoryView",
                                            "disable-input-accessory-view",
                                            "disable_input_accessory_view"),
    field<&W::data_directory>("dataDirectory", "data-directory"),
    field<&W::data_store_identifier>("dataStoreIdentifier", "data-store-identifier"),
    field<&W::scroll_bar_style>("scrollBarStyle", "scroll-bar-style"),
    field<&W::limit_navigations_to_app_bound_domains>("limitNavigationsToAppBoundDomains",
                                                      "limit-navigations-to-app-bound-domains"),
    field<&W::activity_name>("activityName", "activity-name"),
    field<&W::created_by_activity_name>("createdByActivityName", "created-by-activity-name"),
    field<&W::requested_by_scene_identifier>("requestedBySceneIdentifier",
                                             "requested-by-scene-identifier"),
    field<&W::general_autofill_enabled>("generalAutofillEnabled", "general-autofill-enabled"),
};

// Copies the public half of the rows, since a span of WindowField cannot run over the larger
// FieldEntry rows. The array has static storage, so the span handed out by window_fields stays
// valid, and it keeps the order of kEntries.
constexpr auto kFields = [] {
    std::array<WindowField, kEntries.size()> fields{};
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        fields[i] = kEntries[i].field;
    }
    return fields;
}();

// Matches keys and aliases exactly, including case. The result points into kEntries, which
// parse_window_config needs to work out the row's index; null means that no row has the name.
const FieldEntry* find_field(std::string_view name) {
    for (const FieldEntry& entry : kEntries) {
        const WindowField& f = entry.field;
        // Aliases that are not set are empty and have to be skipped: otherwise the JSON key ""
        // would match the first row without an alias, which is label.
        if (name == f.key || (!f.aliases[0].empty() && name == f.aliases[0]) ||
            (!f.aliases[1].empty() && name == f.aliases[1])) {
            return &entry;
        }
    }
    return nullptr;
}

// --- Parsing -----------------------------------------------------------------------------------

// A key as it may appear in a message: JSON-quoted, and cut short when it is very long.
std::string key_text(std::string_view key) {
    constexpr std::size_t kLongest = 64;
    std::string text(key.substr(0, kLongest));
    // The cut counts bytes and can split a multi-byte UTF-8 character. The replace handler puts a
    // replacement character there, where the default strict handler would throw.
    std::string out = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    // A key of 64 bytes is shown whole; one of 65 loses its last byte and gets the dots after the
    // closing quote.
    if (key.size() > kLongest) {
        out += "...";
    }
    return out;
}

base::Error description_error(std::string message) {
    return base::Error("window description: " + std::move(message));
}

// The DOM keeps only the last of two equal keys; this watches the parse to catch the repeat.
struct DuplicateKeyWatch {
    // Says where the repeat was found, for the message: {"windowEffects": {"radius": 1, "radius":
    // 2}} gives the top-level key windowEffects and the member radius.
    struct Repeat {
        std::string top_level_key;
        std::optional<std::string> member;  // set when the repeat is inside a nested object
    };

    // One set of seen keys for each object still open, innermost last, so the same name in
    // different objects is no repeat: x may stand both at the top level and inside
    // trafficLightPosition.
    std::vector<std::set<std::string>> open_objects;
    // The latest key of the outermost object, kept so that a repeat deeper down can be reported
    // under it.
    std::string top_level_key;
    std::optional<Repeat> repeat;

    bool operator()(int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                open_objects.emplace_back();
                break;
            case json::parse_event_t::object_end:
                open_objects.pop_back();
                break;
            case json::parse_event_t::key: {
                const auto& key = parsed.get_ref<const std::string&>();
                // The outermost object has pushed its set before its first key arrives, hence 1
                // and not 0. Arrays push nothing.
                const bool top_level = open_objects.size() == 1;
                if (top_level) {
                    top_level_key = key;
                }
                // The insert comes first in the condition, so keys go on being recorded after a
                // repeat was found; only the first repeat is kept.
                if (!open_objects.back().insert(key).second && !repeat) {
                    repeat = Repeat{top_level_key,
                                    top_level ? std::nullopt : std::optional<std::string>(key)};
                }
                break;
            }
            default:
                break;
        }
        // Returning false would make the parser drop the value from the document.
        return true;
    }
};

}  // namespace

// The main key comes first, then the aliases that are set: userAgent yields two names, label one.
// The views share the field's own text and copy nothing.
std::vector<std::string_view> WindowField::names() const {
    std::vector<std::string_view> all{key};
    for (std::string_view alias : aliases) {
        if (!alias.empty()) {
            all.push_back(alias);
        }
    }
    return all;
}

std::span<const WindowField> window_fields() {
    return kFields;
}

base::Result<WindowConfig> parse_window_config(std::string_view text) {
    // With no application schemes, no address can become a CustomProtocolUrl.
    return parse_window_config(text, {});
}

base::Result<WindowConfig> parse_window_config(std::string_view text,
                                               std::span<const std::string> application_schemes) {
    DuplicateKeyWatch watch;
    json document;
    try {
        // The parser takes its callback by value, so std::ref is needed: a copy of the watch would
        // collect the repeats and be thrown away with them.
        document = json::parse(text, std::ref(watch));
    } catch (const json::exception& error) {
        return std::unexpected(description_error(std::string("malformed JSON: ") + error.what()));
    }
    // Tested before the repeats, because for an array of objects the watch records repeats as if
    // they were at the top level, and the wrong outer kind is the more useful complaint.
    if (!document.is_object()) {
        return std::unexpected(description_error("expected a JSON object"));
    }
    if (watch.repeat && !watch.repeat->member) {
        return std::unexpected(description_error("key " + key_text(watch.repeat->top_level_key) +
                                                 " is given more than once"));
    }
    if (watch.repeat) {
        return std::unexpected(description_error("key " + key_text(watch.repeat->top_level_key) +
                                                 ": member " + key_text(*watch.repeat->member) +
                                                 " is given more than once"));
    }

    const ReadContext context{application_schemes};
    WindowConfig config;
    // Holds, for each table row, the spelling it was met under, or an empty view while it has not
    // been met. The views point at keys owned by document, which outlives the loop.
    std::array<std::string_view, kEntries.size()> seen_as{};
    for (const auto& [name, value] : document.items()) {
        const FieldEntry* entry = find_field(name);
        if (entry == nullptr) {
            return std::unexpected(description_error("unknown key " + key_text(name)));
        }
        // The pointer difference is the row number, since find_field returns an element of
        // kEntries.
        const auto index = static_cast<std::size_t>(entry - kEntries.data());
        // To JSON, userAgent and user-agent are different keys, so the watch lets both pass and
        // this test catches them. Objects are walked in sorted order and '-' sorts before 'A', so
        // the error names userAgent and adds that it was also given as user-agent.
        if (!seen_as[index].empty()) {
            return std::unexpected(description_error("key " + key_text(name) +
                                                     " is given more than once (also as " +
                                                     key_text(seen_as[index]) + ")"));
        }
        seen_as[index] = name;
        // Readers write into the local config, so on an error the partly filled result is dropped
        // and the caller gets only the message.
        if (auto read = entry->apply(config, value, context); !read) {
            return std::unexpected(
                description_error("key " + key_text(name) + ": " + read.error()));
        }
    }
    return config;
}

}  // namespace fendrel::window
