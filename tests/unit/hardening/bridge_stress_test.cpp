// Both carriers and the dispatcher under concurrent load: several threads send page requests at
// once, remote and local, right and wrong key; modules answer now or later on other threads;
// large answers over the message carrier are parked and fetched over either carrier. Every
// request must be answered exactly once, or not at all when its key is wrong, and the channel
// queue must end empty. Run it under AddressSanitizer and ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/glob.hpp"
#include "base/http.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/channel.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/http_responder.hpp"
#include "bridge/invoke.hpp"
#include "bridge/message_handler.hpp"
#include "bridge/module_registry.hpp"
#include "bridge/origin.hpp"
#include "bridge/scheme_handler.hpp"
#include "bridge/window_interface.hpp"

namespace fendrel::bridge {
namespace {

// A responder answers only as an rvalue, so a request cannot be answered twice by mistake: the
// first call consumes it, and no copy can answer again.
static_assert(!std::is_invocable_v<Responder&, InvokeAnswer>);
// A call empties the responder, so a const one must not be callable either.
static_assert(!std::is_invocable_v<const Responder&, InvokeAnswer>);
static_assert(std::is_invocable_v<Responder&&, InvokeAnswer>);
static_assert(!std::is_copy_constructible_v<Responder> && !std::is_copy_assignable_v<Responder>);
static_assert(!std::is_invocable_v<HttpResponder&, base::HttpResponse>);
static_assert(std::is_invocable_v<HttpResponder&&, base::HttpResponse>);
static_assert(!std::is_copy_constructible_v<HttpResponder> &&
              !std::is_copy_assignable_v<HttpResponder>);

TEST(BridgeStress, ResponderDeliversOnlyItsFirstAnswer) {
    int calls = 0;
    Responder responder([&](InvokeAnswer) { ++calls; });
    Responder moved = std::move(responder);
    std::move(moved)(json_answer(1));
    // Once it has answered, the responder tests as false, which lets code ask whether an answer is
    // still owed.
    EXPECT_FALSE(moved);
    std::move(moved).reject("again");  // what a careless caller might do: it sends nothing
    EXPECT_EQ(calls, 1);

    int http_calls = 0;
    HttpResponder http([&](base::HttpResponse) { ++http_calls; });
    std::move(http)(base::HttpResponse{});
    // std::move is only a cast, so the same object is called a second time here. The call compiles
    // and must not reach the callback.
    std::move(http)(base::HttpResponse{});
    EXPECT_EQ(http_calls, 1);
}

constexpr std::string_view kKey = "0123456789abcdefABCD";
// Same length as the right key and different only in the last character, so a comparison that
// looks at the length or at a prefix would let it through and the dropped kinds would be answered.
constexpr std::string_view kWrongKey = "0123456789abcdefABCE";
constexpr std::string_view kLocal = "http://sorel.localhost/index.html";
constexpr std::string_view kRemote = "https://app.fendrel.org/records";
constexpr std::string_view kStressModule = "stress";
// on_script matches the carriers' scripts against this text and the next one character by
// character, then parses what follows. If the generated scripts change, these must change with
// them.
constexpr std::string_view kRunCallback = "window.__SOREL_INTERNALS__.runCallback(";
constexpr std::string_view kFetchOrder = "window.__SOREL_INTERNALS__.invoke('";

// With 11 kinds, 100,000 requests give 9,091 of each of the first ten and 9,090 of the last. That
// makes 18,182 requests with a wrong key and 27,273 parked answers.
constexpr std::uint32_t kRequests = 100'000;
constexpr int kSenders = 4;
constexpr int kWorkers = 3;

// Request i answers through callback 2i and error 2i + 1; the fetch of request i's parked data is
// request kRequests + i.
std::uint32_t callback_of(std::uint32_t index) {
    // Request 7 uses callback 14 and error 15. The fetch of its parked data is request 100,007 and
    // uses 200,014 and 200,015, so the ids of requests and fetches never overlap.
    return index * 2;
}
std::uint32_t error_of(std::uint32_t index) {
    return index * 2 + 1;
}

// What the stress module answers for request i: small, or too large to hand over in a script.
std::string small_json(std::uint32_t i) {
    return "{\"i\":" + std::to_string(i) + "}";
}
std::string large_json(std::uint32_t i) {
    // The string alone is as long as the limit, so the brackets, number and quotes push the whole
    // text over it. For request 3 the text is [3,"ddd..."], which is the limit plus 6 characters.
    // The number and the letter show up an answer that reached the wrong request.
    return "[" + std::to_string(i) + ",\"" + std::string(kDirectJsonLimit, 'a' + i % 26) + "\"]";
}
base::Bytes large_bytes(std::uint32_t i) {
    base::Bytes bytes(kDirectBytesLimit + 17);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // The cast keeps the low eight bits: request 300 starts with byte 44, counts up to 255 and
        // goes on from 0.
        bytes[k] = static_cast<std::uint8_t>(i + k);
    }
    return bytes;
}
// This is how fetched bytes are expected in a script: a JSON array without spaces. Bytes 1 and 2
// give [1,2], and no bytes give [].
std::string bytes_array(const base::Bytes& bytes) {
    std::string out = "[";
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        out += (k ? "," : "") + std::to_string(bytes[k]);
    }
    return out + "]";
}

