/*
 * Checks that locale names become spelling languages by cutting the encoding and modifier,
 * skipping C and POSIX, and keeping the first of equal results: "de_CH.UTF-8" and "de_CH" give one
 * "de_CH".
 */
#include "window/spelling_languages.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

TEST(SpellingLanguages, TheUsersLanguagesInOrderOnce) {
    using Names = std::vector<std::string_view>;
    using Languages = std::vector<std::string>;
    EXPECT_EQ(spelling_languages(
                  Names{"de_CH.UTF-8", "de_CH", "de.UTF-8", "de", "en_GB@euro", "en_GB", "C"}),
              (Languages{"de_CH", "de", "en_GB"}));
    EXPECT_EQ(spelling_languages(Names{"C.UTF-8", "C", "POSIX"}), Languages{});
    EXPECT_EQ(spelling_languages(Names{}), Languages{});
}

}  // namespace
}  // namespace fendrel::window
