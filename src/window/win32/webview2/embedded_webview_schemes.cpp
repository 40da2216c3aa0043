#include <memory>
#include <string>
#include <utility>

#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/embedded_webview.hpp"
#include "window/win32/webview2/hresult.hpp"
#include "window/win32/webview2/web_resource.hpp"

// The shell schemes in the web view: their requests are taken from the browser, handed to the
// scheme's handler and answered on the main thread.
namespace fendrel::window::webview2 {

using Microsoft::WRL::ComPtr;

namespace {

// A shell scheme request waiting for its answer. Its browser objects belong to the main thread:
// when the last holder lets go elsewhere (an answer dropped on a worker thread), they are handed
// back to the main thread to be released there.
struct PendingRequest {
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
    ComPtr<ICoreWebView2Environment> environment;
    std::shared_ptr<platform::win32::TaskQueue> tasks;
    DWORD main_thread = 0;

    PendingRequest() = default;
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;
    ~PendingRequest() {
        if (GetCurrentThreadId() != main_thread && tasks) {
            tasks->post([args = std::move(args), deferral = std::move(deferral),
                         environment = std::move(environment)] {});
        }
    }

    // Main thread: sets the answer on the request and lets the browser go on with it. A request
    // left without an answer stays deferred: completed, the browser would carry it (with its
    // invoke key) to the network.
    void answer(const base::HttpResponse& response) const {
        std::string replaced_because;
        auto put =
            put_web_resource_response(environment.Get(), args.Get(), response, &replaced_because);
        if (!replaced_because.empty()) {
            report_failure(base::Error(replaced_because + "; answered 500 instead"));
        }
        if (!put) {
            report_failure(put.error());
            return;
        }
        deferral->Complete();
    }
};

}  // namespace

base::Result<void> EmbeddedWebview::add_shell_schemes() {
    ComPtr<ICoreWebView2_22> webview22;
    const bool source_kinds = SUCCEEDED(webview_.As(&webview22));
    for (const ShellScheme& scheme : setup_.handlers.schemes) {
        const std::wstring filter =
            platform::win32::to_wide(shell_scheme_filter(scheme.name, setup_.protocol));
        const HRESULT added = source_kinds
                                  ? webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                                        filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                                        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)
                                  : webview_->AddWebResourceRequestedFilter(
                                        filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
        if (auto done = check(added, "Could not add a web resource filter"); !done) {
            return done;
        }
    }
    return Subscriber(subscriptions_)
        .on(webview_, &ICoreWebView2::add_WebResourceRequested,
            &ICoreWebView2::remove_WebResourceRequested,
            guarded_or(S_OK, &EmbeddedWebview::on_web_resource_requested),
            "Could not register the web resource handler")
        .result();
}

HRESULT EmbeddedWebview::on_web_resource_requested(
    ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (const HRESULT result = args->get_Request(&request); FAILED(result) || !request) {
        return FAILED(result) ? result : E_POINTER;
    }
    platform::win32::CoTaskMemOutString uri;
    if (const HRESULT result = request->get_Uri(uri.put()); FAILED(result)) {
        return result;
    }
    const ShellScheme* scheme = shell_scheme_for(platform::win32::to_utf8(uri.view()),
                                                 setup_.handlers.schemes, setup_.protocol);
    if (scheme == nullptr) {
        return S_OK;  // the browser's own request
    }
    auto pending = std::make_shared<PendingRequest>();
    if (const HRESULT result = args->GetDeferral(&pending->deferral); FAILED(result)) {
        return result;
    }
    pending->args = args;
    pending->environment = environment_;
    pending->tasks = tasks_;
    pending->main_thread = main_thread_;
    auto http = read_web_resource_request(request.Get());
    if (!http) {
        base::HttpResponse refused;
        refused.status = 400;
        refused.reason = http.error().message();
        pending->answer(refused);
        return S_OK;
    }
    scheme->handle(std::move(*http), [pending](base::HttpResponse response) mutable {
        const auto tasks = pending->tasks;
        tasks->post([pending = std::move(pending), response = std::move(response)] {
            pending->answer(response);
        });
    });
    return S_OK;
}

}  // namespace fendrel::window::webview2
