#pragma once

#include <string>
#include <string_view>

// Why a page could not be loaded, in words a user understands, for the page shown in its place
// where the engine has no helpful page of its own.
namespace fendrel::window {

enum class LoadFailure { offline, server_not_found, server_not_answering, certificate_refused };

struct LoadFailureWords {
    std::string_view title;
    std::string_view explanation;
};

LoadFailureWords load_failure_words(LoadFailure failure);

// The page's template with its "@TITLE@" and "@EXPLANATION@" replaced by the failure's words
// (fixed texts: nothing from the failing page or server goes in).
std::string load_failure_page(std::string_view page_template, LoadFailure failure);

}  // namespace fendrel::window
