#pragma once

#include <windows.h>

#include "window/win32/webview2/loader_system.hpp"
#include "window/win32/webview2/webview2_abi.hpp"

// The project's own WebView2 loader: finds a runtime (honouring the documented environment
// variables and policy values) and creates environments through the runtime's client DLL. A
// WebView2Loader.dll placed beside the executable, with both exports, is used instead.
namespace fendrel::window::webview2 {

// The version of the runtime environment creation would use, with " Beta", " Dev" or " Canary"
// for a preview channel, in a CoTaskMemAlloc string the caller frees. A null or empty
// `browserExecutableFolder` means an installed runtime. HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
// (and a null `*versionInfo`) when there is none; E_POINTER for a null `versionInfo`.
HRESULT GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder,
                                                     LPWSTR* versionInfo);

// Starts creating an environment; the result arrives through `environmentCreatedHandler` on the
// calling thread, which must be a COM single-threaded apartment that pumps messages. Failures
// to find or load a runtime are returned directly.
HRESULT CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);

// The same two functions over a given system, for tests.
HRESULT get_available_browser_version(const LoaderSystem& system, PCWSTR browser_executable_folder,
                                      LPWSTR* version_info);
HRESULT create_environment_with_options(
    const LoaderSystem& system, PCWSTR browser_executable_folder, PCWSTR user_data_folder,
    ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace fendrel::window::webview2
