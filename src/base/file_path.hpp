#pragma once

#include <compare>
#include <string>

// A file system path as portable code keeps it. The standard path type would pull the C++
// library's whole locale machinery into the statically linked Windows program for its text
// conversions, so paths travel as text and each platform converts them at its edge.
namespace fendrel::base {

struct FilePath {
    // UTF-8 on Windows (converted to and from the system's wide strings by the Windows code);
    // on Linux, the path's bytes as the system gives them.
    std::string text;

    friend auto operator<=>(const FilePath&, const FilePath&) = default;
};

}  // namespace fendrel::base
