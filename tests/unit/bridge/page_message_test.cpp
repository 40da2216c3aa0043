// The message reader has a quick path for the shape the page scripts post and a general one for
// everything else; whichever reads a text, the result must be what the JSON text says.
#include "bridge/page_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fendrel::bridge {
namespace {

constexpr std::string_view kKey = "0123456789abcdefABCD";

std::string message(std::string_view members) {
    return std::string(R"({"cmd":"plugin:window|title","callback":1,"error":2,)") +
           std::string(members) + R"(,"__SOREL_INVOKE_KEY__":")" + std::string(kKey) + "\"}";
}

// What a reader must make of a valid message, taken from the JSON document of the text.
void expect_read_as_document(std::string_view text, const PageMessage& read) {
    const nlohmann::json document = nlohmann::json::parse(text);
    EXPECT_EQ(read.command, document.at("cmd").get<std::string>());
    EXPECT_EQ(read.callback, document.at("callback").get<std::uint32_t>());
    EXPECT_EQ(read.error, document.at("error").get<std::uint32_t>());
    EXPECT_EQ(read.payload, document.at("payload"));
    EXPECT_EQ(read.invoke_key, document.at("__SOREL_INVOKE_KEY__").get<std::string>());
    const nlohmann::json options = document.value("options", nlohmann::json::object());
    const nlohmann::json headers = options.value("headers", nlohmann::json::object());
    // In the document's (name) order, through the map as the general reader appends them.
    base::HeaderMap expected_map;
    if (headers.is_object()) {
        for (const auto& [name, value] : headers.items()) {
            expected_map.append(name, value.get<std::string>());
        }
    }
    std::vector<std::pair<std::string, std::string>> expected, got;
    for (const auto& entry : expected_map) {
        expected.emplace_back(entry.name, entry.value);
    }
    for (const auto& entry : read.headers) {
        got.emplace_back(entry.name, entry.value);
    }
    EXPECT_EQ(got, expected);
    const nlohmann::json blocked = options.value("customProtocolIpcBlocked", nlohmann::json());
    EXPECT_EQ(read.custom_protocol_ipc_blocked, blocked.is_boolean() && blocked.get<bool>());
}

TEST(PageMessageShapes, EveryValidFormReadsAsItsDocument) {
    const std::string texts[] = {
        message(R"("payload":{})"),
        message(R"("payload":{"a":[1,{"b":"}"}],"c":"x,y"})"),
        message(R"("payload":"a \"quoted\" text")"),
        message(R"("payload":null)"),
        message(R"("payload":[])"),
        message(R"("payload":-1.5e3)"),
        message(R"("payload":{ })"),
        message(R"("options":{"headers":{"b":"2","A":"1","a":"3"}},"payload":{})"),
        message(R"("options":{"headers":null,"customProtocolIpcBlocked":null},"payload":{})"),
        message(R"("options":{"customProtocolIpcBlocked":false},"payload":{})"),
        message(R"("options":{},"payload":{})"),
        // What the quick path leaves to the general reader, read all the same.
        message(R"("payload":{},"extra":true)"),
        message(R"("options":{"headers":{"x":"é"}},"payload":{})"),
        message(R"("options":{"headers":{"x":"1","x":"2"}},"payload":{})"),
        message(R"("payload":{},"options":{"other":1})"),
        R"({"c\u006dd":"a","callback":4294967295,"error":0,"payload":{},"__SOREL_INVOKE_KEY__":"k"})",
        " \t\r\n{ \"cmd\" : \"a\" , \"callback\" : 7 , \"error\" : 8 , \"payload\" : [ 1 , 2 ] , "
        "\"__SOREL_INVOKE_KEY__\" : \"k\" } \n",
        R"({"cmd":"first","cmd":"second","callback":1,"error":2,"payload":{},"__SOREL_INVOKE_KEY__":"k"})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto read = parse_page_message(text);
        ASSERT_TRUE(read) << read.error().message();
        expect_read_as_document(text, *read);
    }
}

TEST(PageMessageShapes, NearMissesOfTheShapeAreRefusedWithTheirReason) {
    const std::pair<std::string, std::string_view> cases[] = {
        {message(R"("payload":{})") + "x", "parse error"},
        {message(R"("payload":{)"), "parse error"},
        {message(R"("payload":{}})"), "parse error"},
        {message(R"("payload":[1,])"), "parse error"},
        {message(R"("payload":"unterminated)"), "parse error"},
        {R"({"cmd":"a","callback":01,"error":2,"payload":{},"__SOREL_INVOKE_KEY__":"k"})",
         "parse error"},
        {R"({"cmd":"a","callback":1.0,"error":2,"payload":{},"__SOREL_INVOKE_KEY__":"k"})",
         "callback"},
        {R"({"cmd":"a","callback":1,"error":4294967296,"payload":{},"__SOREL_INVOKE_KEY__":"k"})",
         "error"},
        {R"({"cmd":"a","callback":1,"error":-0,"payload":{},"__SOREL_INVOKE_KEY__":"k"})", "error"},
        {R"({"cmd":"a","callback":1,"error":2,"payload":{}})", "__SOREL_INVOKE_KEY__"},
        {message(R"("options":{"headers":{"a":1}},"payload":{})"), "headers"},
        {message(R"("options":{"customProtocolIpcBlocked":"true"},"payload":{})"),
         "customProtocolIpcBlocked"},
        {message(R"("options":{"customProtocolIpcBlocked":truex},"payload":{})"), "parse error"},
        // The parser alone skips a byte-order mark at its input's start and stops at a NUL
        // byte: inside the text neither is JSON.
        {message("\"payload\":\xEF\xBB\xBF{\"a\":1}"), "parse error"},
        {message(std::string("\"payload\":1\0", 12)), "NUL byte"},
        {message(R"("payload":{})") + std::string("\0junk", 5), "NUL byte"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        auto read = parse_page_message(text);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().message().find(reason), std::string::npos) << read.error().message();
        // The quick reader leaves every near miss to the general one.
        EXPECT_FALSE(read_page_message_shape(text));
    }
}

}  // namespace
}  // namespace fendrel::bridge
