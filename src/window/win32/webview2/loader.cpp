/*
 * Finds a WebView2 runtime and either reports its version or starts creating an environment with
 * it. The two functions at the end pass the machine's LoaderSystem to the two that do the work.
 * Each of these first hands the whole call to a sibling loader if there is one. Otherwise it reads
 * the overrides, builds a RuntimeQuery and locates a runtime; then it formats the version or calls
 * the entry point of the runtime's client DLL. Overrides win over what the caller passed, except
 * browser arguments, which are appended.
 */
#include "window/win32/webview2/loader.hpp"

#include <wrl/client.h>

#include <string>

#include "platform/win32/com_object.hpp"
#include "platform/win32/cotaskmem.hpp"
#include "window/win32/webview2/environment_options.hpp"
#include "window/win32/webview2/loader_logic.hpp"

namespace fendrel::window::webview2 {

using Microsoft::WRL::ComPtr;

namespace {

// Treats null and an empty string alike as not given, so that the callers' fallbacks apply to
// both.
std::optional<std::wstring> non_empty(PCWSTR text) {
    if (text == nullptr || *text == L'\0') {
        return std::nullopt;
    }
    return std::wstring(text);
}

// The channel settings of the options, where the options carry them.
void read_channel_options(ICoreWebView2EnvironmentOptions* options, RuntimeQuery& query) {
    // Without options the query keeps its own default channel settings.
    if (options == nullptr) {
        return;
    }
    ComPtr<ICoreWebView2EnvironmentOptions7> options7;
    // An options object that lacks this interface is no error; it just has no channel settings to
    // offer.
    if (FAILED(options->QueryInterface(IID_PPV_ARGS(&options7)))) {
        return;
    }
    COREWEBVIEW2_RELEASE_CHANNELS channels{};
    // Copied only on success, so a failing getter leaves the query's default in place instead of
    // the zero in the local variable.
    if (SUCCEEDED(options7->get_ReleaseChannels(&channels))) {
        query.release_channels = channels;
    }
    COREWEBVIEW2_CHANNEL_SEARCH_KIND kind{};
    if (SUCCEEDED(options7->get_ChannelSearchKind(&kind))) {
        query.channel_search_kind = kind;
    }
}

// The options with the additional-arguments override appended. Options the caller passed are
// changed in place, as the runtime reads them from there; without any, a fresh set carries it.
HRESULT apply_additional_arguments(const std::wstring& appended,
                                   ComPtr<ICoreWebView2EnvironmentOptions>& options) {
    if (!options) {
        options = platform::win32::make_com_object<EnvironmentOptions>();
    }
    // The setter replaces the whole string, so the present arguments are read first and written
    // back joined with the new ones.
    platform::win32::CoTaskMemOutString current;
    if (const HRESULT result = options->get_AdditionalBrowserArguments(current.put());
        FAILED(result)) {
        return result;
    }
    const std::wstring combined = append_browser_arguments(current.view(), appended);
    return options->put_AdditionalBrowserArguments(combined.c_str());
}

}  // namespace

// Takes no options, so only overrides can change the query's default channel settings. The output
// is cleared before any work, so an early error from this loader leaves it null.
HRESULT get_available_browser_version(const LoaderSystem& system, PCWSTR browser_executable_folder,
                                      LPWSTR* version_info) {
    if (version_info == nullptr) {
        return E_POINTER;
    }
    *version_info = nullptr;
    // Comes before the overrides are read: a sibling receives the caller's arguments untouched,
    // and its result is returned as it is.
    if (const auto sibling = system.sibling_loader()) {
        return sibling->get_available_browser_version(browser_executable_folder, version_info);
    }
    const LoaderOverrides overrides = read_loader_overrides(system);
    RuntimeQuery query;
    query.browser_executable_folder = overrides.browser_executable_folder
                                          ? overrides.browser_executable_folder
                                          : non_empty(browser_executable_folder);
    query.release_channels = overrides.release_channels.value_or(query.release_channels);
    query.channel_search_kind = overrides.channel_search_kind.value_or(query.channel_search_kind);
    const auto runtime = locate_runtime(system, query);
    if (!runtime) {
        return runtime.error();
    }
    const auto version = runtime_version_string(system, *runtime);
    if (!version) {
        return version.error();
    }
    return platform::win32::copy_to_out(*version, version_info);
}

// Returns a failure directly when no runtime or client entry is found; the handler is then not
// called from here. After that point the handler belongs to the client entry's call, whose result
// is returned.
HRESULT create_environment_with_options(
    const LoaderSystem& system, PCWSTR browser_executable_folder, PCWSTR user_data_folder,
    ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (handler == nullptr) {
        return E_POINTER;
    }
    if (const auto sibling = system.sibling_loader()) {
        return sibling->create_environment_with_options(browser_executable_folder, user_data_folder,
                                                        options, handler);
    }
    const LoaderOverrides overrides = read_loader_overrides(system);
    const std::wstring executable = system.executable_path();

    // Overrides, then the arguments, then the options' own channel settings.
    RuntimeQuery query;
    query.browser_executable_folder = overrides.browser_executable_folder
                                          ? overrides.browser_executable_folder
                                          : non_empty(browser_executable_folder);
    // Must run before the two value_or lines, which fall back to what it stored. If the options
    // say beta and an override says dev, the query ends with dev; without the override it stays
    // beta. In the reverse order the options would overwrite the override.
    read_channel_options(options, query);
    query.release_channels = overrides.release_channels.value_or(query.release_channels);
    query.channel_search_kind = overrides.channel_search_kind.value_or(query.channel_search_kind);

    const auto runtime = locate_runtime(system, query);
    if (!runtime) {
        return runtime.error();
    }

    // Takes a reference of its own, which also keeps a freshly made set alive during the call
    // below. It stays null if the caller passed no options and no override adds arguments.
    ComPtr<ICoreWebView2EnvironmentOptions> effective_options(options);
    // Done after the runtime is located, so a failed search leaves the caller's options unchanged.
    if (overrides.additional_browser_arguments) {
        if (const HRESULT result = apply_additional_arguments(
                *overrides.additional_browser_arguments, effective_options);
            FAILED(result)) {
            return result;
        }
    }

    // The override comes first, then the caller's folder. A named folder is resolved from the
    // executable's path; with neither, the default is derived from that same path.
    const auto named_folder =
        overrides.user_data_folder ? overrides.user_data_folder : non_empty(user_data_folder);
    const std::wstring data_folder = named_folder
                                         ? resolve_from_executable(*named_folder, executable)
                                         : default_user_data_folder(executable);

    const auto create = system.client_entry(runtime->client_dll);
    if (!create) {
        return create.error();
    }
    // The folder text and the options reference are locals that last only until this call returns.
    return (*create)(true, static_cast<int>(runtime->type), data_folder.c_str(),
                     effective_options.Get(), handler);
}

HRESULT GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder,
                                                     LPWSTR* versionInfo) {
    return get_available_browser_version(machine_loader_system(), browserExecutableFolder,
                                         versionInfo);
}

// Like the function above, it only adds the machine's LoaderSystem; the function it calls can be
// given a different one.
HRESULT CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
    return create_environment_with_options(machine_loader_system(), browserExecutableFolder,
                                           userDataFolder, environmentOptions,
                                           environmentCreatedHandler);
}

}  // namespace fendrel::window::webview2
