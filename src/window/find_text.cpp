/*
 * Prepares the find bar's two texts: the query, cut to a length limit, and the label for a match
 * count.
 */
#include "window/find_text.hpp"

namespace fendrel::window {

std::string find_query(std::string_view typed) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // A continuation byte belongs to the character before it.
        if ((static_cast<unsigned char>(typed[i]) & 0xC0) == 0x80) {
            continue;
        }
        // Tested at the first byte of the 257th character, so the 256th keeps all its bytes: 300
        // two-byte letters are cut to 512 bytes.
        if (characters == kMaxFindCharacters) {
            return std::string(typed.substr(0, i));
        }
        ++characters;
    }
    return std::string(typed);
}

std::string find_status(unsigned matches) {
    if (matches == 0) {
        return "No matches";
    }
    if (matches == 1) {
        return "1 match";
    }
    // Exactly 1000 still shows as a plain count; 1001 is the first to read "More than 1000
    // matches".
    if (matches > kMaxFindMatches) {
        return "More than " + std::to_string(kMaxFindMatches) + " matches";
    }
    return std::to_string(matches) + " matches";
}

}  // namespace fendrel::window
