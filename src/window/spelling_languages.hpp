#pragma once

#include <string>
#include <string_view>
#include <vector>

// The languages text fields are spell-checked in: the user's, from the locale.
namespace fendrel::window {

// From the locale names the system gives in order of preference ("de_CH.UTF-8", "de_CH", "de",
// "C"): each language once, without encoding or modifier, the neutral "C" and "POSIX" left out.
std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names);

}  // namespace fendrel::window
