/*
 * Gives access to two constant tables of path functions, one with Windows rules and one with POSIX
 * rules, so a caller switches systems by holding a different reference.
 */
#include "bridge/modules/path_rules.hpp"

#include "bridge/modules/posix_path.hpp"
#include "bridge/modules/windows_path.hpp"

namespace fendrel::bridge {

const PathRules& windows_path_rules() {
    // The initializers are positional and must keep the field order of PathRules; swapping two
    // functions of the same signature, such as normalize and dirname, would still compile.
    static constexpr PathRules rules{
        windows_path::kSeparator, windows_path::kDelimiter, &windows_path::is_absolute,
        &windows_path::normalize, &windows_path::join,      &windows_path::resolve,
        &windows_path::dirname,   &windows_path::basename,  &windows_path::extname,
    };
    return rules;
}

const PathRules& posix_path_rules() {
    static constexpr PathRules rules{
        posix_path::kSeparator, posix_path::kDelimiter, &posix_path::is_absolute,
        &posix_path::normalize, &posix_path::join,      &posix_path::resolve,
        &posix_path::dirname,   &posix_path::basename,  &posix_path::extname,
    };
    return rules;
}

}  // namespace fendrel::bridge
