// The command name of a request-scheme address: percent-decoded, then read as UTF-8.
#include "bridge/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fendrel::bridge {
namespace {

TEST(PercentDecodeLossy, DecodesAndRepairsTheBytes) {
    const struct {
        std::string_view text;
        std::string_view decoded;
    } cases[] = {
        {"plugin%3Awindow%7Ctitle", "plugin:window|title"},
        {"plain", "plain"},
        {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},  // escaped UTF-8 stays as it is
        {"caf\xC3\xA9", "caf\xC3\xA9"},          // so does unescaped UTF-8
        {"%C3", "\xEF\xBF\xBD"},                 // a cut sequence is one U+FFFD
        {"a%FFb",
         "a\xEF\xBF\xBD"
         "b"},  // a byte that never starts one
        {"%E2%82%41",
         "\xEF\xBF\xBD"
         "A"},                 // the byte that broke it is read again
        {"%zz%4%", "%zz%4%"},  // not an escape: kept
        {"100%25", "100%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_decode_lossy(c.text), c.decoded) << c.text;
    }
}

}  // namespace
}  // namespace fendrel::bridge
