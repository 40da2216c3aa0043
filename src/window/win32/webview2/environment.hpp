#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/callback.hpp"
#include "window/win32/webview2/webview2_abi.hpp"
#include "window/window_config.hpp"

// What exists before a web view does: the runtime check, the web view data folder, and the one
// shared browser environment per data folder. Main thread only.
namespace fendrel::window::webview2 {

// Whether a WebView2 runtime can be found (whatever its version). Made once at start-up.
bool runtime_installed();

// The error web view creation returns when there is no runtime, after the dialog.
base::Error runtime_missing_error();

// The web view data folder for a window entry: the entry's own folder (a relative one inside
// the local application data folder), else that folder joined with the application's
// identifier; none when the local application data folder cannot be obtained.
std::optional<std::wstring> web_view_data_folder(const window::WindowConfig& config,
                                                 std::string_view identifier);

// The same over a given local application data folder.
std::optional<std::wstring> resolve_data_folder(const std::optional<std::wstring>& entry_folder,
                                                const std::optional<std::wstring>& local_app_data,
                                                std::string_view identifier);

// The user's local application data folder, if the system gives one.
std::optional<std::wstring> local_app_data_folder();

// The user's default UI language as a locale name ("de-DE"); empty when it has none.
std::wstring user_ui_language();

// The shared environment for a data folder, created on first use with the entry's browser
// arguments and options (later entries for the same folder get the same environment). Pumps
// the thread's messages while the runtime creates it.
base::Result<Microsoft::WRL::ComPtr<ICoreWebView2Environment>> environment_for(
    const std::optional<std::wstring>& folder, const window::WindowConfig& config);

// The options a new environment is created with for a window entry.
base::Result<Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions>> environment_options_for(
    const window::WindowConfig& config);

// Dispatches the thread's messages until `done` holds (checked before each wait). A failed
// GetMessage or a quit request, even one that waits behind what `done` waits for, ends the wait
// with an error; the quit stays for the thread's own loop.
base::Result<void> pump_messages_until(const std::function<bool()>& done);

// Starts an asynchronous creation with a completion handler of type `Handler` and dispatches the
// thread's messages until the handler has run. A failed start, a failed wait and a failed or
// empty completion are errors; `what` names the step in them.
template <class Handler, class Object>
base::Result<Microsoft::WRL::ComPtr<Object>> create_and_wait(
    const std::string& what, const std::function<HRESULT(Handler*)>& start) {
    // Shared with the handler, which may outlive a failed wait.
    struct Completion {
        bool arrived = false;
        HRESULT result = E_PENDING;
        Microsoft::WRL::ComPtr<Object> object;
    };
    auto completion = std::make_shared<Completion>();
    const auto handler = make_callback<Handler>([completion](HRESULT result, Object* object) {
        completion->arrived = true;
        completion->result = result;
        completion->object = object;
    });
    if (const HRESULT started = start(handler.Get()); FAILED(started)) {
        return std::unexpected(platform::win32::com_error(what, started));
    }
    if (auto waited = pump_messages_until([&] { return completion->arrived; }); !waited) {
        return std::unexpected(std::move(waited.error()));
    }
    if (FAILED(completion->result)) {
        return std::unexpected(platform::win32::com_error(what, completion->result));
    }
    if (!completion->object) {
        return std::unexpected(platform::win32::com_error(what, E_UNEXPECTED));
    }
    return completion->object;
}

}  // namespace fendrel::window::webview2
