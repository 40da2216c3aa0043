#pragma once

#include <functional>

#include "app/linux/application.hpp"
#include "app/linux/threads.hpp"
#include "app/settings.hpp"
#include "base/error.hpp"

// The life of the process, from the entry point to its exit code.
namespace fendrel::app::gtk {

using SettingsConstructor = std::function<base::Result<BuiltIns>()>;

inline constexpr std::size_t kSettingsThreadStack = 8 * kMebibyte;

// Creates the application builder, constructs the built-in settings on a thread of their own,
// builds the application and runs it. Ends the process: 0 after the last window, 101 after any
// failure, with its report on standard error.
[[noreturn]] void run_program(const SettingsConstructor& construct_settings,
                              ApplicationHooks hooks);

}  // namespace fendrel::app::gtk