// The kinds of request, one after the other by index.
enum class Kind {
    scheme_remote_refused,
    scheme_local_now,
    scheme_local_later,
    message_local_large_json,
    message_remote_refused,
    scheme_wrong_key,
    message_local_large_json_later,
    message_local_large_bytes,
    message_wrong_key,
    // The page reports that it cannot use the request scheme, so even a large answer must come
    // directly in the script and not be parked.
    message_local_blocked_large_json,
    scheme_remote_fetch_without_id,
    // Not a kind but the number of kinds, used as the modulus in kind_of. A new kind goes before
    // it and needs a case in send, one in the check for its carrier, and an entry in is_dropped or
    // is_parked if it applies.
    count
};

Kind kind_of(std::uint32_t index) {
    // Request 14 has remainder 3 and is therefore message_local_large_json.
    return static_cast<Kind>(index % static_cast<std::uint32_t>(Kind::count));
}

// These requests must get no answer at all, not even an error. The only trace they leave is a
// diagnostic line, which the test counts.
bool is_dropped(Kind kind) {
    return kind == Kind::scheme_wrong_key || kind == Kind::message_wrong_key;
}
// Leaves out the blocked kind, although its answer is just as large, because that one is delivered
// without a fetch.
bool is_parked(Kind kind) {
    return kind == Kind::message_local_large_json || kind == Kind::message_local_large_json_later ||
           kind == Kind::message_local_large_bytes;
}

std::string refusal(std::string_view command) {
    // The message is dumped as a JSON string, quotes included, so it can be compared directly with
    // a response body or a script argument.
    return dump_json(nlohmann::json("Command " + std::string(command) + " not allowed by ACL"));
}

