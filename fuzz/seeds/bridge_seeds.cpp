/*
 * Builds starting inputs for the two fuzz targets that read bridge traffic: whole HTTP requests
 * for one, a page URL with its posted message for the other. Each writer begins with a complete,
 * well-formed case and varies a header, a member or the body, so most seeds differ from a good one
 * in a single respect. The cases are collected first, then framed and handed one by one to the
 * caller's sink. A seed is a view of a temporary, so the sink must write or copy it before
 * returning.
 */
#include "seeds/bridge_seeds.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/http.hpp"
#include "support/bridge_harness.hpp"
#include "support/framing.hpp"

namespace fendrel::fuzz {
namespace {

using nlohmann::json;

// Bare origins without a path: post sends them in Origin as they stand, while write_page_messages
// appends a path to make a page URL.
constexpr std::string_view kHosted = "https://app.fendrel.org";
constexpr std::string_view kLocal = "http://sorel.localhost";
// Holds both characters that command_url escapes, so in a request URL it reads
// "plugin%3A__SOREL_CHANNEL__%7Cfetch".
constexpr std::string_view kFetch = "plugin:__SOREL_CHANNEL__|fetch";

// Names a command of the harness's echo module: echo("json") gives "plugin:", the module's name
// and "|json".
std::string echo(std::string_view command) {
    return "plugin:" + std::string(kEchoModule) + "|" + std::string(command);
}

// The request URL of a command, as the page's transport builds it.
std::string command_url(std::string_view command) {
    std::string url = "http://ipc.localhost/";
    for (char c : command) {
        // Only the two separators of a plugin command are escaped, which is enough for the names
        // used here. A command with a space, a slash or a percent sign would need further cases.
        if (c == ':') {
            url += "%3A";
        } else if (c == '|') {
            url += "%7C";
        } else {
            url += c;
        }
    }
    return url;
}

// A complete request that the variations start from. The callback ids differ, 11 and 12, so that a
// mix-up of the two would show.
base::HttpRequest post(std::string_view command, std::string_view origin,
                       std::string_view body = {}) {
    base::HttpRequest request;
    request.method = "POST";
    request.url = command_url(command);
    request.headers.append("Content-Type", "application/json");
    request.headers.append("Sorel-Invoke-Key", std::string(kInvokeKey));
    request.headers.append("Origin", std::string(origin));
    request.headers.append("Sorel-Callback", "11");
    request.headers.append("Sorel-Error", "12");
    // A body given as a string literal ends at its first zero byte, because the view measures it
    // that way. A seed with a zero byte inside needs a view with an explicit length.
    request.body.assign(body.begin(), body.end());
    return request;
}

// A change of one header: a new value, or removal (nullopt).
using HeaderChange = std::pair<std::string, std::optional<std::string>>;

// Takes the request by value, so every case edits its own copy. The changes apply in order, and
// nullopt is kept apart from an empty string: the first removes the header, the second would leave
// it there with no value.
base::HttpRequest changed(base::HttpRequest request, const std::vector<HeaderChange>& changes) {
    for (const auto& [name, value] : changes) {
        if (value) {
            request.headers.set(name, *value);
        } else {
            request.headers.erase(name);
        }
    }
    return request;
}

// Too large for a script: the message carrier parks such answers. One long string, as that is
// quick to parse, so the fuzzer spends its time on the carriers rather than on the JSON reader.
std::string large_json() {
    // Comes to 9010 characters: 9002 for the quoted string and 8 for the brackets, the commas, the
    // 1 and "y".
    return json::array({std::string(9000, 'x'), 1, "y"}).dump();
}

}  // namespace

void write_scheme_requests(const SeedSink& add) {
    const std::string window_title = "plugin:window|title";
    // The value "$CHANNEL" must match kParkedIdToken in the request fuzzer, which replaces it with
    // a real id; otherwise these fetches would ask for nothing that exists. The callback values
    // sit on both sides of the 32-bit limit: 4294967295 is the largest that fits, 4294967296 the
    // first that does not.
    std::vector<base::HttpRequest> requests{
        post(window_title, kHosted),
        post("title", kHosted),
        post(window_title, kLocal),
        post("plugin:app|version", kLocal),
        post("plugin:path|sep", kLocal, "{}"),
        post("plugin:tray|new", kLocal),
        post("plugin:window", kLocal),
        post(echo("json"), kLocal, R"({"a":[1,2.5,"x",null,true]})"),
        post(echo("bytes"), kLocal, R"("text")"),
        post(echo("error"), kLocal, R"({"code":5})"),
        post(echo("json"), "http://sorel.localhost:8080/index.html", "[[],{}]"),
        post(echo("json"), kHosted, "[1]"),
        post("plugin:window|title", "file:///C:/pages/index.html"),
        changed(post(kFetch, kHosted), {{"Sorel-Channel-Id", "$CHANNEL"}}),
        changed(post(kFetch, kLocal), {{"Sorel-Channel-Id", "$CHANNEL"}}),
        changed(post(kFetch, kLocal), {{"Sorel-Channel-Id", "abc"}}),
        changed(post(kFetch, kLocal), {{"Sorel-Channel-Id", "+7"}}),
        changed(post(echo("bytes"), kLocal, "\x01\x02\xFF"),
                {{"Content-Type", "application/octet-stream"}}),
        changed(post(echo("bytes"), kLocal, "raw"), {{"Content-Type", std::nullopt}}),
        changed(post(window_title, kHosted), {{"Sorel-Invoke-Key", "0123456789abcdefABCE"}}),
        changed(post(window_title, kHosted), {{"Content-Type", "json"}}),
        changed(post(window_title, kHosted), {{"Content-Type", "application/json; charset=utf-8"}}),
        changed(post(window_title, kHosted), {{"Content-Type", "text/plain"}}),
        changed(post(window_title, kHosted), {{"Content-Type", "caf\xC3\xA9"}}),
        changed(post(window_title, kHosted),
                {{"Sorel-Invoke-Key", std::nullopt}, {"Sorel-Callback", std::nullopt}}),
        changed(post(window_title, kHosted), {{"Sorel-Invoke-Key", "caf\xC3\xA9"}}),
        changed(post(window_title, kHosted), {{"Origin", std::nullopt}}),
        changed(post(window_title, kHosted), {{"Origin", "null"}}),
        changed(post(window_title, kHosted), {{"Origin", "https://caf\xC3\xA9"}}),
        changed(post(window_title, kHosted),
                {{"Sorel-Callback", "+7"}, {"Sorel-Error", "4294967295"}}),
        changed(post(window_title, kHosted), {{"Sorel-Callback", "4294967296"}}),
        changed(post(window_title, kHosted), {{"Sorel-Callback", "-1"}}),
        changed(post(window_title, kHosted), {{"Sorel-Error", "1e3"}}),
        changed(post(window_title, kHosted), {{"Sorel-Error", std::nullopt}}),
        changed(post(window_title, kHosted), {{"X-Extra", "kept"}}),
    };
    base::HttpRequest bad_json = post(window_title, kHosted, "{x");
    requests.push_back(bad_json);
    base::HttpRequest broken_command = post(window_title, kHosted);
    // Several kinds of damage in one path: FF never occurs in UTF-8, E2 82 is a three-byte
    // character cut short, and "%zz" is no hex escape. The slash, query and fragment test where
    // the command name ends.
    broken_command.url = "http://ipc.localhost/%FFx%E2%82/%zz?query#fragment";
    requests.push_back(broken_command);
    // Methods are compared with their case, so "post" in small letters belongs with GET and PUT:
    // the fuzzer expects status 405 for it.
    for (std::string method : {"OPTIONS", "GET", "PUT", "post"}) {
        base::HttpRequest other = post(window_title, kHosted);
        other.method = method;
        requests.push_back(other);
    }
    for (const base::HttpRequest& request : requests) {
        add(join_http_request(request));
    }
}

void write_page_messages(const SeedSink& add) {
    // A null options argument means that the member is left out, whereas a null payload is written
    // as null. The distinction matters for the fetch cases, which send a payload member holding
    // null.
    auto message = [](std::string_view command, json payload, json options = nullptr) {
        json text = {{"cmd", command}, {"callback", 11}, {"error", 12}};
        if (!options.is_null()) {
            text["options"] = std::move(options);
        }
        text["payload"] = std::move(payload);
        text["__SOREL_INVOKE_KEY__"] = kInvokeKey;
        return text;
    };
    const std::string local = std::string(kLocal) + "/index.html";
    const std::string hosted = std::string(kHosted) + "/login";
    // Parsed back into a value so that the payload is the array itself. Passing the text would
    // make it one long JSON string.
    const json big = json::parse(large_json());
    // The large payload goes to both the json and the bytes echo, each with and without this
    // option, so the pairs differ in nothing else.
    const json blocked = {{"customProtocolIpcBlocked", true}};
    std::vector<std::pair<std::string, json>> cases{
        {hosted, message("plugin:window|title", json::object())},
        {hosted, message("title", json::object())},
        {hosted, message(kFetch, nullptr, {{"headers", {{"Sorel-Channel-Id", "1"}}}})},
        {local, message(kFetch, nullptr, {{"headers", {{"Sorel-Channel-Id", "abc"}}}})},
        {local, message("plugin:window|title", json::object())},
        {local, message("plugin:app|version", json::object())},
        {local, message(echo("json"), big)},
        {local, message(echo("json"), big, blocked)},
        {local, message(echo("json"), "a short string")},
        {local, message(echo("json"), json{{"a", 1}})},
        {local, message(echo("bytes"), big)},
        {local, message(echo("bytes"), big, blocked)},
        {local, message(echo("bytes"), json::array({1, 2, 3}))},
        {local, message(echo("error"), json{{"code", 5}})},
        {local, message(echo("json"), big, {{"headers", {{"X-Extra", "kept"}}}})},
    };
    json wrong_key = message("plugin:window|title", json::object());
    wrong_key["__SOREL_INVOKE_KEY__"] = "0123456789abcdefABCE";
    cases.emplace_back(hosted, wrong_key);
    // Leaves out one required-looking member at a time and keeps the other four, so a rejection
    // can only come from the one that is gone.
    for (const char* missing : {"cmd", "callback", "error", "payload", "__SOREL_INVOKE_KEY__"}) {
        json incomplete = message("plugin:window|title", json::object());
        incomplete.erase(missing);
        cases.emplace_back(hosted, incomplete);
    }
    json negative = message("title", json::object());
    negative["callback"] = -1;
    cases.emplace_back(hosted, negative);
    // The header value is the number 1 where the other cases have strings.
    json bad_options = message("title", json::object(), {{"headers", {{"a", 1}}}});
    cases.emplace_back(hosted, bad_options);

    for (const auto& [page, text] : cases) {
        add(join_posted_message(page, text.dump()));
    }
    // These two bypass the list: the first text is not JSON and so cannot be held as a json value,
    // and the second pairs a good message with a page address that does not parse.
    add(join_posted_message(hosted, "{not json"));
    add(join_posted_message("not a url", message("title", json::object()).dump()));
}

}  // namespace fendrel::fuzz
