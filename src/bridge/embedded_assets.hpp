#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/http.hpp"

namespace fendrel::bridge {

// Page files compiled into the program.
struct EmbeddedAssets {
    struct Asset {
        base::Bytes content;
        std::string media_type;
    };

    // Keys are paths without a leading "/".
    std::map<std::string, Asset, std::less<>> files;
    // Content security policy hashes of the compiled-in scripts and styles.
    std::vector<std::string> script_hashes;
    std::vector<std::string> style_hashes;

    // Adds or replaces a file; a leading "/" of `path` is dropped.
    void add(std::string_view path, Asset asset);
    // The file at `path` ("/a.js" and "a.js" name the same file), or nullptr.
    const Asset* find(std::string_view path) const;
};

}  // namespace fendrel::bridge
