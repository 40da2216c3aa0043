/*
 * Turns environment variables, policy values and registry entries, all read through a
 * LoaderSystem, into the choice of one WebView2 runtime. read_loader_overrides yields the settings
 * and locate_runtime takes a RuntimeQuery; neither calls the other, so carrying values from one to
 * the other is left to the caller. The RuntimeLocation that results then goes to
 * runtime_version_string. The smaller functions are pure text and path helpers that these share,
 * and no state is kept between calls.
 */
#include "window/win32/webview2/loader_logic.hpp"

#include <algorithm>
#include <cwctype>

namespace fendrel::window::webview2 {

namespace {

// The setting's name is appended directly as the last key component, so the closing backslash must
// stay. The application id is the value's name inside that key.
constexpr std::wstring_view policy_key_prefix = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
constexpr std::wstring_view client_state_key_prefix =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\";
// Names the registry value that holds the version folder's path. The same word starts
// client_dll_subpath, where it is a subfolder of that path.
constexpr std::wstring_view runtime_folder_value = L"EBWebView";

#if defined(__aarch64__) || defined(_M_ARM64)
// Chosen at compile time because a process can only load a DLL of its own architecture: a 32-bit
// build needs the x86 client even on 64-bit Windows.
constexpr std::wstring_view client_dll_subpath = L"EBWebView\\arm64\\EmbeddedBrowserWebView.dll";
#elif defined(__x86_64__) || defined(_M_X64)
constexpr std::wstring_view client_dll_subpath = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
#else
constexpr std::wstring_view client_dll_subpath = L"EBWebView\\x86\\EmbeddedBrowserWebView.dll";
#endif

HRESULT file_not_found() {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::wstring_view trim(std::wstring_view text) {
    while (!text.empty() && std::iswspace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::iswspace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Ten characters is the length of 4294967295, so the size limit keeps the 64-bit sum from
// overflowing and the last check refuses values such as 4294967296. Signs, spaces and empty text
// are refused, and leading zeros count towards the ten.
std::optional<std::uint32_t> parse_decimal(std::wstring_view text) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (value > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::wstring to_lower(std::wstring_view text) {
    std::wstring lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return lower;
}

// Numbers in policy values may be written as REG_DWORD as well as text.
std::wstring as_text(const RegistryValue& value) {
    // A REG_DWORD of 2 becomes "2", so the parsers only handle text. The std::get below throws for
    // an alternative other than text, so a further one in RegistryValue would need its own branch.
    if (const auto* number = std::get_if<DWORD>(&value)) {
        return std::to_wstring(*number);
    }
    return std::get<std::wstring>(value);
}

enum class PolicyForm { text_only, text_or_number };
// Refused for the user data folder, where one "*" value would give the same folder to every
// application it applies to.
enum class Wildcard { allowed, refused };

// The policy value of `setting` for this application: HKLM, then HKCU; in each, the value named
// after the executable, then "*".
std::optional<std::wstring> policy_value(const LoaderSystem& system, std::wstring_view setting,
                                         PolicyForm form, Wildcard wildcard) {
    const std::wstring key = std::wstring(policy_key_prefix) + std::wstring(setting);
    // The order here is the order of precedence: the application's own name is probed before "*"
    // is.
    std::vector<std::wstring> app_ids{executable_file_name(system.executable_path())};
    if (wildcard == Wildcard::allowed) {
        app_ids.emplace_back(L"*");
    }
    // The root is the outer loop, so a machine-wide "*" value beats a per-user value named after
    // the executable.
    for (const RegistryRoot root : {RegistryRoot::local_machine, RegistryRoot::current_user}) {
        for (const auto& app_id : app_ids) {
            const auto value = system.registry_value(root, key, app_id, RegistryView::native);
            if (!value) {
                continue;
            }
            // A value of the wrong type does not end the search; the next name or root is still
            // tried. Empty text below is passed over in the same way.
            if (form == PolicyForm::text_only && !std::holds_alternative<std::wstring>(*value)) {
                continue;
            }
            std::wstring text = as_text(*value);
            if (!text.empty()) {
                return text;
            }
        }
    }
    return std::nullopt;
}

// Presence decides, not content: a present but empty first value would still win. Both arguments
// are evaluated before the call, so the policy lookups run even when the environment variable is
// set.
std::optional<std::wstring> first_of(std::optional<std::wstring> first,
                                     std::optional<std::wstring> second) {
    return first ? std::move(first) : std::move(second);
}

}  // namespace

std::optional<BrowserVersion> parse_browser_version(std::wstring_view text) {
    if (const auto space = text.find(L' '); space != std::wstring_view::npos) {
        text = text.substr(0, space);
    }
    BrowserVersion version;
    for (std::size_t i = 0; i < version.parts.size(); ++i) {
        const auto dot = text.find(L'.');
        const bool last = i + 1 == version.parts.size();
        // A dot must follow each of the first three parts and none may follow the fourth. "1.2.3"
        // fails on its third part, which has no dot after it, and "1.2.3.4.5" fails on its fourth,
        // which has one.
        if (last != (dot == std::wstring_view::npos)) {
            return std::nullopt;
        }
        // In the last round `dot` is npos, so this takes the whole remainder. An empty part, as in
        // "1..2.3", is refused by parse_decimal.
        const auto part = parse_decimal(text.substr(0, dot));
        if (!part) {
            return std::nullopt;
        }
        version.parts[i] = *part;
        text = last ? std::wstring_view() : text.substr(dot + 1);
    }
    return version;
}

std::wstring_view channel_client_guid(ReleaseChannel channel) {
    switch (channel) {
        case ReleaseChannel::stable:
            return L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
        case ReleaseChannel::beta:
            return L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
        case ReleaseChannel::dev:
            return L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
        case ReleaseChannel::canary:
            return L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
    }
    return {};
}

// The leading space matters: runtime_version_string appends the suffix as it stands, and
// parse_browser_version cuts at the first space to get back to the number.
std::wstring_view channel_suffix(ReleaseChannel channel) {
    switch (channel) {
        case ReleaseChannel::stable:
            return L"";
        case ReleaseChannel::beta:
            return L" Beta";
        case ReleaseChannel::dev:
            return L" Dev";
        case ReleaseChannel::canary:
            return L" Canary";
    }
    return {};
}

// Bits outside the four known channels are ignored. Stable and dev together give stable, dev, or
// dev, stable for the least stable kind. With no known bit the order is empty, and locate_runtime
// then finds no installed runtime.
std::vector<ReleaseChannel> channel_search_order(COREWEBVIEW2_RELEASE_CHANNELS allowed,
                                                 COREWEBVIEW2_CHANNEL_SEARCH_KIND kind) {
    constexpr std::pair<ReleaseChannel, COREWEBVIEW2_RELEASE_CHANNELS> most_stable_first[] = {
        {ReleaseChannel::stable, COREWEBVIEW2_RELEASE_CHANNELS_STABLE},
        {ReleaseChannel::beta, COREWEBVIEW2_RELEASE_CHANNELS_BETA},
        {ReleaseChannel::dev, COREWEBVIEW2_RELEASE_CHANNELS_DEV},
        {ReleaseChannel::canary, COREWEBVIEW2_RELEASE_CHANNELS_CANARY},
    };
    std::vector<ReleaseChannel> order;
    for (const auto& [channel, bit] : most_stable_first) {
        if ((allowed & bit) != COREWEBVIEW2_RELEASE_CHANNELS_NONE) {
            order.push_back(channel);
        }
    }
    if (kind == COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE) {
        std::reverse(order.begin(), order.end());
    }
    return order;
}

// "0,2" yields stable from the first entry and dev from the second. "2,x" yields dev and stable,
// since "x" is not an index. Empty text is one unreadable entry and so gives stable; the result is
// never NONE.
COREWEBVIEW2_RELEASE_CHANNELS parse_release_channels(std::wstring_view text) {
    constexpr COREWEBVIEW2_RELEASE_CHANNELS by_index[] = {
        COREWEBVIEW2_RELEASE_CHANNELS_STABLE, COREWEBVIEW2_RELEASE_CHANNELS_BETA,
        COREWEBVIEW2_RELEASE_CHANNELS_DEV, COREWEBVIEW2_RELEASE_CHANNELS_CANARY};
    COREWEBVIEW2_RELEASE_CHANNELS channels = COREWEBVIEW2_RELEASE_CHANNELS_NONE;
    while (true) {
        const auto comma = text.find(L',');
        // With no comma left, substr(0, npos) takes the rest, so the last entry needs no separate
        // handling.
        const auto index = parse_decimal(trim(text.substr(0, comma)));
        channels |= index && *index < std::size(by_index) ? by_index[*index]
                                                          : COREWEBVIEW2_RELEASE_CHANNELS_STABLE;
        if (comma == std::wstring_view::npos) {
            return channels;
        }
        text.remove_prefix(comma + 1);
    }
}

// The match is on text, not on value: " 1 " and a REG_DWORD of 1 both count, while "01" keeps the
// default.
COREWEBVIEW2_CHANNEL_SEARCH_KIND parse_channel_search_kind(std::wstring_view text) {
    return trim(text) == L"1" ? COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE
                              : COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
}

bool is_browser_install_folder(std::wstring_view folder) {
    // Separators either way, any letter case, with or without a closing separator.
    std::wstring normalised = to_lower(folder);
    std::replace(normalised.begin(), normalised.end(), L'/', L'\\');
    // Lets a path that ends in "Edge\Application" match, while "Edge\Applications" still does not,
    // because the pattern needs a separator on both sides.
    normalised += L'\\';
    return normalised.find(L"\\edge\\application\\") != std::wstring::npos;
}

// "C:\Apps\fendrel.exe" gives "C:\Apps". Callers add the separator themselves. A path without one
// gives an empty folder.
std::wstring executable_folder(std::wstring_view executable_path) {
    const auto separator = executable_path.find_last_of(L"\\/");
    return separator == std::wstring_view::npos
               ? std::wstring()
               : std::wstring(executable_path.substr(0, separator));
}

std::wstring executable_file_name(std::wstring_view executable_path) {
    const auto separator = executable_path.find_last_of(L"\\/");
    return std::wstring(separator == std::wstring_view::npos
                            ? executable_path
                            : executable_path.substr(separator + 1));
}

std::wstring resolve_from_executable(std::wstring_view path, std::wstring_view executable_path) {
    const bool drive_absolute =
        path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && is_separator(path[2]);
    const bool unc = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
    if (drive_absolute || unc) {
        return std::wstring(path);
    }
    // A single leading separator does not mean the drive's root here: "\runtime" and "runtime"
    // both become "C:\Apps\runtime" for an executable in C:\Apps.
    while (!path.empty() && is_separator(path.front())) {
        path.remove_prefix(1);
    }
    return executable_folder(executable_path) + L'\\' + std::wstring(path);
}

std::wstring last_path_component(std::wstring_view folder) {
    while (!folder.empty() && is_separator(folder.back())) {
        folder.remove_suffix(1);
    }
    const auto separator = folder.find_last_of(L"\\/");
    return std::wstring(separator == std::wstring_view::npos ? folder
                                                             : folder.substr(separator + 1));
}

std::wstring client_dll_path(std::wstring_view runtime_folder) {
    std::wstring path(runtime_folder);
    if (!path.empty() && !is_separator(path.back())) {
        path += L'\\';
    }
    return path + std::wstring(client_dll_subpath);
}

LoaderOverrides read_loader_overrides(const LoaderSystem& system) {
    const auto env = [&](const wchar_t* name) { return system.environment_variable(name); };
    LoaderOverrides overrides;
    overrides.browser_executable_folder = first_of(
        env(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"),
        policy_value(system, L"BrowserExecutableFolder", PolicyForm::text_only, Wildcard::allowed));
    overrides.user_data_folder =
        first_of(env(L"WEBVIEW2_USER_DATA_FOLDER"),
                 policy_value(system, L"UserDataFolder", PolicyForm::text_only, Wildcard::refused));
    overrides.additional_browser_arguments =
        first_of(env(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"),
                 policy_value(system, L"AdditionalBrowserArguments", PolicyForm::text_only,
                              Wildcard::allowed));
    // The field stays absent when nothing is configured, so a caller can tell "not set" from a
    // parsed list.
    if (const auto channels =
            first_of(env(L"WEBVIEW2_RELEASE_CHANNELS"),
                     policy_value(system, L"ReleaseChannels", PolicyForm::text_or_number,
                                  Wildcard::allowed))) {
        overrides.release_channels = parse_release_channels(*channels);
    }
    // The older release-channel preference means the same as the search kind and yields to it.
    auto search_kind =
        first_of(env(L"WEBVIEW2_CHANNEL_SEARCH_KIND"), env(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"));
    // Policies are consulted only when both variables are absent, so even the older environment
    // variable beats the newer policy value.
    if (!search_kind) {
        search_kind = first_of(policy_value(system, L"ChannelSearchKind",
                                            PolicyForm::text_or_number, Wildcard::allowed),
                               policy_value(system, L"ReleaseChannelPreference",
                                            PolicyForm::text_or_number, Wildcard::allowed));
    }
    if (search_kind) {
        overrides.channel_search_kind = parse_channel_search_kind(*search_kind);
    }
    return overrides;
}

std::expected<RuntimeLocation, HRESULT> locate_runtime(const LoaderSystem& system,
                                                       const RuntimeQuery& query) {
    // A named folder is final: when it fails, the error is returned with no fall back to an
    // installed runtime. The minimum version is not checked on this path.
    if (query.browser_executable_folder && !query.browser_executable_folder->empty()) {
        const auto& named = *query.browser_executable_folder;
        // Tested on the folder as named, before a relative path is resolved.
        if (is_browser_install_folder(named)) {
            return std::unexpected(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
        }
        RuntimeLocation runtime;
        runtime.type = RuntimeType::fixed_folder;
        runtime.folder = resolve_from_executable(named, system.executable_path());
        runtime.client_dll = client_dll_path(runtime.folder);
        if (!system.file_exists(runtime.client_dll)) {
            return std::unexpected(file_not_found());
        }
        return runtime;
    }

    // The channel is the outer loop, so with the default order a stable runtime under HKCU is
    // preferred to a beta one under HKLM.
    for (const ReleaseChannel channel :
         channel_search_order(query.release_channels, query.channel_search_kind)) {
        const std::wstring key =
            std::wstring(client_state_key_prefix) + std::wstring(channel_client_guid(channel));
        for (const RegistryRoot root : {RegistryRoot::local_machine, RegistryRoot::current_user}) {
            // These entries are read from the 32-bit registry view, whatever this process's own
            // architecture, whereas policy_value uses the native view.
            const auto value = system.registry_value(root, key, std::wstring(runtime_folder_value),
                                                     RegistryView::wow64_32);
            if (!value || !std::holds_alternative<std::wstring>(*value)) {
                continue;
            }
            const auto& folder = std::get<std::wstring>(*value);
            const std::wstring version_text = last_path_component(folder);
            const auto version = parse_browser_version(version_text);
            if (!version || *version < minimum_runtime_version) {
                continue;
            }
            RuntimeLocation runtime;
            runtime.type = RuntimeType::installed;
            runtime.folder = folder;
            runtime.client_dll = client_dll_path(folder);
            runtime.installed_version = version_text;
            runtime.channel = channel;
            // Registry entries can outlive an uninstalled runtime.
            if (system.file_exists(runtime.client_dll)) {
                return runtime;
            }
        }
    }
    return std::unexpected(file_not_found());
}

std::expected<std::wstring, HRESULT> runtime_version_string(const LoaderSystem& system,
                                                            const RuntimeLocation& runtime) {
    if (runtime.type == RuntimeType::fixed_folder) {
        return system.file_product_version(runtime.client_dll);
    }
    return runtime.installed_version + std::wstring(channel_suffix(runtime.channel));
}

std::wstring append_browser_arguments(std::wstring_view current, std::wstring_view appended) {
    // Avoids a leading space when there are no arguments yet.
    if (current.empty()) {
        return std::wstring(appended);
    }
    return std::wstring(current) + L' ' + std::wstring(appended);
}

std::wstring default_user_data_folder(std::wstring_view executable_path) {
    // The suffix goes on the full path, extension included: "C:\Apps\fendrel.exe" gives
    // "C:\Apps\fendrel.exe.WebView2".
    return std::wstring(executable_path) + L".WebView2";
}

}  // namespace fendrel::window::webview2
