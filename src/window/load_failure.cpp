/*
 * Each kind of load failure is mapped to a fixed title and explanation, which are then written
 * into a copy of a page template.
 */
#include "window/load_failure.hpp"

namespace fendrel::window {

namespace {

// The search resumes after the inserted words, so they are never scanned again. In "@TITLE@ -
// @TITLE@" with the 16 characters of "Server not found", the first match is at 0, the search goes
// on from 16 and finds the second at 19. The placeholder must not be empty, as that would match
// everywhere.
void replace_all(std::string& text, std::string_view placeholder, std::string_view words) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + words.size())) {
        text.replace(at, placeholder.size(), words);
    }
}

}  // namespace

// The views returned point at string literals, so they stay valid for the whole run.
LoadFailureWords load_failure_words(LoadFailure failure) {
    switch (failure) {
        // The promise to load by itself rests on WebviewLoads, which reloads when the network
        // returns.
        case LoadFailure::offline:
            return {"You are offline",
                    "This computer is not connected to a network. The page loads by itself "
                    "once it is connected again."};
        case LoadFailure::server_not_found:
            return {"Server not found",
                    "The server's name could not be found. Check the network connection; if it "
                    "works, the server may be down or its name may have changed."};
        case LoadFailure::server_not_answering:
            return {"The server is not answering",
                    "The server could not be reached or did not answer in time. It may be busy "
                    "or down; try again in a moment."};
        case LoadFailure::certificate_refused:
            return {"This connection is not secure",
                    "The server's certificate could not be trusted, so the page was not loaded "
                    "to keep your records safe. This is not something you can fix here: tell "
                    "whoever runs the server."};
    }
    // Reached only by a value outside the cases above; the empty explanation simply removes its
    // placeholder.
    return {"The page could not be loaded", ""};
}

std::string load_failure_page(std::string_view page_template, LoadFailure failure) {
    const LoadFailureWords words = load_failure_words(failure);
    std::string page(page_template);
    // Words go in unescaped, so they must suit the template's markup.
    replace_all(page, "@TITLE@", words.title);
    replace_all(page, "@EXPLANATION@", words.explanation);
    return page;
}

}  // namespace fendrel::window
