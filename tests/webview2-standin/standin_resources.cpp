/*
 * Implements web resource requests, their responses and the event arguments that join the two, as
 * COM objects. A request hands out its method, address, headers and body; the program sets a
 * response on the event arguments, at once or after taking a deferral, and the callback given to
 * when_answered runs once that answer is in. A mutex in each event arguments object guards the
 * deferral flags and the waiting callback, while one process-wide counter follows deferred answers
 * still awaited. Callbacks run outside the lock, on whichever thread completes the deferral.
 */
#include "standin_resources.hpp"

#include <shlwapi.h>

#include <atomic>

#include "platform/win32/cotaskmem.hpp"
#include "standin_log.hpp"
#include "standin_objects.hpp"

namespace fendrel::standin {

using platform::win32::copy_to_out;
using platform::win32::view_of;

namespace {

// Ignores case, so "content-type" finds "Content-Type"; the ordinal comparison does not depend on
// the user's locale.
bool same_name(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::string read_all(IStream* stream) {
    std::string text;
    if (stream == nullptr) {
        return text;
    }
    // Other holders of the stream share its position and may have left it at the end, so reading
    // starts with a rewind.
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    char chunk[4096];
    ULONG read = 0;
    // A read at the end of the stream can succeed with zero bytes, so the count ends the loop as
    // well as a failure.
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &read)) && read > 0) {
        text.append(chunk, read);
    }
    return text;
}

}  // namespace

HRESULT HeadersIterator::GetCurrentHeader(LPWSTR* name, LPWSTR* value) {
    if (position_ >= headers_.size()) {
        return E_INVALIDARG;
    }
    if (const HRESULT result = platform::win32::copy_to_out(headers_[position_].first, name);
        FAILED(result)) {
        return result;
    }
    return platform::win32::copy_to_out(headers_[position_].second, value);
}
HRESULT HeadersIterator::get_HasCurrentHeader(BOOL* has_current) {
    return read(position_ < headers_.size() ? TRUE : FALSE, has_current);
}
HRESULT HeadersIterator::MoveNext(BOOL* has_next) {
    // The position stops at the size of the list: with two headers the calls report TRUE, FALSE
    // and then FALSE again, and GetCurrentHeader fails from the second call on.
    if (position_ < headers_.size()) {
        ++position_;
    }
    return read(position_ < headers_.size() ? TRUE : FALSE, has_next);
}

HRESULT RequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
    // With duplicate names the first entry in the list wins; the others are reachable through the
    // iterator.
    for (const auto& [header, text] : headers_) {
        if (same_name(header, platform::win32::view_of(name))) {
            return platform::win32::copy_to_out(text, value);
        }
    }
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}
HRESULT RequestHeaders::Contains(LPCWSTR name, BOOL* value) {
    BOOL found = FALSE;
    for (const auto& entry : headers_) {
        found = found || same_name(entry.first, platform::win32::view_of(name));
    }
    return read(found, value);
}
HRESULT RequestHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) {
    // The iterator takes its own copy of the list, so it stays usable after this collection is
    // released.
    return hand_out(platform::win32::make_com_object<HeadersIterator>(headers_), iterator);
}

HRESULT WebResourceRequest::get_Uri(LPWSTR* uri) {
    return platform::win32::copy_to_out(uri_, uri);
}
// "request_method", "request_headers" and "request_content" make a request unreadable.
HRESULT WebResourceRequest::get_Method(LPWSTR* method) {
    if (const HRESULT failure = scripted_failure("request_method"); FAILED(failure)) {
        return failure;
    }
    return platform::win32::copy_to_out(method_, method);
}
HRESULT WebResourceRequest::get_Content(IStream** content) {
    if (content == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT failure = scripted_failure("request_content"); FAILED(failure)) {
        *content = nullptr;
        return failure;
    }
    // As the browser does, a request without a body has no stream.
    *content = body_.empty() ? nullptr
                             : SHCreateMemStream(reinterpret_cast<const BYTE*>(body_.data()),
                                                 static_cast<UINT>(body_.size()));
    return S_OK;
}
HRESULT WebResourceRequest::get_Headers(ICoreWebView2HttpRequestHeaders** headers) {
    if (const HRESULT failure = scripted_failure("request_headers"); FAILED(failure)) {
        return failure;
    }
    return hand_out(headers_, headers);
}

