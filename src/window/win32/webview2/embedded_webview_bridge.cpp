#include <string>
#include <vector>

#include "base/page_limits.hpp"
#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/callback.hpp"
#include "window/win32/webview2/embedded_webview.hpp"
#include "window/win32/webview2/environment.hpp"
#include "window/win32/webview2/hresult.hpp"

// The page bridge in the web view: the scripts every document gets, the messages pages post to
// the shell, and the scripts the shell runs in them.
namespace fendrel::window::webview2 {

// Page scripts the browser has not yet confirmed, and the first refusal. Shared with the
// completion handlers, which may outlive a failed wait.
struct ScriptCompletions {
    std::size_t outstanding = 0;
    HRESULT first_failure = S_OK;
};

// The channel object first, then the messages posted through it, the shell schemes and the
// page bridge in list order. Creation waits until the browser has taken every script: a page
// without its bridge would be refused everything.
base::Result<void> EmbeddedWebview::install_bridge() {
    const auto scripts_added = std::make_shared<ScriptCompletions>();
    if (auto done = add_page_scripts({setup_.handlers.message_channel_script}, scripts_added);
        !done) {
        return done;
    }
    if (auto done = Subscriber(subscriptions_)
                        .on(webview_, &ICoreWebView2::add_WebMessageReceived,
                            &ICoreWebView2::remove_WebMessageReceived,
                            guarded_or(S_OK, &EmbeddedWebview::on_web_message_received),
                            "Could not register the web message handler")
                        .result();
        !done) {
        return done;
    }
    if (auto done = add_shell_schemes(); !done) {
        return done;
    }
    if (auto done = add_page_scripts(setup_.handlers.page_scripts, scripts_added); !done) {
        return done;
    }
    if (auto waited = pump_messages_until([&] { return scripts_added->outstanding == 0; });
        !waited) {
        return waited;
    }
    return check(scripts_added->first_failure, "Could not add a page script");
}

base::Result<void> EmbeddedWebview::add_page_scripts(
    const std::vector<std::string>& scripts, const std::shared_ptr<ScriptCompletions>& added) {
    const auto completed =
        make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [added](HRESULT result, LPCWSTR) {
                --added->outstanding;
                if (FAILED(result) && SUCCEEDED(added->first_failure)) {
                    added->first_failure = result;
                }
            });
    for (const std::string& script : scripts) {
        const HRESULT started = webview_->AddScriptToExecuteOnDocumentCreated(
            platform::win32::to_wide(script).c_str(), completed.Get());
        if (auto done = check(started, "Could not add a page script"); !done) {
            return done;
        }
        ++added->outstanding;
    }
    return {};
}

HRESULT EmbeddedWebview::on_web_message_received(ICoreWebView2*,
                                                 ICoreWebView2WebMessageReceivedEventArgs* args) {
    if (!setup_.handlers.web_message) {
        return S_OK;
    }
    platform::win32::CoTaskMemOutString source;
    if (const HRESULT result = args->get_Source(source.put()); FAILED(result)) {
        return result;
    }
    platform::win32::CoTaskMemOutString text;
    if (FAILED(args->TryGetWebMessageAsString(text.put()))) {
        return S_OK;  // not text: not a request
    }
    // Each UTF-16 unit is at least one byte of UTF-8: a text over the limit is dropped before it
    // is converted.
    if (text.view().size() > base::kMaxPageData) {
        base::write_oversized_message_line(text.view().size());
        return S_OK;
    }
    const std::string utf8 = platform::win32::to_utf8(text.view());
    const std::string sender = platform::win32::to_utf8(source.view());
    setup_.handlers.web_message(WebMessage{.text = utf8, .sender = sender, .reply = {}});
    return S_OK;
}

void EmbeddedWebview::evaluate_script(std::string script) {
    if (!tasks_) {
        return;
    }
    tasks_->post(
        guarded([script = std::move(script)](EmbeddedWebview& self) { self.run_script(script); }));
}

void EmbeddedWebview::run_script(const std::string& script) {
    static constexpr const char* kFailed = "Could not run a script in the web view";
    const auto completed =
        make_callback<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT result, LPCWSTR) {
            if (FAILED(result)) {
                report_failure(platform::win32::com_error(kFailed, result));
            }
        });
    const HRESULT started =
        webview_->ExecuteScript(platform::win32::to_wide(script).c_str(), completed.Get());
    if (FAILED(started)) {
        report_failure(platform::win32::com_error(kFailed, started));
    }
}

}  // namespace fendrel::window::webview2
