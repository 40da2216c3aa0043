/*
 * Cuts each locale name at its first dot or at sign and keeps first occurrences in their order.
 */
#include "window/spelling_languages.hpp"

#include <algorithm>

namespace fendrel::window {

std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names) {
    std::vector<std::string> languages;
    for (std::string_view name : locale_names) {
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX") {
            continue;
        }
        // Compared after the cut: "de_CH.UTF-8" and "de_CH" give one entry, "de" another.
        if (std::ranges::find(languages, name) == languages.end()) {
            languages.emplace_back(name);
        }
    }
    return languages;
}

}  // namespace fendrel::window
