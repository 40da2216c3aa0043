#include "base/media_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fendrel::base {
namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

MediaType must_parse(std::string_view text) {
    std::optional<MediaType> parsed = MediaType::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(MediaType{});
}

TEST(MediaType, JsonWithCharsetKeepsItsParameter) {
    const MediaType json = must_parse("application/json; charset=utf-8");
    EXPECT_EQ(json.type, "application");
    EXPECT_EQ(json.subtype, "json");
    EXPECT_EQ(json.essence(), "application/json");
    EXPECT_EQ(json.parameters, (Parameters{{"charset", "utf-8"}}));
    EXPECT_EQ(json.parameter("charset"), "utf-8");
    EXPECT_EQ(json.serialize(), "application/json;charset=utf-8");
    // With its parameter it is not the bare type.
    EXPECT_NE(json, must_parse("application/json"));
    EXPECT_EQ(must_parse("application/json").serialize(), "application/json");
}

TEST(MediaType, EssenceIsLowerCaseAndWithoutParameters) {
    const MediaType parsed = must_parse(" \tText/HTML ;Charset=\"UTF-8\"\r\n");
    EXPECT_EQ(parsed.essence(), "text/html");
    EXPECT_EQ(parsed.parameters, (Parameters{{"charset", "UTF-8"}}));  // values keep their case
    EXPECT_EQ(must_parse("application/octet-stream").essence(), "application/octet-stream");
}

TEST(MediaType, ParametersKeepTheirOrderAndTheFirstOccurrenceWins) {
    const MediaType parsed = must_parse("multipart/form-data; z=1; a=2; Z=3; m=\"x y\"; a=4");
    EXPECT_EQ(parsed.parameters, (Parameters{{"z", "1"}, {"a", "2"}, {"m", "x y"}}));
    EXPECT_EQ(parsed.serialize(), "multipart/form-data;z=1;a=2;m=\"x y\"");
    EXPECT_EQ(parsed.parameter("Z"), std::nullopt);  // names are stored lower case
}

TEST(MediaType, QuotedValuesAreUnescapedAndRequotedWhenNeeded) {
    const struct {
        std::string_view input;
        std::string_view value;
        std::string_view serialized;
    } cases[] = {
        {"a/b;x=\"\\\"q\\\\\"", "\"q\\", "a/b;x=\"\\\"q\\\\\""},
        {"a/b;x=\"\"", "", "a/b;x=\"\""},
        {"a/b;x=\"tok\"", "tok", "a/b;x=tok"},
        {"a/b;x=\"abc", "abc", "a/b;x=abc"},  // unclosed quote runs to the end
        {"a/b;x=\"a\"junk;y=1", "a", "a/b;x=a;y=1"},
        {"a/b;x=(", "(", "a/b;x=\"(\""},
    };
    for (const auto& c : cases) {
        const MediaType parsed = must_parse(c.input);
        EXPECT_EQ(parsed.parameter("x"), c.value) << c.input;
        EXPECT_EQ(parsed.serialize(), c.serialized) << c.input;
    }
}

TEST(MediaType, RefusesWhatIsNotAMediaType) {
    for (std::string_view input : {"", " ", "text", "text/", "/html", "te xt/html", "text/ht ml",
                                   "text/html(", "\xC3\xA9/x", "x/\xC3\xA9", "text/html\xFF"}) {
        EXPECT_FALSE(MediaType::parse(input)) << input;
    }
}

TEST(MediaType, DropsParametersItCannotKeep) {
    // Value characters beyond U+00FF, names that are not tokens, empty values.
    EXPECT_EQ(must_parse("a/b;x=\xE2\x82\xAC;y=1").serialize(), "a/b;y=1");
    EXPECT_EQ(must_parse("a/b;x y=1;=2;z=;w").serialize(), "a/b");
    // A U+00E9 value is kept and written back as UTF-8.
    EXPECT_EQ(must_parse("a/b;x=\xC3\xA9").serialize(), "a/b;x=\"\xC3\xA9\"");
}

TEST(MediaType, HeaderBytesAreReadOneCodePointPerByte) {
    // 0xE9 is U+00E9 as a header byte, a valid quoted-string code point.
    const std::optional<MediaType> parsed = MediaType::parse_header_bytes("a/b;x=\xE9");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->parameter("x"), "\xC3\xA9");
    // The same byte as UTF-8 input is malformed and the value is dropped.
    EXPECT_EQ(must_parse("a/b;x=\xE9").serialize(), "a/b");
    EXPECT_FALSE(MediaType::parse_header_bytes("\xE9/b"));
}

}  // namespace
}  // namespace fendrel::base
