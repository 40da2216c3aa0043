#include "bridge/scheme_handler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/access_policy.hpp"
#include "bridge/channel.hpp"
#include "unit/bridge/answers.hpp"
#include "unit/bridge/fake_windows.hpp"

namespace fendrel::bridge {
namespace {

// The fixture's dispatcher is built with this key and post() sends it. The wrong key used further
// down has the same length and differs only in its last character, so a comparison that stops
// early would accept it.
constexpr std::string_view kKey = "0123456789abcdefABCD";

// Copies by range, so a NUL byte in a body does not cut the string short.
std::string text(const base::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Builds a request that passes every decoding check, so a test that changes one thing knows what
// caused the failure. The default address escapes ":" and "|" as %3A and %7C and decodes to
// "plugin:window|title". The body is left empty, which decoding accepts for JSON.
base::HttpRequest post(std::string url = "http://ipc.localhost/plugin%3Awindow%7Ctitle") {
    base::HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers.append("Content-Type", "application/json");
    request.headers.append("Sorel-Invoke-Key", std::string(kKey));
    // The fixture's policy refuses this hosted page the default command, so a request that gets
    // through decoding and the key check still ends in a refusal.
    request.headers.append("Origin", "https://app.fendrel.org");
    request.headers.append("Sorel-Callback", "11");
    request.headers.append("Sorel-Error", "12");
    return request;
}

// Used on error responses as well as good ones: without the first header a browser keeps the whole
// response from a page of another origin, and without the second the page's script cannot read
// Sorel-Response.
void expect_cors(const base::HttpResponse& response) {
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(response.headers.get("Access-Control-Expose-Headers"), "Sorel-Response");
}

// -- Decoding, one failure at a time, in the order the checks run ------------------------------

struct DecodeFailure {
    // Becomes part of the test name, so it must be unique within the suite and made of letters and
    // digits.
    std::string_view name;
    std::vector<std::pair<std::string, std::optional<std::string>>> headers;  // nullopt: remove
    std::string_view message;
};

void PrintTo(const DecodeFailure& c, std::ostream* os) {
    *os << c.name;
}

class DecodeFailures : public ::testing::TestWithParam<DecodeFailure> {};

TEST_P(DecodeFailures, AnswerTheirText) {
    base::HttpRequest request = post();
    for (const auto& [name, value] : GetParam().headers) {
        if (value) {
            request.headers.set(name, *value);
        } else {
            request.headers.erase(name);
        }
    }
    auto decoded = decode_scheme_request(std::move(request));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().message(), GetParam().message);
}

// The two bytes after "caf" are UTF-8 but lie outside ASCII, which makes a header value unreadable
// as text. The control character "\x01" is turned away with the same kind of message.
const std::string kNotAscii = "caf\xC3\xA9";

// The paired cases fix the order: content type before key, key before callback, origin before
// callback, callback before error. "json" and "/" are no content types at all, while "text/plain"
// is well formed but not implemented. 4294967296 is one more than a 32-bit unsigned number can
// hold; a minus sign, a leading space and an empty value fail with the same text. The message for
// a type with parameters is written without the space after the semicolon.
INSTANTIATE_TEST_SUITE_P(
    SchemeHandler, DecodeFailures,
    ::testing::Values(
        DecodeFailure{"BadContentType", {{"Content-Type", "json"}}, "unknown content type"},
        DecodeFailure{"ContentTypeFirst",
                      {{"Content-Type", "/"}, {"Sorel-Invoke-Key", std::nullopt}},
                      "unknown content type"},
        DecodeFailure{
            "MissingKey", {{"Sorel-Invoke-Key", std::nullopt}}, "missing Sorel-Invoke-Key header"},
        DecodeFailure{"KeyBeforeCallback",
                      {{"Sorel-Invoke-Key", std::nullopt}, {"Sorel-Callback", std::nullopt}},
                      "missing Sorel-Invoke-Key header"},
        DecodeFailure{"KeyNotText",
                      {{"Sorel-Invoke-Key", kNotAscii}},
                      "Sorel invoke key header value must be a string"},
        DecodeFailure{"MissingOrigin", {{"Origin", std::nullopt}}, "missing Origin header"},
        DecodeFailure{"OriginNotText",
                      {{"Origin", "https://" + kNotAscii}},
                      "Origin header value must be a string"},
        DecodeFailure{"OriginNotUrl", {{"Origin", "null"}}, "Origin header is not a valid URL"},
        DecodeFailure{"OriginBeforeCallback",
                      {{"Origin", std::nullopt}, {"Sorel-Callback", std::nullopt}},
                      "missing Origin header"},
        DecodeFailure{
            "MissingCallback", {{"Sorel-Callback", std::nullopt}}, "missing Sorel-Callback header"},
        DecodeFailure{"CallbackNotText",
                      {{"Sorel-Callback", "\x01"}},
                      "Sorel callback header value must be a string"},
        DecodeFailure{"CallbackTooLarge",
                      {{"Sorel-Callback", "4294967296"}},
                      "Sorel callback header value must be a numeric string"},
        DecodeFailure{"CallbackNegative",
                      {{"Sorel-Callback", "-1"}},
                      "Sorel callback header value must be a numeric string"},
        DecodeFailure{"CallbackEmpty",
                      {{"Sorel-Callback", ""}},
                      "Sorel callback header value must be a numeric string"},
        DecodeFailure{"CallbackSpaced",
                      {{"Sorel-Callback", " 7"}},
                      "Sorel callback header value must be a numeric string"},
        DecodeFailure{"CallbackBeforeError",
                      {{"Sorel-Callback", "x"}, {"Sorel-Error", std::nullopt}},
                      "Sorel callback header value must be a numeric string"},
        DecodeFailure{
            "MissingError", {{"Sorel-Error", std::nullopt}}, "missing Sorel-Error header"},
        DecodeFailure{"ErrorNotText",
                      {{"Sorel-Error", kNotAscii}},
                      "Sorel error header value must be a string"},
        DecodeFailure{"ErrorNotNumber",
                      {{"Sorel-Error", "1e3"}},
                      "Sorel error header value must be a numeric string"},
        DecodeFailure{"JsonWithParameters",
                      {{"Content-Type", "application/json; charset=utf-8"}},
                      "content type application/json;charset=utf-8 is not implemented"},
        DecodeFailure{"TextBody",
                      {{"Content-Type", "text/plain"}},
                      "content type text/plain is not implemented"}),
    [](const auto& test) { return std::string(test.param.name); });

// The headers are all valid here, so only the parser can fail. The test looks for a fragment of
// its message, since the rest of the wording belongs to the JSON library.
TEST(SchemeHandler, BadJsonBodyAnswersTheParserText) {
    base::HttpRequest request = post();
    request.body = {'{', 'x'};
    auto decoded = decode_scheme_request(std::move(request));
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().message().find("parse error"), std::string::npos)
        << decoded.error().message();
}

// -- What a decoded request holds -------------------------------------------------------------

TEST(SchemeHandler, DecodesEveryField) {
    // Neither the query nor the fragment may end up in the command name.
    base::HttpRequest request = post("http://ipc.localhost/plugin%3Aapp%7Cversion?ignored#too");
    // A leading plus sign is accepted, unlike the minus sign and the space in the failure cases.
    request.headers.set("Sorel-Callback", "+7");
    // The largest 32-bit unsigned value; one more is refused.
    request.headers.set("Sorel-Error", "4294967295");
    request.headers.append("X-Extra", "kept");
    request.body = {'{', '"', 'a', '"', ':', '1', '}'};
    auto decoded = decode_scheme_request(std::move(request));
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(decoded->command, "plugin:app|version");
    EXPECT_EQ(decoded->callback, 7u);
    EXPECT_EQ(decoded->error, 4294967295u);
    EXPECT_EQ(decoded->invoke_key, kKey);
    // The page address comes from the Origin header, not from the request's own address, and
    // parsing adds the final slash.
    EXPECT_EQ(decoded->url.href(), "https://app.fendrel.org/");
    EXPECT_EQ(std::get<nlohmann::json>(decoded->body), nlohmann::json({{"a", 1}}));
    EXPECT_EQ(decoded->headers.get("X-Extra"), "kept");
    // Decoding copies the key into its own field and still leaves it among the headers.
    EXPECT_EQ(decoded->headers.get("Sorel-Invoke-Key"), kKey);
}

TEST(SchemeHandler, CommandIsDecodedWithReplacementForBrokenUtf8) {
    // A cut sequence such as %E2%82 becomes one U+FFFD. %ED%A0%80 becomes three, because A0 may
    // not follow ED in UTF-8, so each byte is broken by itself. "%zz" is no escape and stays as
    // written. In an "http" address the URL parser turns a backslash into a slash, hence "a/b".
    const std::pair<std::string, std::string> cases[] = {
        {"http://ipc.localhost/title", "title"},
        {"http://ipc.localhost/a%20b%2Fc", "a b/c"},
        {"http://ipc.localhost/%E2%82%AC", "\xE2\x82\xAC"},
        {"http://ipc.localhost/%FFx", "\xEF\xBF\xBDx"},
        {"http://ipc.localhost/%E2%82", "\xEF\xBF\xBD"},
        {"http://ipc.localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"http://ipc.localhost/%F0%9F%98%80", "\xF0\x9F\x98\x80"},
        {"http://ipc.localhost/%zz", "%zz"},
        {"http://ipc.localhost/", ""},
        {"http://ipc.localhost", ""},
        // Addresses the URL parser must build to find the path: another scheme, dot segments,
        // bytes to encode.
        {"ipc://localhost/plugin%3Awindow%7Ctitle", "plugin:window|title"},
        {"http://ipc.localhost/x/../title?q", "title"},
        {"http://ipc.localhost/a b", "a b"},
        {"HTTP://IPC.localhost/a\\b", "a/b"},
    };
    for (const auto& [address, command] : cases) {
        auto decoded = decode_scheme_request(post(address));
        ASSERT_TRUE(decoded) << address;
        EXPECT_EQ(decoded->command, command) << address;
    }
}

TEST(SchemeHandler, EmptyJsonBodyIsAnEmptyObject) {
    // post() leaves the body empty. A JSON parser would reject empty input, so decoding has to
    // treat this case separately.
    auto decoded = decode_scheme_request(post());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::get<nlohmann::json>(decoded->body), nlohmann::json::object());
}

TEST(SchemeHandler, MissingOrUnreadableContentTypeMeansBytesAndTheBodyIsMoved) {
    for (const std::optional<std::string>& type :
         {std::optional<std::string>(), std::optional<std::string>(kNotAscii),
          std::optional<std::string>("application/octet-stream"),
          std::optional<std::string>("APPLICATION/Octet-Stream")}) {
        base::HttpRequest request = post();
        if (type) {
            request.headers.set("Content-Type", *type);
        } else {
            request.headers.erase("Content-Type");
        }
        request.body.assign(4096, 0xAB);
        const std::uint8_t* storage = request.body.data();
        auto decoded = decode_scheme_request(std::move(request));
        ASSERT_TRUE(decoded) << type.value_or("(none)");
        const auto& bytes = std::get<base::Bytes>(decoded->body);
        EXPECT_EQ(bytes.size(), 4096u);
        EXPECT_EQ(bytes.data(), storage) << "the body was copied";
    }
}

// -- Responses --------------------------------------------------------------------------------

TEST(SchemeHandler, ResponseForEachAnswerKind) {
    struct Case {
        InvokeAnswer answer;
        std::string_view sorel_response;
        std::string_view content_type;
        std::string body;
    };
    // A plain text error is sent as a JSON string, quotes included, while an error that is already
    // an object is written out as that object. Both can then be parsed in the same way as a
    // successful JSON answer.
    const Case cases[] = {
        {JsonAnswer{R"({"a":1})"}, "ok", "application/json", R"({"a":1})"},
        {BytesAnswer{{1, 2, 3}}, "ok", "application/octet-stream", "\x01\x02\x03"},
        {error_answer("Command title not allowed by ACL"), "error", "application/json",
         R"("Command title not allowed by ACL")"},
        {ErrorAnswer{{{"code", 5}}}, "error", "application/json", R"({"code":5})"},
    };
    for (const Case& c : cases) {
        const base::HttpResponse response = scheme_response(c.answer);
        // Holds for error answers too: the status only says that the command was answered, and the
        // page must read Sorel-Response to tell "ok" from "error".
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.reason, "OK");
        EXPECT_EQ(response.headers.get("Sorel-Response"), c.sorel_response);
        EXPECT_EQ(response.headers.get("Content-Type"), c.content_type);
        EXPECT_EQ(text(response.body), c.body);
        expect_cors(response);
    }
}

