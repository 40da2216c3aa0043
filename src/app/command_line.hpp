#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The Linux program's own options, answered before any window or display is needed, as Linux
// users expect of a program: --help and --version. The shell takes no other option; anything
// else on its command line is left alone. The Windows program reads no argument at all.
namespace fendrel::app {

struct CommandLineAnswer {
    // For standard output, ending with a line break.
    std::string text;
    int exit_code = 0;
};

// The answer to the first of --help and --version among the arguments (the program's name
// excluded), or nothing when neither is there and the shell should start.
std::optional<CommandLineAnswer> answer_command_line(std::span<const std::string_view> arguments);

}  // namespace fendrel::app
