// The JSON text of answer values: the shortcut for plain strings must write exactly what the
// general serialiser writes.
#include <gtest/gtest.h>

#include <string>

#include "bridge/invoke.hpp"

namespace fendrel::bridge {
namespace {

TEST(JsonText, StringsComeOutAsTheGeneralSerialiserWritesThem) {
    const std::string texts[] = {
        "",
        "Command plugin:window|title not allowed by ACL",
        "say \"hi\"",
        "C:\\path",
        "tab\there",
        "line\nbreak",
        std::string("nul\0byte", 8),
        "del\x7F",
        "caf\xC3\xA9",
        "broken \xC3 UTF-8",
        "</script>",
    };
    for (const std::string& text : texts) {
        const nlohmann::json value(text);
        EXPECT_EQ(dump_json(value),
                  value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            << text;
    }
    EXPECT_EQ(dump_json("plain"), "\"plain\"");
    EXPECT_EQ(dump_json(nlohmann::json{{"a", 1}}), "{\"a\":1}");
}

}  // namespace
}  // namespace fendrel::bridge
