#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "standin_com.hpp"
#include "standin_defaults.hpp"

// Web resource requests as the stand-in's page makes them, and the responses the program under
// test answers them with.
namespace fendrel::standin {

using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

class HeadersIterator final
    : public ComObjectOn<HeadersIterator, DefaultICoreWebView2HttpHeadersCollectionIterator,
                         ICoreWebView2HttpHeadersCollectionIterator> {
  public:
    explicit HeadersIterator(HeaderList headers) : headers_(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has_current) override;
    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has_next) override;

  private:
    HeaderList headers_;
    std::size_t position_ = 0;
};

class RequestHeaders final
    : public ComObjectOn<RequestHeaders, DefaultICoreWebView2HttpRequestHeaders,
                         ICoreWebView2HttpRequestHeaders> {
  public:
    explicit RequestHeaders(HeaderList headers) : headers_(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;
    HRESULT STDMETHODCALLTYPE
    GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) override;

  private:
    HeaderList headers_;
};

class WebResourceRequest final
    : public ComObjectOn<WebResourceRequest, DefaultICoreWebView2WebResourceRequest,
                         ICoreWebView2WebResourceRequest> {
  public:
    WebResourceRequest(std::wstring method, std::wstring uri, HeaderList headers, std::string body)
        : method_(std::move(method)),
          uri_(std::move(uri)),
          headers_(platform::win32::make_com_object<RequestHeaders>(std::move(headers))),
          body_(std::move(body)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override;
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override;

  private:
    std::wstring method_;
    std::wstring uri_;
    ComPtr<RequestHeaders> headers_;
    std::string body_;
};

class WebResourceResponse final
    : public ComObjectOn<WebResourceResponse, DefaultICoreWebView2WebResourceResponse,
                         ICoreWebView2WebResourceResponse> {
  public:
    WebResourceResponse(ComPtr<IStream> content, int status, std::wstring reason,
                        std::wstring headers)
        : content_(std::move(content)),
          status_(status),
          reason_(std::move(reason)),
          headers_(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override;
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override;

    // Status, reason, headers (one "Name: value" text per line) and the body as text.
    nlohmann::json describe() const;

  private:
    ComPtr<IStream> content_;
    int status_;
    std::wstring reason_;
    std::wstring headers_;
};

class Deferral final
    : public ComObjectOn<Deferral, DefaultICoreWebView2Deferral, ICoreWebView2Deferral> {
  public:
    explicit Deferral(std::function<void()> on_complete) : on_complete_(std::move(on_complete)) {}
    HRESULT STDMETHODCALLTYPE Complete() override;

  private:
    std::function<void()> on_complete_;
};

class WebResourceRequestedEventArgs final
    : public ComObjectOn<WebResourceRequestedEventArgs,
                         DefaultICoreWebView2WebResourceRequestedEventArgs,
                         ICoreWebView2WebResourceRequestedEventArgs> {
  public:
    explicit WebResourceRequestedEventArgs(ComPtr<WebResourceRequest> request)
        : request_(std::move(request)) {}
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override;
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
    HRESULT STDMETHODCALLTYPE
    get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override;

    // Runs once the program has answered: at once when it took no deferral or has completed
    // it already, else when it completes the deferral (on the thread that completes it).
    void when_answered(std::function<void()> done);
    // The response set, described; null when none was.
    nlohmann::json response() const;

  private:
    ComPtr<WebResourceRequest> request_;
    ComPtr<ICoreWebView2WebResourceResponse> response_;
    std::mutex mutex_;
    std::function<void()> done_;
    bool deferred_ = false;
    bool completed_ = false;
};

// Requests whose answer the program has deferred and not given yet, in this process.
int unanswered_requests();

// Whether a browser resource filter ("http://ipc.*") matches an address: '*' stands for any text.
bool filter_matches(std::wstring_view filter, std::wstring_view uri);

}  // namespace fendrel::standin