// Work run on other threads: late answers and the page's fetches of parked data. Tracks how much
// is pending, including work that is running and may post more.
class Workers {
  public:
    // The threads start in the constructor's body, when the mutex, the conditions and the queue
    // they use already exist.
    explicit Workers(int count) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] { run(); });
        }
    }
    ~Workers() {
        {
            std::scoped_lock lock(mutex_);
            // Set under the mutex so that a worker between testing its condition and going to
            // sleep cannot miss the wake-up. Stopping does not discard work: run returns only when
            // the queue is empty, so what is still queued is carried out before the join ends.
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    void post(std::move_only_function<void()> work) {
        {
            std::scoped_lock lock(mutex_);
            // Counted under the same lock that queues the work. Otherwise a worker could finish it
            // before it was counted.
            ++pending_;
            queue_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

    void wait_idle() {
        std::unique_lock lock(mutex_);
        // An empty queue would not be enough, since the last item may still be running and may
        // post more. The result is final only when no thread outside the workers posts any longer,
        // which is why StressRig::run joins its senders first.
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

  private:
    void run() {
        for (;;) {
            std::move_only_function<void()> work;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // The wait ends with an empty queue only when stopping, so this is the one way out
                // of the loop.
                if (queue_.empty()) {
                    return;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs without the lock because the work may call post, which takes the same mutex and
            // would deadlock. An exception leaving the work would end the process, as nothing on
            // this thread catches it.
            work();
            std::scoped_lock lock(mutex_);
            // Lowered only after the work has returned. If the work posted a fetch, the count went
            // from 1 to 2 and now falls back to 1, so wait_idle does not see a zero in between.
            if (--pending_ == 0) {
                idle_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::move_only_function<void()>> queue_;
    std::size_t pending_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Every answer seen, by request index, and the first few things that went wrong.
class Ledger {
  public:
    // One counter for each request and one for each possible fetch, which sits kRequests further
    // on. The size is fixed here because atomics cannot be moved, so the vector could not grow
    // later.
    Ledger() : answers_(2 * kRequests) {}

    void answered(std::uint32_t index) {
        if (index >= answers_.size()) {
            return fail("answer for unknown request " + std::to_string(index));
        }
        // Relaxed order is enough for a plain count. The test reads the counters after run has
        // joined the senders and waited for the workers through their mutex, which orders these
        // writes before the reads.
        answers_[index].fetch_add(1, std::memory_order_relaxed);
    }

    void expect(bool condition, std::uint32_t index, const std::string& what) {
        if (!condition) {
            fail("request " + std::to_string(index) + ": " + what);
        }
    }

    void fail(std::string what) {
        std::scoped_lock lock(mutex_);
        ++failure_count_;
        // Every failure is counted but only the first ten texts are kept, so a fault that hits
        // thousands of requests still gives readable output.
        if (failures_.size() < 10) {
            failures_.push_back(std::move(what));
        }
    }

    int answers(std::uint32_t index) const { return answers_[index].load(); }
    std::size_t failure_count() const {
        std::scoped_lock lock(mutex_);
        return failure_count_;
    }
    std::vector<std::string> failures() const {
        std::scoped_lock lock(mutex_);
        return failures_;
    }

  private:
    std::vector<std::atomic<int>> answers_;
    mutable std::mutex mutex_;
    std::size_t failure_count_ = 0;
    std::vector<std::string> failures_;
};

// Reads a decimal number at the front of the text and removes it.
std::optional<std::uint32_t> take_number(std::string_view& text) {
    // Ten digits can reach 9,999,999,999, which does not fit in 32 bits, so the value is gathered
    // in 64 bits and checked afterwards. From "14, x" this returns 14 and leaves ", x". When it
    // fails, the text stays as it was.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[digits++] - '0');
    }
    if (digits == 0 || value > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return static_cast<std::uint32_t>(value);
}

// The request index a posted message or an HTTP request carries in its payload.
std::uint32_t index_in(const InvokeRequest& request) {
    const auto* json = std::get_if<nlohmann::json>(&request.body);
    // A body that is not JSON, or has no "i", counts as request 0.
    return json && json->contains("i") ? (*json)["i"].get<std::uint32_t>() : 0;
}

// "stress": answers now or, through the workers, later; small or large; JSON or bytes.
class StressModule final : public Module {
  public:
    explicit StressModule(Workers& workers) : workers_(workers) {}

    std::string_view name() const override { return kStressModule; }

    // The command arrives without its prefix: the page sends plugin:stress|now and this compares
    // with now. Each known command either answers at once or hands the responder to the workers
    // before Handled is returned. For an unknown one the responder goes back inside Declined, so
    // the caller can still answer.
    HandleResult handle(InvokeRequest request, Responder responder, const Invocation&) override {
        const std::uint32_t i = index_in(request);
        if (request.command == "now") {
            std::move(responder)(JsonAnswer{small_json(i)});
        } else if (request.command == "large") {
            std::move(responder)(JsonAnswer{large_json(i)});
        } else if (request.command == "large_bytes") {
            std::move(responder)(BytesAnswer{large_bytes(i)});
        } else if (request.command == "later") {
            // The responder can only be moved, which is why the queue holds
            // std::move_only_function and not std::function. The lambda is mutable because
            // answering changes its captured responder. The index is captured by value, as the
            // request is gone when the late answer runs.
            workers_.post([responder = std::move(responder), i]() mutable {
                std::move(responder)(JsonAnswer{small_json(i)});
            });
        } else if (request.command == "large_later") {
            workers_.post([responder = std::move(responder), i]() mutable {
                std::move(responder)(JsonAnswer{large_json(i)});
            });
        } else {
            return Declined{std::move(responder)};
        }
        return Handled{};
    }

  private:
    Workers& workers_;
};

std::shared_ptr<const AccessPolicy> policy_with_stress_grants() {
    auto policy = build_access_policy();
    EXPECT_TRUE(policy);
    // The keys have the form stress_command builds, such as plugin:stress|now. The rows are for
    // local pages and a web view labelled main, so the same command from the remote page is
    // refused even with the right key.
    for (std::string_view command : {"now", "large", "large_bytes", "later", "large_later"}) {
        policy
            ->allowed_commands["plugin:" + std::string(kStressModule) + "|" + std::string(command)]
            .push_back(GrantRow{LocalContext{}, {*base::Glob::compile("main")}, {}, std::nullopt});
    }
    return std::make_shared<const AccessPolicy>(std::move(*policy));
}

// Declared early because the web view refers to the rig and the rig owns the web view.
// evaluate_script is defined after the rig, where its members are known.
class StressRig;

// The web view "main": checks each script it is asked to evaluate as it arrives.
class StressWebview final : public bridge::Webview {
  public:
    explicit StressWebview(StressRig& rig) : rig_(rig) {}

    std::string label() const override { return "main"; }
    std::string window_label() const override { return "main"; }
    bridge::PhysicalPosition position() const override { return {0, 0}; }
    bridge::PhysicalSize size() const override { return {1920, 1160}; }
    void evaluate_script(std::string script) override;

  private:
    StressRig& rig_;
};

// A registry with one web view and no windows. Looking up any label other than that of the web
// view gives null.
class OneWebview final : public bridge::WindowRegistry {
  public:
    explicit OneWebview(std::shared_ptr<bridge::Webview> webview) : webview_(std::move(webview)) {}

    std::vector<std::shared_ptr<bridge::Window>> windows() const override { return {}; }
    std::vector<std::shared_ptr<bridge::Webview>> webviews() const override { return {webview_}; }
    std::shared_ptr<bridge::Window> find_window(const std::string&) const override {
        return nullptr;
    }
    std::shared_ptr<bridge::Webview> find_webview(const std::string& label) const override {
        return label == webview_->label() ? webview_ : nullptr;
    }

  private:
    std::shared_ptr<bridge::Webview> webview_;
};

// The page bridge's carriers and dispatcher, wired as the application wires them, with the
// stress module and the channel module registered.
class StressRig {
  public:
    StressRig()
        : webview_(std::make_shared<StressWebview>(*this)),
          windows_(std::make_shared<OneWebview>(webview_)),
          channels_(std::make_shared<ChannelDataQueue>()),
          modules_(std::make_shared<ModuleRegistry>()) {
        EXPECT_TRUE(modules_->add(std::make_shared<StressModule>(workers_)));
        EXPECT_TRUE(modules_->add(std::make_shared<ChannelModule>(channels_)));
        // One const dispatcher serves all the threads. Its diagnostic callback ignores the text
        // and counts the calls in an atomic, since several threads may report at once.
        dispatcher_ = std::make_shared<const Dispatcher>(
            std::string(kKey), policy_with_stress_grants(), modules_, nullptr,
            std::make_shared<const OriginClassifier>(),
            [this](std::string_view) { diagnostics_.fetch_add(1); });
    }

    void send(std::uint32_t i);
    void run() {
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back([this, s] {
                // Sender s takes every fourth index: sender 1 sends 1, 5, 9 and so on. Together
                // the senders cover each index once, and because 4 and 11 have no common factor,
                // each of them goes through all the kinds.
                for (std::uint32_t i = static_cast<std::uint32_t>(s); i < kRequests;
                     i += kSenders) {
                    send(i);
                }
            });
        }
        for (std::thread& sender : senders) {
            sender.join();
        }
        // Comes after the joins: from here on only running work can post more, so an idle pool
        // means that late answers and fetches are done.
        workers_.wait_idle();
    }

    void on_script(const std::string& script);

    Ledger& ledger() { return ledger_; }
    const ChannelDataQueue& channels() const { return *channels_; }
    std::size_t diagnostics() const { return diagnostics_.load(); }

  private:
    void send_scheme(std::uint32_t index, std::string_view command, std::string_view page,
                     std::string_view key, base::HeaderMap extra = {});
    void send_message(std::uint32_t index, std::string_view command, std::string_view page,
                      std::string_view key, nlohmann::json options = nlohmann::json::object());
    void check_scheme_answer(std::uint32_t index, const base::HttpResponse& response);
    void check_script_answer(std::uint32_t id, std::string_view value);
    void fetch(std::uint32_t index, std::uint32_t data_id);

    // Members are destroyed in reverse order, so workers_ joins its threads while the ledger still
    // exists. It also stands before modules_, because the stress module keeps a reference to it.
    Ledger ledger_;
    Workers workers_{kWorkers};
    std::atomic<std::size_t> diagnostics_{0};
    std::shared_ptr<StressWebview> webview_;
    std::shared_ptr<OneWebview> windows_;
    std::shared_ptr<ChannelDataQueue> channels_;
    std::shared_ptr<ModuleRegistry> modules_;
    std::shared_ptr<const Dispatcher> dispatcher_;
};

void StressWebview::evaluate_script(std::string script) {
    rig_.on_script(script);
}

std::string stress_command(std::string_view name) {
    return "plugin:" + std::string(kStressModule) + "|" + std::string(name);
}

void StressRig::send(std::uint32_t i) {
    switch (kind_of(i)) {
        case Kind::scheme_remote_refused:
            return send_scheme(i, "plugin:window|title", kRemote, kKey);
        case Kind::scheme_local_now:
            return send_scheme(i, stress_command("now"), kLocal, kKey);
        case Kind::scheme_local_later:
            return send_scheme(i, stress_command("later"), kLocal, kKey);
        case Kind::message_local_large_json:
            return send_message(i, stress_command("large"), kLocal, kKey);
        case Kind::message_remote_refused:
            return send_message(i, stress_command("large"), kRemote, kKey);
        case Kind::scheme_wrong_key:
            return send_scheme(i, stress_command("now"), kLocal, kWrongKey);
        case Kind::message_local_large_json_later:
            return send_message(i, stress_command("large_later"), kLocal, kKey);
        case Kind::message_local_large_bytes:
            return send_message(i, stress_command("large_bytes"), kLocal, kKey);
        case Kind::message_wrong_key:
            return send_message(i, stress_command("large"), kLocal, kWrongKey);
        case Kind::message_local_blocked_large_json:
            return send_message(i, stress_command("large"), kLocal, kKey,
                                {{"customProtocolIpcBlocked", true}});
        case Kind::scheme_remote_fetch_without_id: {
            base::HeaderMap headers;
            // The header is present but holds no number, and the expected answer is the same as
            // for a missing header. It is also not the access refusal, although the page is
            // remote.
            headers.append("Sorel-Channel-Id", "abc");
            return send_scheme(i, "plugin:__SOREL_CHANNEL__|fetch", kRemote, kKey,
                               std::move(headers));
        }
        // Not reached, since a remainder is smaller than count. The case keeps the switch
        // complete.
        case Kind::count:
            break;
    }
}

void StressRig::send_scheme(std::uint32_t index, std::string_view command, std::string_view page,
                            std::string_view key, base::HeaderMap extra) {
    base::HttpRequest request;
    request.method = "POST";
    std::string path;
    for (char c : command) {
        // Only the two characters that occur in these commands are escaped: plugin:stress|now
        // becomes plugin%3Astress%7Cnow.
        path += c == ':' ? std::string("%3A") : c == '|' ? std::string("%7C") : std::string(1, c);
    }
    request.url = "http://ipc.localhost/" + path;
    for (const base::HeaderEntry& header : extra) {
        request.headers.append(header.name, header.value);
    }
    request.headers.set("Content-Type", "application/json");
    request.headers.set("Sorel-Callback", std::to_string(callback_of(index)));
    request.headers.set("Sorel-Error", std::to_string(error_of(index)));
    request.headers.set("Sorel-Invoke-Key", std::string(key));
    request.headers.set("Origin", std::string(page));
    // For a fetch the remainder leads back to the request it belongs to: 100,007 gives 7.
    const std::string body = "{\"i\":" + std::to_string(index % kRequests) + "}";
    request.body.assign(body.begin(), body.end());
    // The handler lives only until this function returns, while a late answer may arrive
    // afterwards. The callback therefore captures just the rig and the index.
    SchemeHandler handler("main", dispatcher_, windows_);
    handler.handle(std::move(request), HttpResponder([this, index](base::HttpResponse response) {
                       check_scheme_answer(index, response);
                   }));
}

void StressRig::send_message(std::uint32_t index, std::string_view command, std::string_view page,
                             std::string_view key, nlohmann::json options) {
    // Callback, error and key travel inside the message here, where the scheme carrier uses
    // headers. The page address does not: it is passed to the handler separately.
    nlohmann::json message = {{"cmd", command},
                              {"callback", callback_of(index)},
                              {"error", error_of(index)},
                              {"options", std::move(options)},
                              {"payload", {{"i", index % kRequests}}},
                              {"__SOREL_INVOKE_KEY__", key}};
    MessageHandler handler("main", dispatcher_, channels_, windows_);
    handler.handle(message.dump(), page);
}

void StressRig::check_scheme_answer(std::uint32_t index, const base::HttpResponse& response) {
    // Counted before the content is checked, so a wrong answer shows up as one failure and not
    // also as a missing answer.
    ledger_.answered(index);
    const std::string body(response.body.begin(), response.body.end());
    const auto state = response.headers.get("Sorel-Response");
    if (index >= kRequests) {  // a fetch of parked data
        const std::uint32_t i = index - kRequests;
        std::string expected;
        if (kind_of(i) == Kind::message_local_large_bytes) {
            const auto bytes = large_bytes(i);  // one copy: begin and end must share it
            // Over the scheme the bytes are expected raw, not as the array text the message
            // carrier uses.
            expected.assign(bytes.begin(), bytes.end());
        } else {
            expected = large_json(i);
        }
        ledger_.expect(state == "ok" && body == expected, index,
                       "fetch answered " + body.substr(0, 80));
        return;
    }
    switch (kind_of(index)) {
        case Kind::scheme_remote_refused:
            return ledger_.expect(state == "error" && body == refusal("plugin:window|title"), index,
                                  body);
        case Kind::scheme_local_now:
        case Kind::scheme_local_later:
            return ledger_.expect(state == "ok" && body == small_json(index), index, body);
        case Kind::scheme_remote_fetch_without_id:
            return ledger_.expect(state == "error" && body == "\"missing channel id header\"",
                                  index, body);
        // Reached by kinds that belong to the message carrier and by a wrong key that was answered
        // after all.
        default:
            return ledger_.fail("request " + std::to_string(index) + " answered over the scheme");
    }
}

// Runs on whichever thread delivers the answer, a sender or a worker, so it touches only the
// ledger and the work queue, which lock or use atomics. A script is either a direct answer or an
// order to fetch parked data, and anything else is a failure.
void StressRig::on_script(const std::string& script) {
    std::string_view rest = script;
    if (rest.starts_with(kRunCallback)) {
        rest.remove_prefix(kRunCallback.size());
        const auto id = take_number(rest);
        if (!id || !rest.starts_with(", ") || !rest.ends_with(")")) {
            return ledger_.fail("malformed answer script " + script.substr(0, 80));
        }
        // Drops the comma and space in front and the bracket at the end. With ", 1)" left, the
        // size is 4, so one character is taken from position 2: the 1.
        return check_script_answer(*id, rest.substr(2, rest.size() - 3));
    }
    // The order to fetch parked data: the data id, then the callback it is for.
    const std::string_view id_mark = "'Sorel-Channel-Id': '";
    const std::size_t id_at = script.find(id_mark);
    const std::size_t callback_at = script.find(kRunCallback);
    if (!rest.starts_with(kFetchOrder) || id_at == std::string::npos ||
        callback_at == std::string::npos) {
        return ledger_.fail("unexpected script " + script.substr(0, 80));
    }
    // Nothing has been cut from rest on this path, so positions found in script hold for it too.
    std::string_view id_text = rest.substr(id_at + id_mark.size());
    std::string_view callback_text = rest.substr(callback_at + kRunCallback.size());
    const auto data_id = take_number(id_text);
    const auto callback = take_number(callback_text);
    // The callback must be a success callback, hence even, and must belong to an original request.
    // The answer to a fetch may not be parked again. Callback 28 stands for request 14.
    if (!data_id || !callback || *callback % 2 != 0 || *callback / 2 >= kRequests) {
        return ledger_.fail("malformed fetch order " + script.substr(0, 80));
    }
    const std::uint32_t index = *callback / 2;
    // The order itself counts as the request's one answer. The data that follows is counted in the
    // fetch's own slot.
    ledger_.answered(index);
    ledger_.expect(is_parked(kind_of(index)), index, "parked although it should not be");
    // Posted while the delivering sender or worker is still busy, so run cannot find the pool idle
    // before the fetch has been counted.
    workers_.post([this, index, id = *data_id] { fetch(index, id); });
}

void StressRig::check_script_answer(std::uint32_t id, std::string_view value) {
    // Reverses callback_of and error_of: 200,015 is the error callback of request 100,007.
    const std::uint32_t index = id / 2;
    const bool error = id % 2 == 1;
    ledger_.answered(index);
    if (index >= kRequests) {  // a fetch of parked data, over the message carrier
        const std::uint32_t i = index - kRequests;
        const std::string expected = kind_of(i) == Kind::message_local_large_bytes
                                         ? bytes_array(large_bytes(i))
                                         : large_json(i);
        return ledger_.expect(!error && value == expected, index,
                              "fetch answered " + std::string(value.substr(0, 80)));
    }
    switch (kind_of(index)) {
        case Kind::message_remote_refused:
            return ledger_.expect(error && value == refusal(stress_command("large")), index,
                                  std::string(value));
        case Kind::message_local_blocked_large_json:
            return ledger_.expect(!error && value == large_json(index), index,
                                  "blocked page got " + std::string(value.substr(0, 80)));
        // A large answer that should have been parked but came directly in a script ends up here,
        // as does an answer to a wrong key.
        default:
            return ledger_.fail("request " + std::to_string(index) + " answered by script " +
                                std::string(value.substr(0, 80)));
    }
}

// The page fetches parked data, alternately over each carrier.
void StressRig::fetch(std::uint32_t index, std::uint32_t data_id) {
    const std::uint32_t fetch_index = kRequests + index;
    // Because the number of kinds is odd, requests of one kind alternate between even and odd.
    // Each parked kind is thus fetched over both carriers: request 3 by message, request 14 by
    // scheme.
    if (index % 2 == 0) {
        base::HeaderMap headers;
        headers.append("Sorel-Channel-Id", std::to_string(data_id));
        send_scheme(fetch_index, "plugin:__SOREL_CHANNEL__|fetch", kLocal, kKey,
                    std::move(headers));
    } else {
        // A message has no headers of its own, so the data id goes into the headers entry of its
        // options.
        send_message(fetch_index, "plugin:__SOREL_CHANNEL__|fetch", kLocal, kKey,
                     {{"headers", {{"Sorel-Channel-Id", std::to_string(data_id)}}}});
    }
}

TEST(BridgeStress, EveryRequestIsAnsweredExactlyOnceOrDeliberatelyDropped) {
    StressRig rig;
    rig.run();

    std::size_t wrong_keys = 0;
    std::size_t wrong_counts = 0;
    for (std::uint32_t i = 0; i < kRequests; ++i) {
        const Kind kind = kind_of(i);
        wrong_keys += is_dropped(kind) ? 1 : 0;
        const int expected = is_dropped(kind) ? 0 : 1;
        const int expected_fetches = is_parked(kind) ? 1 : 0;
        // The fetch slot is checked for every request, so a fetch nobody ordered is noticed as
        // well as one that is missing or doubled.
        if (rig.ledger().answers(i) != expected ||
            rig.ledger().answers(kRequests + i) != expected_fetches) {
            // Details are printed for the first ten only, while the count goes on for the check
            // below.
            if (++wrong_counts <= 10) {
                ADD_FAILURE() << "request " << i << " (kind " << static_cast<int>(kind)
                              << ") answered " << rig.ledger().answers(i) << " times, fetched "
                              << rig.ledger().answers(kRequests + i) << " times";
            }
        }
    }
    EXPECT_EQ(wrong_counts, 0u);
    EXPECT_EQ(rig.ledger().failure_count(), 0u);
    for (const std::string& failure : rig.ledger().failures()) {
        ADD_FAILURE() << failure;
    }
    EXPECT_EQ(rig.diagnostics(), wrong_keys) << "one diagnostic line per wrong key";
    // Each fetch must take its data out of the queue, so an entry left here was parked and not
    // collected.
    EXPECT_EQ(rig.channels().size(), 0u) << "parked data left behind";
}

}  // namespace
}  // namespace fendrel::bridge
