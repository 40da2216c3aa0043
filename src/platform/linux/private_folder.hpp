#pragma once

#include <filesystem>

#include "base/error.hpp"

// Folders that hold what must stay the user's alone: the browser's cookies, storage and cache.
namespace fendrel::platform::gtk {

// Makes `folder` a folder that only its owner may read or enter: missing parents are created
// as usual, the folder itself with mode 0700, and an existing folder is tightened to 0700.
// Anything else at that path, or a folder that cannot be tightened, is an error.
base::Result<void> make_private_folder(const std::filesystem::path& folder);

}  // namespace fendrel::platform::gtk
