/*
 * Checks the generated invoke key, the random source in the platform layer and the comparison of
 * keys. The generator is judged by repeated draws, since its output cannot be predicted: the form
 * of each key, and that no two are alike. The comparison is run against a table of pairs.
 */
#include "bridge/invoke_key.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/z85.hpp"
#include "platform/random.hpp"

namespace fendrel::bridge {
namespace {

TEST(InvokeKey, IsTwentyAlphabetSymbolsSafeInsideAScriptString) {
    for (int round = 0; round < 64; ++round) {
        const base::Result<std::string> key = generate_invoke_key();
        ASSERT_TRUE(key) << key.error().diagnostic();
        // Z85 turns each 4 bytes into 5 symbols, so 16 bytes give 20.
        ASSERT_EQ(key->size(), 20u);
        for (char c : *key) {
            EXPECT_NE(base::z85_alphabet.find(c), std::string_view::npos) << *key;
            // Quotes and backslash are checked apart from the alphabet, so a changed alphabet that
            // let one in would still fail here.
            EXPECT_NE(c, '"') << *key;
            EXPECT_NE(c, '\'') << *key;
            EXPECT_NE(c, '\\') << *key;
        }
        // The key is the encoding of 16 bytes, so it decodes back to exactly 16.
        const auto decoded = base::z85_decode(*key);
        ASSERT_TRUE(decoded) << *key;
        EXPECT_EQ(decoded->size(), 16u);
    }
}

TEST(InvokeKey, EachDrawIsFresh) {
    std::set<std::string> keys;
    for (int round = 0; round < 32; ++round) {
        const base::Result<std::string> key = generate_invoke_key();
        ASSERT_TRUE(key) << key.error().diagnostic();
        keys.insert(*key);
    }
    // A set drops duplicates, so a single repeated key would leave fewer than 32 entries.
    EXPECT_EQ(keys.size(), 32u);
}

TEST(Random, FillsLargeBuffersCompletely) {
    // A buffer beyond one getrandom block, where a short read would leave a zero tail.
    std::vector<std::uint8_t> buffer(1 << 20, 0);
    ASSERT_TRUE(platform::fill_random(buffer));
    const auto tail = std::vector<std::uint8_t>(buffer.end() - 64, buffer.end());
    // 64 random bytes that are all zero are practically impossible, so a zero tail means the fill
    // stopped early.
    EXPECT_NE(tail, std::vector<std::uint8_t>(64, 0));
    std::set<std::uint8_t> values(buffer.begin(), buffer.end());
    // In 1048576 random bytes each value turns up about 4096 times, so a missing one points to a
    // broken source.
    EXPECT_EQ(values.size(), 256u);
}

TEST(Random, AcceptsAnEmptyBuffer) {
    // Nothing to fill counts as success, not as an error.
    EXPECT_TRUE(platform::fill_random({}));
}

TEST(KeysEqual, TruthTable) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    // The equal pairs need only one order, while differing lengths are tried both ways round. The
    // views with a NUL give their length, because one built from the bare literal would end before
    // it.
    const Case cases[] = {
        {"abcdefghij0123456789", "abcdefghij0123456789", true},
        {"", "", true},
        {"abcdefghij0123456789", "Abcdefghij0123456789", false},  // first byte
        {"abcdefghij0123456789", "abcdefghiJ0123456789", false},  // a middle byte
        {"abcdefghij0123456789", "abcdefghij0123456788", false},  // last byte
        {"abcdefghij0123456789", "abcdefghij012345678", false},   // shorter
        {"abcdefghij012345678", "abcdefghij0123456789", false},   // longer
        {"abcdefghij0123456789", "", false},
        {"", "abcdefghij0123456789", false},
        {std::string_view("ab\0", 3), "ab", false},  // a NUL is not an end
        {"ab", std::string_view("ab\0", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_equal(c.a, c.b), c.equal)
            << '"' << std::string(c.a) << "\" vs \"" << std::string(c.b) << '"';
    }
}

}  // namespace
}  // namespace fendrel::bridge
