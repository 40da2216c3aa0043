/*
 * Fills a small page template for several load failures and compares it with the words looked up
 * for the same failure.
 */
#include "window/load_failure.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

TEST(LoadFailure, EveryPlaceholderTakesTheFailuresOwnWords) {
    for (const LoadFailure failure :
         {LoadFailure::offline, LoadFailure::server_not_found, LoadFailure::server_not_answering,
          LoadFailure::certificate_refused}) {
        const LoadFailureWords words = load_failure_words(failure);
        // The title stands in the template twice, so replacing only its first occurrence would
        // fail here.
        const std::string page = load_failure_page(
            "<title>@TITLE@</title><h1>@TITLE@</h1><p>@EXPLANATION@</p>", failure);
        EXPECT_EQ(page, "<title>" + std::string(words.title) + "</title><h1>" +
                            std::string(words.title) + "</h1><p>" + std::string(words.explanation) +
                            "</p>");
        // The words are plain text in a page: nothing in them is markup.
        EXPECT_EQ(words.explanation.find_first_of("<>&"), std::string_view::npos);
    }
}

}  // namespace
}  // namespace fendrel::window