// Wires a dispatcher with the default policy, the channel module and one fake web view named
// "main". The default member initializers run before the constructor body, so windows and channels
// already exist when the body uses them.
struct HandlerFixture {
    HandlerFixture() {
        windows->add_window("main");
        webview = windows->add_webview("main", "main");
        auto policy = build_access_policy();
        // A constructor cannot use the stopping assertions, so a policy that failed to build is
        // only reported here, before it is dereferenced below.
        EXPECT_TRUE(policy);
        auto modules = std::make_shared<ModuleRegistry>();
        EXPECT_TRUE(modules->add(std::make_shared<ChannelModule>(channels)));
        dispatcher = std::make_shared<Dispatcher>(
            std::string(kKey), std::make_shared<const AccessPolicy>(std::move(*policy)), modules,
            nullptr, std::make_shared<OriginClassifier>(), [](std::string_view) {});
    }

    // Returns whatever was sent before the handler returned, or an empty optional if nothing was.
    // The result lives in shared storage because the responder holds on to it and may outlive this
    // call; an answer arriving later would not be seen.
    std::optional<base::HttpResponse> handle(base::HttpRequest request) {
        auto out = std::make_shared<std::optional<base::HttpResponse>>();
        SchemeHandler handler("main", dispatcher, windows);
        handler.handle(std::move(request), HttpResponder([out](base::HttpResponse response) {
                           *out = std::move(response);
                       }));
        return *out;
    }

