/*
 * Keeps page files in an ordered map; storing and looking up strip the path the same way, so their
 * keys agree.
 */
#include "bridge/embedded_assets.hpp"

#include <utility>

namespace fendrel::bridge {
namespace {

std::string_view without_leading_slash(std::string_view path) {
    if (path.starts_with('/')) {
        // Only one slash goes: "//a.js" becomes "/a.js", not "a.js".
        path.remove_prefix(1);
    }
    return path;
}

}  // namespace

void EmbeddedAssets::add(std::string_view path, Asset asset) {
    files.insert_or_assign(std::string(without_leading_slash(path)), std::move(asset));
}

const EmbeddedAssets::Asset* EmbeddedAssets::find(std::string_view path) const {
    auto it = files.find(without_leading_slash(path));
    return it == files.end() ? nullptr : &it->second;
}

}  // namespace fendrel::bridge
