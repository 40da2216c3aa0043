/*
 * Answers the two informational options with a finished text and exit code 0, leaving the printing
 * to the caller.
 */
#include "app/command_line.hpp"

#include <string>

#include "app/product.hpp"

namespace fendrel::app {
namespace {

std::string help_text() {
    // Names the data and cache folders in the text; nothing here creates or looks them up, so the
    // wording must follow where the shell really stores things.
    const std::string folder = std::string(kIdentifier);
    std::string text = "Usage: fendrel [--help | --version]\n\n";
    text += "Opens the " + std::string(kProductName) +
            " window at the hosted church-records application (" + std::string(start_url()) +
            ").\n";
    text += "Everything else is built in: no settings file and no other option.\n\n";
    text += "  --help     show this text and end\n";
    text += "  --version  show the version and end\n\n";
    text += "Sign-in state, cookies and stored pages are kept in\n";
    text += "$XDG_DATA_HOME/" + folder + " (by default ~/.local/share/" + folder + "),\n";
    text +=
        "the cache in $XDG_CACHE_HOME/" + folder + ", downloads in the user's download folder.\n";
    return text;
}

}  // namespace

std::optional<CommandLineAnswer> answer_command_line(std::span<const std::string_view> arguments) {
    // The leftmost match wins: "--version --help" gives the version. Matching is exact, so
    // "--help=x" is passed over like an unknown argument.
    for (const std::string_view argument : arguments) {
        if (argument == "--help") {
            return CommandLineAnswer{help_text(), 0};
        }
        if (argument == "--version") {
            return CommandLineAnswer{std::string(kProductName) + " " + std::string(kVersion) + "\n",
                                     0};
        }
    }
    return std::nullopt;
}

}  // namespace fendrel::app
