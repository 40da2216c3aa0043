#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the find bar searches for and what it tells the user of the matches.
namespace fendrel::window {

// No one reads a search longer than this; a paste of megabytes would only keep the engine busy
// on every key.
inline constexpr std::size_t kMaxFindCharacters = 256;
// Counting stops here: past it the exact number tells the user nothing more.
inline constexpr unsigned kMaxFindMatches = 1000;

// The first kMaxFindCharacters characters of the typed UTF-8 text, never cut inside a character.
std::string find_query(std::string_view typed);

// The count as the bar shows it; `matches` above kMaxFindMatches stands for "more than that".
std::string find_status(unsigned matches);

}  // namespace fendrel::window
