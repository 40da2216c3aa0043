#pragma once

#include <ole2.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/callback_owner.hpp"
#include "base/error.hpp"
#include "platform/win32/task_queue.hpp"
#include "platform/win32/unique_handle.hpp"
#include "platform/win32/window_owners.hpp"
#include "window/shell_scheme.hpp"
#include "window/webview_factory.hpp"
#include "window/webview_handlers.hpp"
#include "window/win32/webview2/event_subscription.hpp"
#include "window/win32/webview2/webview2_abi.hpp"
#include "window/window_config.hpp"

// The embedded browser in a main window: its host child window, the controller and web view,
// the page bridge it is given and the notifications it turns into the shell's. Main thread only,
// except evaluate_script and the answers of shell scheme requests, which hand their work to the
// main thread through the task queue.
namespace fendrel::window::webview2 {

// The browser's controller, closed when its owner lets go of it.
struct ControllerCloser {
    void operator()(ICoreWebView2Controller* controller) const {
        controller->Close();
        controller->Release();
    }
};
using Controller = std::unique_ptr<ICoreWebView2Controller, ControllerCloser>;

struct ScriptCompletions;

struct EmbeddedWebviewSetup {
    std::string label;
    // Names the web view data folder inside the user's local application data.
    std::string identifier;
    bool runtime_installed = false;
    WebviewHandlers handlers;
    ContentProtocol protocol = ContentProtocol::http;
    // The main thread's own queue, which outlives every window: work still posted to the web
    // view once its host window is gone (a page's window.close()) runs there.
    std::shared_ptr<platform::win32::TaskQueue> main_thread_tasks;
};

class EmbeddedWebview final : public HostedWebview, public base::CallbackOwner<EmbeddedWebview> {
    struct Private {};

  public:
    // Creates the web view in the host's window and starts loading the entry's address. Pumps
    // the thread's messages while the runtime creates the environment and the controller and
    // adds the page scripts. The thread must be in the single-threaded apartment start-up
    // entered.
    static base::Result<std::shared_ptr<EmbeddedWebview>> create(const window::WindowConfig& config,
                                                                 std::weak_ptr<WebviewHost> host,
                                                                 EmbeddedWebviewSetup setup);

    EmbeddedWebview(Private, std::weak_ptr<WebviewHost> host, std::string window_label,
                    HWND main_window, EmbeddedWebviewSetup setup);
    EmbeddedWebview(const EmbeddedWebview&) = delete;
    EmbeddedWebview& operator=(const EmbeddedWebview&) = delete;

    std::string label() const override;
    std::string window_label() const override;
    PhysicalPosition position() const override;
    PhysicalSize size() const override;
    void evaluate_script(std::string script) override;
    void on_theme_changed(Theme theme) override;

    HWND host_window() const { return host_window_.get(); }

  private:
    enum class LoadStage : std::uint8_t { started, finished };

    // The set-up, in this order.
    base::Result<void> create_host_window(bool visible);
    base::Result<void> create_controller(const window::WindowConfig& config);
    base::Result<void> configure_webview(const window::WindowConfig& config);
    base::Result<void> register_page_events();
    base::Result<void> start_task_queue();
    base::Result<void> install_bridge();
    base::Result<void> navigate(const window::WindowConfig& config);
    base::Result<void> follow_main_window();
    base::Result<void> show(const window::WindowConfig& config);
    base::Result<void> register_drop_targets();
    base::Result<void> register_window_events();

    // The host window and the main window it follows (embedded_webview_host_window.cpp).
    void fit();
    void focus();
    // The main window is going: everything lent to it and the browser are let go, and late
    // callbacks find the web view closed.
    void release();
    static LRESULT CALLBACK host_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK main_window_subclass(HWND hwnd, UINT message, WPARAM wparam,
                                                 LPARAM lparam, UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK task_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR data);

    // What pages do to the web view (embedded_webview_page_events.cpp).
    void on_window_close_requested(ICoreWebView2* sender, IUnknown* args);
    void on_content_loading(ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args);
    void on_navigation_completed(ICoreWebView2* sender,
                                 ICoreWebView2NavigationCompletedEventArgs* args);
    void report_load(LoadStage stage);
    HRESULT on_navigation_starting(ICoreWebView2* sender,
                                   ICoreWebView2NavigationStartingEventArgs* args);
    static HRESULT refuse_new_window(ICoreWebView2* sender,
                                     ICoreWebView2NewWindowRequestedEventArgs* args);

    // The page bridge: its scripts, the messages pages post and the scripts run in them
    // (embedded_webview_bridge.cpp).
    base::Result<void> add_page_scripts(const std::vector<std::string>& scripts,
                                        const std::shared_ptr<ScriptCompletions>& added);
    HRESULT on_web_message_received(ICoreWebView2* sender,
                                    ICoreWebView2WebMessageReceivedEventArgs* args);
    void run_script(const std::string& script);

    // The shell schemes' requests (embedded_webview_schemes.cpp).
    base::Result<void> add_shell_schemes();
    HRESULT on_web_resource_requested(ICoreWebView2* sender,
                                      ICoreWebView2WebResourceRequestedEventArgs* args);

    // Focus, fullscreen and dropped files inside the web view, reported as the window's
    // (embedded_webview_window_events.cpp).
    void on_got_focus(ICoreWebView2Controller* sender, IUnknown* args);
    void on_lost_focus(ICoreWebView2Controller* sender, IUnknown* args);
    HRESULT on_fullscreen_element_changed(ICoreWebView2* sender, IUnknown* args);
    void report(const WindowEvent& event) const;

    const std::weak_ptr<WebviewHost> host_;
    const std::string window_label_;
    const HWND main_window_;
    EmbeddedWebviewSetup setup_;
    const DWORD main_thread_;

    // Members go in reverse order: the registrations on the browser and the windows first, then
    // the browser, then the host window (whose task subclass needs the queue until it goes).
    std::shared_ptr<platform::win32::TaskQueue> tasks_;
    platform::win32::UniqueWindow host_window_;  // the main window takes it along when it goes
    platform::win32::WindowSubclass task_subclass_;
    Microsoft::WRL::ComPtr<ICoreWebView2Environment> environment_;
    Controller controller_;
    Microsoft::WRL::ComPtr<ICoreWebView2> webview_;
    Microsoft::WRL::ComPtr<IDropTarget> drop_target_;
    std::vector<platform::win32::DropRegistration> drop_registrations_;
    std::vector<EventSubscription> subscriptions_;
    platform::win32::WindowSubclass main_window_subclass_;
    PhysicalSize size_;
};

}  // namespace fendrel::window::webview2