    std::shared_ptr<testing::FakeWindowRegistry> windows =
        std::make_shared<testing::FakeWindowRegistry>();
    std::shared_ptr<testing::FakeWebview> webview;
    std::shared_ptr<ChannelDataQueue> channels = std::make_shared<ChannelDataQueue>();
    std::shared_ptr<Dispatcher> dispatcher;
};

// The request decodes and its key is right, so the refusal is a command answer: status 200 with
// "error" in Sorel-Response, not an HTTP failure.
TEST(SchemeHandler, HostedPageIsRefusedWithStatus200) {
    HandlerFixture fixture;
    auto response = fixture.handle(post());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->headers.get("Sorel-Response"), "error");
    EXPECT_EQ(response->headers.get("Content-Type"), "application/json");
    EXPECT_EQ(text(response->body), R"("Command plugin:window|title not allowed by ACL")");
    expect_cors(*response);
}

TEST(SchemeHandler, PreflightAndOtherMethods) {
    HandlerFixture fixture;
    base::HttpRequest preflight = post();
    // The request still carries the headers and key of a POST, yet the method alone decides: the
    // answer is an empty one with permissions for the browser, and no command result.
    preflight.method = "OPTIONS";
    auto options = fixture.handle(std::move(preflight));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 200);
    EXPECT_EQ(options->headers.get("Access-Control-Allow-Headers"), "*");
    EXPECT_FALSE(options->headers.contains("Sorel-Response"));
    EXPECT_TRUE(options->body.empty());
    expect_cors(*options);

    // "post" is among the refused ones because HTTP method names are case-sensitive.
    for (std::string method : {"GET", "PUT", "post", "DELETE"}) {
        base::HttpRequest request = post();
        request.method = method;
        auto response = fixture.handle(std::move(request));
        ASSERT_TRUE(response) << method;
        EXPECT_EQ(response->status, 405) << method;
        EXPECT_EQ(response->reason, "Method Not Allowed");
        EXPECT_EQ(response->headers.get("Content-Type"), "text/plain");
        EXPECT_EQ(text(response->body), "only POST and OPTIONS are allowed");
        EXPECT_FALSE(response->headers.contains("Sorel-Response"));
        expect_cors(*response);
    }
}

