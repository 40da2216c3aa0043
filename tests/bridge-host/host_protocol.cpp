/*
 * Answers JSON request lines by passing them to the page bridge and writing what comes back as
 * JSON lines with the request's id. handle_line parses the line and picks a handler by its kind; a
 * handler rejects bad input by throwing BadRequest, which is caught in one place and becomes an
 * error line. Output goes through Host::write, which hands over one line at a time. Scripts queued
 * on the web view during a scheme or message request are sent afterwards as a line of their own.
 */
#include "host_protocol.hpp"

#include <stdexcept>

#include "base64.hpp"
#include "bridge/script_list.hpp"

namespace fendrel::bridge_host {

namespace {

using Ordered = nlohmann::ordered_json;

// A request line that cannot be served; its text goes back in an "error" line.
struct BadRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An absent member and one of another type give the same error; the end check must come first,
// since the iterator cannot be read there.
std::string text_member(const nlohmann::json& request, const char* name) {
    auto found = request.find(name);
    if (found == request.end() || !found->is_string()) {
        throw BadRequest(std::string("`") + name + "` must be a string");
    }
    return found->get<std::string>();
}

// Method and URL are required, while headers and body may be left out. Validation throws before
// the bridge sees the request, so a bad one has no effect there.
base::HttpRequest http_request(const nlohmann::json& request) {
    base::HttpRequest http;
    http.method = text_member(request, "method");
    http.url = text_member(request, "url");
    if (auto headers = request.find("headers"); headers != request.end()) {
        if (!headers->is_object()) {
            throw BadRequest("`headers` must be an object");
        }
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string()) {
                throw BadRequest("header `" + name + "` must be a string");
            }
            http.headers.append(name, value.get<std::string>());
        }
    }
    if (auto body = request.find("body_b64"); body != request.end()) {
        if (!body->is_string()) {
            throw BadRequest("`body_b64` must be a string");
        }
        auto bytes = base64_decode(body->get<std::string>());
        if (!bytes) {
            throw BadRequest("`body_b64` is not base64");
        }
        http.body = std::move(*bytes);
    }
    return http;
}

Ordered response_line(const nlohmann::json& id, const base::HttpResponse& response) {
    Ordered headers = Ordered::object();
    for (const auto& entry : response.headers) {
        // Assignment by name means that a repeated header keeps its last value.
        headers[entry.name] = entry.value;
    }
    Ordered line;
    line["id"] = id;
    line["status"] = response.status;
    line["reason"] = response.reason;
    line["headers"] = std::move(headers);
    // JSON strings hold text, so a body of arbitrary bytes travels as Base64.
    line["body_b64"] = base64_encode(response.body);
    return line;
}

// Writes {"id":…,"none":true} when the responder it travels with is dropped unanswered.
class DropWatch {
  public:
    DropWatch(nlohmann::json id, std::function<void(const Ordered&)> write)
        : id_(std::move(id)), write_(std::move(write)) {}
    // Not copyable, because a second watch for the same request could write a second "none" line.
    DropWatch(const DropWatch&) = delete;
    DropWatch& operator=(const DropWatch&) = delete;
    ~DropWatch() {
        if (!answered_) {
            // The JSON library reads a list of pairs that begin with strings as an object, not as
            // an array.
            write_(Ordered{{"id", id_}, {"none", true}});
        }
    }
    void answered() { answered_ = true; }
    const nlohmann::json& id() const { return id_; }

  private:
    nlohmann::json id_;
    std::function<void(const Ordered&)> write_;
    bool answered_ = false;
};

}  // namespace

Host::Host(std::shared_ptr<bridge::PageBridge> bridge,
           std::shared_ptr<bridge::testing::FakeWindowRegistry> windows,
           std::shared_ptr<bridge::testing::FakeWebview> webview, LineSink sink)
    : bridge_(std::move(bridge)),
      windows_(std::move(windows)),
      webview_(std::move(webview)),
      sink_(std::move(sink)) {}

