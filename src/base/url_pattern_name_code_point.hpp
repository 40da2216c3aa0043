#pragma once

// Which code points may appear in a group name ("is a valid name code point",
// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point): ECMAScript's identifier start
// and identifier part.

#include <optional>

namespace fendrel::base::url_pattern_detail {

// Identifier start when `first`, else identifier part. nullopt for a code point this build's
// Unicode data (14.0) does not know (unassigned there, or reclassified since), which callers
// refuse rather than guess.
std::optional<bool> is_valid_name_code_point(char32_t code_point, bool first);

}  // namespace fendrel::base::url_pattern_detail
