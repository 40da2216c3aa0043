#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "app/app_builder.hpp"
#include "app/application.hpp"
#include "app/platform_shell.hpp"
#include "app/settings.hpp"
#include "base/error.hpp"
#include "platform/process.hpp"

// The life of the process, from the entry point to its exit code, on every platform.
namespace fendrel::app {

using SettingsConstructor = std::function<base::Result<BuiltIns>()>;

// Makes the platform's shell for the builder and the settings, on the main thread, once the
// settings exist.
using ShellMaker = std::function<base::Result<std::unique_ptr<PlatformShell>>(
    const AppBuilder&, std::shared_ptr<const BuiltIns>)>;

inline constexpr std::size_t kSettingsThreadStack = 8 * platform::kMebibyte;

// Creates the application builder, constructs the built-in settings on a thread of their own,
// makes the platform's shell, builds the application and runs it. Ends the process at once: 0
// after the last window, 101 after any failure, with its report on standard error.
[[noreturn]] void run_program(const SettingsConstructor& construct_settings,
                              const ShellMaker& make_shell, ApplicationHooks hooks = {});

}  // namespace fendrel::app