TEST(SchemeHandler, DecodingErrorsAnswer500AsText) {
    HandlerFixture fixture;
    base::HttpRequest request = post();
    // Decoding fails before any command runs. The 500 comes as plain text without Sorel-Response,
    // so a page can tell it from an error that a command returned.
    request.headers.erase("Sorel-Invoke-Key");
    auto response = fixture.handle(std::move(request));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
    EXPECT_EQ(response->headers.get("Content-Type"), "text/plain");
    EXPECT_EQ(text(response->body), "missing Sorel-Invoke-Key header");
    EXPECT_FALSE(response->headers.contains("Sorel-Response"));
    expect_cors(*response);
}

TEST(SchemeHandler, GoneWebviewAnswers500BeforeDecoding) {
    HandlerFixture fixture;
    // The request has two faults, a missing web view and a missing key. Getting the web view
    // message proves that the lookup comes before decoding.
    fixture.windows->remove_webview("main");
    base::HttpRequest request = post();
    request.headers.erase("Sorel-Invoke-Key");
    auto response = fixture.handle(std::move(request));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
    EXPECT_EQ(text(response->body), "failed to acquire webview reference");
    expect_cors(*response);
}

// The bodies are built with explicit lengths, 7 and 8, because a string made from a literal alone
// would end at its first NUL. The second has nothing after the NUL, so even a single trailing one
// must be refused.
TEST(SchemeHandler, JsonBodyWithANulByteIsNotJson) {
    HandlerFixture fixture;
    // The parser alone would stop at the NUL and read "{}".
    for (const std::string& body : {std::string("{}\0junk", 7), std::string("{\"a\":1}\0", 8)}) {
        base::HttpRequest request = post();
        request.body.assign(body.begin(), body.end());
        auto response = fixture.handle(std::move(request));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 500);
        EXPECT_NE(text(response->body).find("NUL byte"), std::string::npos) << text(response->body);
    }
}

