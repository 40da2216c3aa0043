/*
 * Pins down the HTTP building blocks: the ordered header map, the name comparison that ignores
 * ASCII case, the response defaults, the reason phrases and the check on header values. The map
 * tests share a fixture whose five entries include one name twice in different case, and compare
 * the map's whole content through listing. The comparison is tested twice, by chosen pairs and
 * then by every pair of bytes, because it works on eight bytes at a time and a slip could hide in
 * one position.
 */
#include "base/http.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fendrel::base {
namespace {

// Flattens the map to one line per entry in iteration order, so a single comparison covers order,
// spelling and values.
std::vector<std::string> listing(const HeaderMap& headers) {
    std::vector<std::string> lines;
    for (const HeaderEntry& entry : headers) {
        lines.push_back(entry.name + ": " + entry.value);
    }
    return lines;
}

class HeaderMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headers.append("Content-Type", "application/json");
        headers.append("Sorel-Callback", "7");
        headers.append("accept", "text/html");
        // The same name as the entry before, in other case: both values stay, as two entries.
        headers.append("ACCEPT", "text/plain");
        headers.append("Origin", "http://sorel.localhost");
    }
    HeaderMap headers;
};

TEST_F(HeaderMapTest, GetIgnoresAsciiCaseAndReturnsTheFirstValue) {
    EXPECT_EQ(headers.get("content-type"), "application/json");
    EXPECT_EQ(headers.get("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(headers.get("sOrEl-cAlLbAcK"), "7");
    EXPECT_EQ(headers.get("Accept"), "text/html");
    // One character short and one too many: a name matches only at its full length.
    EXPECT_EQ(headers.get("Content-Typ"), std::nullopt);
    EXPECT_EQ(headers.get("Content-Types"), std::nullopt);
    EXPECT_EQ(headers.get(""), std::nullopt);
    EXPECT_TRUE(headers.contains("ORIGIN"));
    EXPECT_FALSE(headers.contains("Sorel-Error"));
}

TEST_F(HeaderMapTest, CaseFoldingIsAsciiOnly) {
    // KELVIN SIGN (U+212A) is not an ASCII letter, so it must not fold to "k".
    headers.append("\xE2\x84\xAA-Name", "kelvin");
    // Full Unicode lower-casing would turn the sign into "k" and find the entry. The next lookup
    // shows that the ASCII letters after it still fold.
    EXPECT_EQ(headers.get("k-name"), std::nullopt);
    EXPECT_EQ(headers.get("\xE2\x84\xAA-NAME"), "kelvin");
}

// Simply setting bit 0x20 in both bytes would make "@" (0x40) equal to "`" (0x60), so the
// comparison must also know that the byte is a letter. The row of \xC1 and \xDA holds "A" and "Z"
// with the top bit set, which a word-wide letter test must not take for letters.
TEST(EqualsIgnoringAsciiCase, OnlyLettersFoldAndOnlyToTheirOtherCase) {
    const struct {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"Sorel-Invoke-Key", "sorel-invoke-KEY", true},
        {"", "", true},
        {"AZaz", "azAZ", true},
        {"a", "ab", false},
        // Pairs one bit 0x20 apart that are not a letter's two cases.
        {"@", "`", false},
        {"[", "{", false},
        {"]", "}", false},
        {"^", "~", false},
        {"\x0D", "-", false},
        {"\xC9", "\xE9", false},  // Latin-1 E acute: not ASCII
        // The same inside the first eight bytes, which are compared as one word.
        {"Access-Control-Allow", "aCCESS-cONTROL-aLLOW", true},
        {"ABCXYZ@[tail", "abcxyz@[TAIL", true},
        {"Access-@ontrol", "Access-`ontrol", false},
        {"Sorel-[nvoke", "Sorel-{nvoke", false},
        {"Sorel-\xC9nvoke", "Sorel-\xE9nvoke", false},
        {"\xC1\xDA\xC1\xDA\xC1\xDA\xC1\xDA", "\xE1\xFA\xE1\xFA\xE1\xFA\xE1\xFA", false},
        {"Sorel-Invoke-Key", "Sorel-Invoke-Kez", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fendrel::base::equals_ignoring_ascii_case(c.a, c.b), c.equal)
            << c.a << " / " << c.b;
    }
}

// Every pair of bytes, in the part compared eight bytes at a time and in the tail, against the
// rule itself: equal bytes, or the two cases of one ASCII letter.
TEST(EqualsIgnoringAsciiCase, AgreesWithTheRuleForEveryPairOfBytes) {
    // Works on ints from 0 to 255, so bytes above 0x7F stay positive and are left as they are.
    const auto fold = [](int c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; };
    // Short texts go byte by byte; longer ones by words, the last word overlapping the one before.
    const struct {
        std::string_view text;
        std::size_t at;
    } places[] = {{"x-y-z", 3}, {"x-y-z-w-tail", 3}, {"x-y-z-w-tail", 10}, {"x-y-z-w-", 7}};
    // Five bytes are too few for a word. In the twelve-byte text, position 3 lies only in the
    // first word and position 10 only in the last, which covers bytes 4 to 11. The eight-byte text
    // is exactly one word, tried at its end.
    for (const auto& [text, at] : places) {
        std::string a(text), b(text);
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; ++y) {
                a[at] = static_cast<char>(x);
                b[at] = static_cast<char>(y);
                // Stops at the first wrong pair; there are 65,536 for each place.
                ASSERT_EQ(fendrel::base::equals_ignoring_ascii_case(a, b), fold(x) == fold(y))
                    << "bytes " << x << " and " << y << " at " << at << " of " << text;
            }
        }
    }
}

