// The stand-in runtime's client DLL export, as the loader finds it in a runtime folder.
#include <memory>

#include "platform/win32/cotaskmem.hpp"
#include "standin_objects.hpp"

namespace fendrel::standin {

namespace {

// Lies in the range Windows leaves to applications, and has a meaning only for the task window
// below.
constexpr UINT task_message = WM_APP + 1;

LRESULT CALLBACK task_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == task_message) {
        // Takes ownership before the call, so the task is freed even if it throws.
        const std::unique_ptr<std::function<void()>> task(
            reinterpret_cast<std::function<void()>*>(lparam));
        (*task)();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// One message-only window per thread that uses the stand-in; it lives as long as the thread.
HWND task_window() {
    // Made on first use by each thread. A window's messages go to the thread that created it,
    // which is how a task comes back to the thread that posted it.
    thread_local HWND window = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &task_window_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"FendrelWebView2StandinTasks";
        // On a second thread the class exists already and this call fails. The result is ignored,
        // since the window is created by the class name.
        RegisterClassW(&window_class);
        return CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, window_class.hInstance, nullptr);
    }();
    return window;
}

// Reads one text option through the getter it is given. A failing getter is recorded as <failed>,
// which keeps it apart from an option that is merely empty.
std::string options_text(
    ICoreWebView2EnvironmentOptions* options,
    HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*)) {
    platform::win32::CoTaskMemOutString text;
    if (FAILED((options->*getter)(text.put()))) {
        return "<failed>";
    }
    return utf8(text.view());
}

// Describes the options by asking the program's own object through its interfaces. Missing
// options, or an object without the base interface, become JSON null.
nlohmann::json describe_options(IUnknown* unknown) {
    ComPtr<ICoreWebView2EnvironmentOptions> options;
    if (unknown == nullptr || FAILED(unknown->QueryInterface(IID_PPV_ARGS(&options)))) {
        return nullptr;
    }
    using Options = ICoreWebView2EnvironmentOptions;
    nlohmann::json described{
        {"additionalBrowserArguments",
         options_text(options.Get(), &Options::get_AdditionalBrowserArguments)},
        {"language", options_text(options.Get(), &Options::get_Language)},
        {"targetCompatibleBrowserVersion",
         options_text(options.Get(), &Options::get_TargetCompatibleBrowserVersion)},
    };
    // The later interfaces are optional: if the object lacks one, its key is absent from the log,
    // which differs from a logged false or 0.
    ComPtr<ICoreWebView2EnvironmentOptions6> options6;
    if (SUCCEEDED(options.As(&options6))) {
        BOOL enabled = FALSE;
        options6->get_AreBrowserExtensionsEnabled(&enabled);
        described["areBrowserExtensionsEnabled"] = enabled != FALSE;
    }
    ComPtr<ICoreWebView2EnvironmentOptions8> options8;
    if (SUCCEEDED(options.As(&options8))) {
        COREWEBVIEW2_SCROLLBAR_STYLE style{};
        options8->get_ScrollBarStyle(&style);
        described["scrollBarStyle"] = static_cast<int>(style);
    }
    return described;
}

}  // namespace

// The task travels as a raw pointer in the message. If posting fails, `owned` still holds the task
// and frees it without running it.
void post_task(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    if (PostMessageW(task_window(), task_message, 0, reinterpret_cast<LPARAM>(owned.get()))) {
        owned.release();  // the window procedure owns it now
    }
}

}  // namespace fendrel::standin

// Logs the request and answers later through the handler, so S_OK here means only that the request
// was taken. The first two arguments are logged and have no other effect.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    using namespace fendrel::standin;
    log_call("CreateWebViewEnvironmentWithOptionsInternal",
             {{"checkRunningInstance", checkRunningInstance},
              {"runtimeType", runtimeType},
              {"userDataFolder", text_of(userDataFolder)},
              {"options", describe_options(environmentOptions)}});
    if (handler == nullptr) {
        return E_POINTER;
    }
    // The answer comes after this call has returned, so the handler is kept by a reference and the
    // folder as a copy.
    ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(handler);
    const std::wstring folder(fendrel::platform::win32::view_of(userDataFolder));
    // A held environment still succeeds when its answer comes late, unlike a held controller.
    if (held_back("environment", [held, folder] {
            held->Invoke(S_OK,
                         fendrel::platform::win32::make_com_object<Environment>(folder).Get());
        })) {
        return S_OK;
    }
    post_task([held, folder] {
        // The scripted failure is looked up when the task runs; the handler then gets the error
        // and no environment.
        if (const HRESULT failure = scripted_failure("environment"); FAILED(failure)) {
            held->Invoke(failure, nullptr);
            return;
        }
        const auto environment = fendrel::platform::win32::make_com_object<Environment>(folder);
        held->Invoke(S_OK, environment.Get());
    });
    return S_OK;
}