TEST(SchemeHandler, BodyOverTheLimitAnswers413AsText) {
    HandlerFixture fixture;
    // Even with a wrong key: the host stopped reading, so nothing of it is a request.
    for (std::string_view key :
         {std::string_view(kKey), std::string_view("0123456789abcdefABCE")}) {
        base::HttpRequest request = post();
        request.headers.set("Sorel-Invoke-Key", std::string(key));
        // Only the flag is set and the body stays empty, so the flag alone must lead to the 413,
        // whatever the key is.
        request.body_over_limit = true;
        auto response = fixture.handle(std::move(request));
        ASSERT_TRUE(response) << key;
        EXPECT_EQ(response->status, 413);
        EXPECT_EQ(response->reason, "Content Too Large");
        EXPECT_EQ(text(response->body), "request body too large");
        EXPECT_FALSE(response->headers.contains("Sorel-Response"));
        expect_cors(*response);
    }
}

// Not even an error goes back: the responder is never called, and handle() returns an empty
// optional. The oversized body above differs, as it is answered even with this key.
TEST(SchemeHandler, WrongKeyGetsNoResponse) {
    HandlerFixture fixture;
    base::HttpRequest request = post();
    request.headers.set("Sorel-Invoke-Key", "0123456789abcdefABCE");
    EXPECT_FALSE(fixture.handle(std::move(request)));
}

}  // namespace
}  // namespace fendrel::bridge