TEST_F(HeaderMapTest, KeepsInsertionOrderAndTheFirstSpelling) {
    EXPECT_EQ(headers.size(), 5u);
    // The entry appended as "ACCEPT" is listed as "accept", the spelling that came first.
    EXPECT_EQ(listing(headers), (std::vector<std::string>{
                                    "Content-Type: application/json",
                                    "Sorel-Callback: 7",
                                    "accept: text/html",
                                    "accept: text/plain",
                                    "Origin: http://sorel.localhost",
                                }));
    EXPECT_EQ(headers.get_all("Accept"),
              (std::vector<std::string_view>{"text/html", "text/plain"}));
    EXPECT_TRUE(headers.get_all("Sorel-Error").empty());
}

TEST_F(HeaderMapTest, SetReplacesEveryValueInThePlaceOfTheFirst) {
    // Two entries become one, in the third place, and the name keeps its stored spelling, not the
    // one passed here.
    headers.set("Accept", "*/*");
    EXPECT_EQ(listing(headers), (std::vector<std::string>{
                                    "Content-Type: application/json",
                                    "Sorel-Callback: 7",
                                    "accept: */*",
                                    "Origin: http://sorel.localhost",
                                }));
    // A name not yet in the map goes to the end.
    headers.set("Sorel-Response", "ok");
    EXPECT_EQ(listing(headers).back(), "Sorel-Response: ok");
    EXPECT_EQ(headers.get_all("sorel-response").size(), 1u);
}

TEST_F(HeaderMapTest, EraseRemovesEveryValueOfTheName) {
    // The result is the number of entries removed, so erasing the name again gives 0 and is no
    // error.
    EXPECT_EQ(headers.erase("ACCEPT"), 2u);
    EXPECT_EQ(headers.erase("accept"), 0u);
    EXPECT_EQ(headers.erase("Content-Type"), 1u);
    EXPECT_EQ(listing(headers),
              (std::vector<std::string>{"Sorel-Callback: 7", "Origin: http://sorel.localhost"}));
    headers.erase("sorel-callback");
    headers.erase("origin");
    EXPECT_TRUE(headers.empty());
}

TEST(HttpTypes, ResponseDefaultsToOk) {
    const HttpResponse response;
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.headers.empty());
    EXPECT_TRUE(response.body.empty());
}

TEST(ReasonPhrase, StandardPhrases) {
    // A status without a known phrase gives an empty string, even when it lies in a valid class,
    // as 299 does.
    const std::pair<std::uint16_t, std::string_view> cases[] = {
        {200, "OK"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {503, "Service Unavailable"},
        {0, ""},
        {299, ""},
        {999, ""},
    };
    for (const auto& [status, phrase] : cases) {
        EXPECT_EQ(reason_phrase(status), phrase) << status;
    }
}

// Despite the name, spaces and tabs pass, and so does an empty value; other control characters,
// DEL and bytes from 0x80 up do not. The NUL row gives its length, 4, because a view made from the
// bare literal would end before the NUL and test only "nul".
TEST(IsVisibleAscii, Table) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", true},
        {"application/json", true},
        {" leading and trailing space ", true},
        {"tab\there", true},
        {"~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./", true},
        {"line\nfeed", false},
        {"carriage\rreturn", false},
        {std::string_view("nul\0", 4), false},
        {"\x1F", false},
        {"\x7F", false},  // DEL
        {"caf\xC3\xA9", false},
        {"\x80", false},
        {"\xFF", false},
    };
    for (const auto& [value, visible] : cases) {
        EXPECT_EQ(is_visible_ascii(value), visible) << '"' << std::string(value) << '"';
    }
}

}  // namespace
}  // namespace fendrel::base
