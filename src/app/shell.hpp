#pragma once

#include <span>

// The whole life of the shell process, from start-up to its exit code; each platform's start-up
// defines it. `arguments` is the command line, the program's name first.
namespace fendrel::app {

[[noreturn]] void run_shell(std::span<char* const> arguments);

}  // namespace fendrel::app
