#pragma once

#include <windows.h>

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/win32/webview2/loader_system.hpp"
#include "window/win32/webview2/webview2_abi.hpp"

// The decisions of the WebView2 loader: which overrides win, which runtime is chosen, how
// versions read and compare. Everything the machine supplies comes through a LoaderSystem.
namespace fendrel::window::webview2 {

// major.minor.build.patch, compared numerically part by part.
struct BrowserVersion {
    std::array<std::uint32_t, 4> parts{};
    friend auto operator<=>(const BrowserVersion&, const BrowserVersion&) = default;
};

// Reads "a.b.c.d", ignoring a trailing " <channel>". Absent unless there are exactly four
// decimal parts that fit in 32 bits.
std::optional<BrowserVersion> parse_browser_version(std::wstring_view text);

// Older runtimes cannot host this interface set at all.
inline constexpr BrowserVersion minimum_runtime_version{{86, 0, 616, 0}};

enum class ReleaseChannel { stable, beta, dev, canary };

// The installer's client id of a channel, in braces.
std::wstring_view channel_client_guid(ReleaseChannel channel);

// What version strings append for a channel: nothing for stable, else " Beta", " Dev",
// " Canary".
std::wstring_view channel_suffix(ReleaseChannel channel);

// The channels to search, in order: stable to canary (most stable first), or the reverse,
// keeping only those in `allowed`.
std::vector<ReleaseChannel> channel_search_order(COREWEBVIEW2_RELEASE_CHANNELS allowed,
                                                 COREWEBVIEW2_CHANNEL_SEARCH_KIND kind);

// "0,2"-style lists of channel indices (0 stable, 1 beta, 2 dev, 3 canary); order does not
// matter, and an entry that is not one of those indices counts as stable.
COREWEBVIEW2_RELEASE_CHANNELS parse_release_channels(std::wstring_view text);

// "1" asks for the least stable channel first; anything else keeps the default order.
COREWEBVIEW2_CHANNEL_SEARCH_KIND parse_channel_search_kind(std::wstring_view text);

// The stable browser's own install folder is never a runtime.
bool is_browser_install_folder(std::wstring_view folder);

// The executable's folder, without a trailing separator.
std::wstring executable_folder(std::wstring_view executable_path);

// The executable's file name ("fendrel.exe"), the application id policies are keyed by.
std::wstring executable_file_name(std::wstring_view executable_path);

// A drive-absolute or UNC path as it is; anything else relative to the executable's folder.
std::wstring resolve_from_executable(std::wstring_view path, std::wstring_view executable_path);

// The last component of a folder path, ignoring trailing separators.
std::wstring last_path_component(std::wstring_view folder);

// Where a runtime keeps its client DLL for this process's architecture.
std::wstring client_dll_path(std::wstring_view runtime_folder);

// The documented overrides, environment variables first, then the policy values (HKLM, then
// HKCU; the executable's name, then "*", which never names a user data folder).
struct LoaderOverrides {
    std::optional<std::wstring> browser_executable_folder;
    std::optional<std::wstring> user_data_folder;
    std::optional<std::wstring> additional_browser_arguments;
    std::optional<COREWEBVIEW2_RELEASE_CHANNELS> release_channels;
    std::optional<COREWEBVIEW2_CHANNEL_SEARCH_KIND> channel_search_kind;
};

LoaderOverrides read_loader_overrides(const LoaderSystem& system);

// How a runtime was found: the argument of the client DLL's creation export.
enum class RuntimeType : int { installed = 0, fixed_folder = 1 };

struct RuntimeLocation {
    RuntimeType type = RuntimeType::installed;
    std::wstring folder;
    std::wstring client_dll;
    // Installed runtimes only: their version folder's name and channel.
    std::wstring installed_version;
    ReleaseChannel channel = ReleaseChannel::stable;
};

struct RuntimeQuery {
    // After overrides; empty or absent searches the installed runtimes.
    std::optional<std::wstring> browser_executable_folder;
    COREWEBVIEW2_RELEASE_CHANNELS release_channels =
        COREWEBVIEW2_RELEASE_CHANNELS_STABLE | COREWEBVIEW2_RELEASE_CHANNELS_BETA |
        COREWEBVIEW2_RELEASE_CHANNELS_DEV | COREWEBVIEW2_RELEASE_CHANNELS_CANARY;
    COREWEBVIEW2_CHANNEL_SEARCH_KIND channel_search_kind =
        COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
};

// The runtime to use: the fixed folder when one is named (ERROR_NOT_SUPPORTED for the browser's
// own folder), else the first installed runtime in channel order, HKLM before HKCU, that is new
// enough and has its client DLL. ERROR_FILE_NOT_FOUND when there is none.
std::expected<RuntimeLocation, HRESULT> locate_runtime(const LoaderSystem& system,
                                                       const RuntimeQuery& query);

// The version text GetAvailableCoreWebView2BrowserVersionString reports for a runtime.
std::expected<std::wstring, HRESULT> runtime_version_string(const LoaderSystem& system,
                                                            const RuntimeLocation& runtime);

// `current` with the override appended after a space.
std::wstring append_browser_arguments(std::wstring_view current, std::wstring_view appended);

// The default user data folder: "<executable file name>.WebView2" beside the executable.
std::wstring default_user_data_folder(std::wstring_view executable_path);

}  // namespace fendrel::window::webview2
