#pragma once

// The whole life of the shell process, from start-up to its exit code; each platform's start-up
// defines it.
namespace fendrel::app {

[[noreturn]] void run_shell();

}  // namespace fendrel::app