void Host::write(const Ordered& line) {
    // Indent -1 keeps the JSON on one line, and the replace handler turns invalid UTF-8 into
    // replacement characters where the default would throw. The text is built before the lock is
    // taken, which is then held just for the sink call.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::scoped_lock lock(sink_mutex_);
    sink_(text);
}

void Host::handle_line(std::string_view line) {
    // Declared outside the try so that the error line can carry it. It stays null when the line
    // does not parse, is not an object or has no id.
    nlohmann::json id;
    try {
        nlohmann::json request;
        try {
            request = nlohmann::json::parse(line);
        } catch (const nlohmann::json::exception& e) {
            // Rethrown as BadRequest so that malformed JSON is answered with an error line like
            // other bad requests.
            throw BadRequest(e.what());
        }
        if (!request.is_object()) {
            throw BadRequest("a request is a JSON object");
        }
        if (auto found = request.find("id"); found != request.end()) {
            // Copied as it stands, so a number, string or other JSON value comes back unchanged.
            // This precedes the check of "kind", whose error can then name the request.
            id = *found;
        }
        const std::string kind = text_member(request, "kind");
        if (kind == "scheme") {
            scheme(id, request);
        } else if (kind == "content") {
            content(id, request);
        } else if (kind == "message") {
            message(id, request);
        } else if (kind == "scripts") {
            Ordered scripts = Ordered::array();
            // The IPC object script goes first in the array, followed by the page scripts in the
            // bridge's order.
            scripts.push_back(
                std::string(bridge::ipc_object_script(bridge_->platform().message_channel)));
            for (const auto& script :
                 bridge_->page_scripts("main", "main", bridge::ContentProtocol::http)) {
                scripts.push_back(script.text);
            }
            write(Ordered{{"id", id}, {"scripts", std::move(scripts)}});
        } else if (kind == "key") {
            write(Ordered{{"id", id}, {"key", bridge_->invoke_key()}});
        } else {
            throw BadRequest("unknown kind `" + kind + "`");
        }
    } catch (const BadRequest& e) {
        write(Ordered{{"id", id}, {"error", e.what()}});
    }
}

void Host::scheme(const nlohmann::json& id, const nlohmann::json& request) {
    base::HttpRequest http = http_request(request);
    // The responder's callback and this function share the watch. If the responder is dropped
    // unanswered during handle, the local reference delays the "none" line until after any "eval"
    // line; if it is kept for later, the watch lives on with it. The callbacks hold a plain
    // pointer to this Host, which must outlive them.
    auto watch = std::make_shared<DropWatch>(id, [this](const Ordered& line) { write(line); });
    bridge_->scheme_handler("main").handle(
        std::move(http), bridge::HttpResponder([this, watch](base::HttpResponse response) {
            // Marked before writing, so that the watch's destructor adds no "none" line to the
            // answer.
            watch->answered();
            write(response_line(watch->id(), response));
        }));
    flush_evaluations(id);
}

void Host::content(const nlohmann::json& id, const nlohmann::json& request) {
    base::HttpRequest http = http_request(request);
    // The content handler returns its response directly, so no responder or watch is needed.
    write(response_line(id, bridge_->content_handler().respond(http)));
}

void Host::message(const nlohmann::json& id, const nlohmann::json& request) {
    const std::string url = text_member(request, "url");
    const std::string text = text_member(request, "text");
    bridge_->message_handler("main").handle(text, url);
    // A message has no response of its own: the answer is the scripts it queued by the time handle
    // returned, or "none" if there were none.
    if (!flush_evaluations(id)) {
        write(Ordered{{"id", id}, {"none", true}});
    }
}

bool Host::flush_evaluations(const nlohmann::json& id) {
    std::vector<std::string> scripts = webview_->take_scripts();
    if (scripts.empty()) {
        return false;
    }
    // All the scripts go into one "eval" array, in the order in which the web view returned them.
    write(Ordered{{"id", id}, {"eval", scripts}});
    return true;
}

}  // namespace fendrel::bridge_host
