#pragma once

#include <ole2.h>
#include <windows.h>
#include <wrl/client.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "platform/win32/task_queue.hpp"
#include "window/shell_scheme.hpp"
#include "window/webview_factory.hpp"
#include "window/webview_handlers.hpp"
#include "window/win32/webview2/webview2_abi.hpp"
#include "window/window_config.hpp"

// The embedded browser in a main window: its host child window, the controller and web view,
// the page bridge it is given and the notifications it turns into the shell's. Main thread only,
// except evaluate_script.
namespace fendrel::window::webview2 {

struct EmbeddedWebviewSetup {
    std::string label;
    // Names the web view data folder inside the user's local application data.
    std::string identifier;
    bool runtime_installed = false;
    WebviewHandlers handlers;
    SchemeProtocol protocol = SchemeProtocol::http;
};

class EmbeddedWebview final : public HostedWebview,
                              public std::enable_shared_from_this<EmbeddedWebview> {
    struct Private {};

  public:
    // Creates the web view in the host's window and starts loading the entry's address. Pumps
    // the thread's messages while the runtime creates the environment and the controller.
    static base::Result<std::shared_ptr<EmbeddedWebview>> create(const window::WindowConfig& config,
                                                                 std::weak_ptr<WebviewHost> host,
                                                                 EmbeddedWebviewSetup setup);

    EmbeddedWebview(Private, std::weak_ptr<WebviewHost> host, std::string window_label,
                    HWND main_window, EmbeddedWebviewSetup setup);
    EmbeddedWebview(const EmbeddedWebview&) = delete;
    EmbeddedWebview& operator=(const EmbeddedWebview&) = delete;
    ~EmbeddedWebview() override;

    std::string label() const override;
    std::string window_label() const override;
    PhysicalPosition position() const override;
    PhysicalSize size() const override;
    void evaluate_script(std::string script) override;
    void on_theme_changed(Theme theme) override;

    HWND host_window() const { return host_window_; }

  private:
    base::Result<void> create_host_window(bool visible);
    base::Result<void> create_controller(const window::WindowConfig& config);
    base::Result<void> initialise(const window::WindowConfig& config);
    base::Result<void> register_page_bridge();
    base::Result<void> register_events();
    void register_drop_targets();
    void fit();
    void focus();
    void release();
    HRESULT on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args);

    static LRESULT CALLBACK host_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK main_window_subclass(HWND hwnd, UINT message, WPARAM wparam,
                                                 LPARAM lparam, UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK task_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR data);

    const std::weak_ptr<WebviewHost> host_;
    const std::string window_label_;
    const HWND main_window_;
    EmbeddedWebviewSetup setup_;
    const DWORD main_thread_;

    HWND host_window_ = nullptr;  // destroyed with the main window, or by the page
    std::shared_ptr<platform::win32::TaskQueue> tasks_;
    Microsoft::WRL::ComPtr<ICoreWebView2Environment> environment_;
    Microsoft::WRL::ComPtr<ICoreWebView2Controller> controller_;
    Microsoft::WRL::ComPtr<ICoreWebView2> webview_;
    std::vector<HWND> drop_windows_;
    Microsoft::WRL::ComPtr<IDropTarget> drop_target_;
    bool main_window_subclassed_ = false;

    mutable std::mutex bounds_mutex_;
    PhysicalSize size_;
};

}  // namespace fendrel::window::webview2