HRESULT WebResourceResponse::get_Content(IStream** content) {
    return hand_out(content_, content);
}
HRESULT WebResourceResponse::get_StatusCode(int* status) {
    return read(status_, status);
}
HRESULT WebResourceResponse::get_ReasonPhrase(LPWSTR* reason) {
    return platform::win32::copy_to_out(reason_, reason);
}
nlohmann::json WebResourceResponse::describe() const {
    nlohmann::json headers = nlohmann::json::array();
    std::wstring_view rest = headers_;
    // Splits at CRLF: "A: 1\r\nB: 2" gives "A: 1", then "B: 2" once no further break is found. A
    // trailing CRLF leaves nothing behind it and adds no empty entry.
    while (!rest.empty()) {
        const auto end = rest.find(L"\r\n");
        headers.push_back(utf8(rest.substr(0, end)));
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 2);
    }
    return {{"status", status_},
            {"reason", utf8(reason_)},
            {"headers", headers},
            {"body", read_all(content_.Get())}};
}

HRESULT Deferral::Complete() {
    if (!on_complete_) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);  // completed twice
    }
    // The member is emptied before the callback runs, so a second Complete, even one made from
    // inside the callback, gets the error above. The callback's captures are released when this
    // statement ends.
    std::exchange(on_complete_, nullptr)();
    return S_OK;
}

HRESULT WebResourceRequestedEventArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
    return hand_out(request_, request);
}
HRESULT WebResourceRequestedEventArgs::get_Response(ICoreWebView2WebResourceResponse** response) {
    return hand_out(response_, response);
}
HRESULT WebResourceRequestedEventArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
    // A later call replaces the earlier response, and null clears it.
    response_ = response;
    return S_OK;
}
// Deferred requests whose answer has not come yet, across every web view of the process.
namespace {
// Atomic because each event arguments object has its own mutex, which cannot guard a value shared
// by all of them.
std::atomic<int> deferred_unanswered{0};
}  // namespace

HRESULT WebResourceRequestedEventArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
    {
        const std::lock_guard lock(mutex_);
        deferred_ = true;
    }
    // The deferral holds a reference to the event arguments, so they outlive the event handler
    // until the answer comes.
    const ComPtr<WebResourceRequestedEventArgs> self(this);
    return hand_out(platform::win32::make_com_object<Deferral>([self] {
                        // The callback is moved out under the lock and run after it, so it may
                        // call back into this object without blocking on the mutex.
                        std::function<void()> done;
                        {
                            const std::lock_guard lock(self->mutex_);
                            self->completed_ = true;
                            done = std::exchange(self->done_, nullptr);
                        }
                        // Empty when the deferral completes before when_answered is called.
                        // Nothing was counted in that case, so nothing is taken off the counter.
                        if (done) {
                            done();
                            --deferred_unanswered;
                        }
                    }),
                    deferral);
}
HRESULT WebResourceRequestedEventArgs::get_ResourceContext(
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
    return read(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH, context);
}

int unanswered_requests() {
    return deferred_unanswered.load();
}

void WebResourceRequestedEventArgs::when_answered(std::function<void()> done) {
    {
        const std::lock_guard lock(mutex_);
        // Checking the flags and storing the callback under one lock keeps a completion on another
        // thread from slipping in between, which would leave the callback waiting forever. A
        // deferral dropped without Complete keeps its request counted as unanswered.
        if (deferred_ && !completed_) {
            ++deferred_unanswered;
            done_ = std::move(done);
            return;
        }
    }
    done();
}

nlohmann::json WebResourceRequestedEventArgs::response() const {
    // The cast is unchecked: it relies on the response being one of this namespace's own
    // WebResourceResponse objects.
    const auto* response = static_cast<const WebResourceResponse*>(response_.Get());
    return response != nullptr ? response->describe() : nlohmann::json(nullptr);
}

bool filter_matches(std::wstring_view filter, std::wstring_view uri) {
    if (filter.empty()) {
        return uri.empty();
    }
    if (filter.front() == L'*') {
        // Tries each length of text the star could cover, the whole rest included: "*" against
        // "ab" fails at skip 0 and 1 and matches at 2, where both filter and address are empty.
        // Stopping below uri.size() would make a final star match nothing.
        for (std::size_t skip = 0; skip <= uri.size(); ++skip) {
            if (filter_matches(filter.substr(1), uri.substr(skip))) {
                return true;
            }
        }
        return false;
    }
    return !uri.empty() && filter.front() == uri.front() &&
           filter_matches(filter.substr(1), uri.substr(1));
}

}  // namespace fendrel::standin
