#pragma once

#include "app/settings.hpp"
#include "base/error.hpp"

// The compiled-in values; construct_builtins (settings.hpp) assembles them.
namespace fendrel::app {

// The settings record proper.
base::Result<Settings> builtin_settings();

// The package information of this program.
base::Result<PackageInfo> builtin_package_info();

}  // namespace fendrel::app
