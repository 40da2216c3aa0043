// The entry point of the shell. MinGW's start-up calls main in a GUI program too, so every
// platform shares this file; each platform's start-up is behind run_shell.
#include <cstddef>

#include "app/shell.hpp"

int main(int argc, char** argv) {
    fendrel::app::run_shell({argv, static_cast<std::size_t>(argc)});
}
