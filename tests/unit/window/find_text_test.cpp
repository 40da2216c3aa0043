#include "window/find_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fendrel::window {
namespace {

TEST(FindText, TheCountInPlainWords) {
    struct Case {
        unsigned matches;
        std::string text;
    };
    for (const auto& [matches, text] : std::vector<Case>{
             {0, "No matches"},
             {1, "1 match"},
             {2, "2 matches"},
             {3, "3 matches"},
             {kMaxFindMatches, "1000 matches"},
             {kMaxFindMatches + 1, "More than 1000 matches"},
             // What the engine reports once it stops counting.
             {4294967295U, "More than 1000 matches"},
         }) {
        EXPECT_EQ(find_status(matches), text) << matches;
    }
}

TEST(FindText, ALongSearchIsCutAtACharacterBoundary) {
    const std::string ascii(kMaxFindCharacters, 'a');
    // Two bytes a character: the limit counts characters, not bytes.
    std::string accented;
    for (std::size_t i = 0; i < kMaxFindCharacters; ++i) {
        accented += "\u00e9";
    }
    struct Case {
        std::string typed;
        std::string searched;
    };
    for (const auto& [typed, searched] : std::vector<Case>{
             {"", ""},
             {"parish", "parish"},
             {ascii, ascii},
             {ascii + "b", ascii},
             {accented, accented},
             {accented + "\u00e9\u00e9", accented},
             // A paste of megabytes.
             {std::string(8 * 1024 * 1024, 'x'), std::string(kMaxFindCharacters, 'x')},
             // A four-byte character across the limit is left out whole.
             {std::string(kMaxFindCharacters - 1, 'a') + "\U0001F600\U0001F600",
              std::string(kMaxFindCharacters - 1, 'a') + "\U0001F600"},
         }) {
        EXPECT_EQ(find_query(typed), searched) << typed.substr(0, 40);
    }
}

}  // namespace
}  // namespace fendrel::window
