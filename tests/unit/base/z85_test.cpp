#include "base/z85.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fendrel::base {
namespace {

using ByteVector = std::vector<std::uint8_t>;

struct Vector {
    ByteVector bytes;
    std::string text;
};

// The first is the reference vector of the Z85 definition; the others pin the ends of the
// alphabet and the big-endian reading of each group.
const Vector known_vectors[] = {
    {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
    {{}, ""},
    {{0x00, 0x00, 0x00, 0x00}, "00000"},
    {{0x00, 0x00, 0x00, 0x01}, "00001"},
    {{0x00, 0x00, 0x00, 0x55}, "00010"},
    {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
};

TEST(Z85, EncodesKnownVectors) {
    for (const Vector& vector : known_vectors) {
        EXPECT_EQ(z85_encode(vector.bytes), vector.text) << vector.text;
    }
}

TEST(Z85, DecodesKnownVectors) {
    for (const Vector& vector : known_vectors) {
        EXPECT_EQ(z85_decode(vector.text), vector.bytes) << vector.text;
    }
}

TEST(Z85, RoundTripsEveryByteValueInEveryPosition) {
    ByteVector bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(255 - value));
        bytes.push_back(static_cast<std::uint8_t>(value * 7));
    }
    bytes.resize(bytes.size() / 4 * 4);
    const std::optional<std::string> text = z85_encode(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), bytes.size() / 4 * 5);
    EXPECT_EQ(z85_decode(*text), bytes);
}

TEST(Z85, RefusesBytesNotAMultipleOfFour) {
    for (std::size_t size : {1u, 2u, 3u, 5u, 7u, 17u}) {
        EXPECT_FALSE(z85_encode(ByteVector(size, 0x41))) << size;
    }
}

TEST(Z85, RefusesMalformedText) {
    const char* const cases[] = {
        "Hello",      // fine on its own: checked below as the control
        "Hell",       // not a multiple of five
        "HelloWorl",  // not a multiple of five
        "Hell\"",     // quotation mark is outside the alphabet
        "Hell'",      // apostrophe
        "Hell\\",     // backslash
        "Hell ",      // space
        "Hell,",      // comma
        "Hell~",      // tilde
        "%nSc1",      // 2^32: one past the largest group
        "#####",      // 85^5 - 1
    };
    EXPECT_TRUE(z85_decode(cases[0]));
    for (std::size_t i = 1; i < std::size(cases); ++i) {
        EXPECT_FALSE(z85_decode(cases[i])) << cases[i];
    }
    EXPECT_FALSE(z85_decode(std::string("Hell\0", 5)));
    EXPECT_FALSE(z85_decode(std::string("Hell\xC3", 5)));
}

TEST(Z85, AlphabetHasEightyFiveDistinctSymbols) {
    ASSERT_EQ(z85_alphabet.size(), 85u);
    for (std::size_t i = 0; i < z85_alphabet.size(); ++i) {
        EXPECT_EQ(z85_alphabet.find(z85_alphabet[i]), i) << z85_alphabet[i];
    }
}

}  // namespace
}  // namespace fendrel::base
