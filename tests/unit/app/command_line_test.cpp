// The Linux program's --help and --version, answered before the shell starts.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/product.hpp"

namespace fendrel::app {
namespace {

// Taking a vector lets a test write the arguments as a braced list. The program's own name is not
// among them: starting with no arguments is the empty list.
std::optional<CommandLineAnswer> answer(std::vector<std::string_view> arguments) {
    return answer_command_line(arguments);
}

TEST(CommandLine, AnswersTheFirstOfHelpAndVersion) {
    // The table below keeps only views, so this string must be a named variable that outlives it.
    const std::string version = "Fendrel 1.1.0\n";
    struct Case {
        std::vector<std::string_view> arguments;
        std::optional<std::string_view> starts_with;
    } const cases[] = {
        {{"--version"}, version},
        {{"--help"}, "Usage: fendrel [--help | --version]\n"},
        // Anything else is left alone, before and after.
        {{"--new-window", "--version", "x"}, version},
        {{"--help", "--version"}, "Usage: "},
        {{"--version", "--help"}, version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto answered = answer(c.arguments);
        // The assert ends the test on an empty answer, before the lines below look inside it.
        ASSERT_TRUE(answered);
        EXPECT_TRUE(answered->text.starts_with(*c.starts_with)) << answered->text;
        EXPECT_TRUE(answered->text.ends_with("\n"));
        EXPECT_EQ(answered->exit_code, 0);
    }
}

// Near misses: a single dash, a longer word, capitals, no dashes, an empty argument. An option
// counts only when the whole argument equals it, case included.
TEST(CommandLine, StartsTheShellForEverythingElse) {
    for (const auto& arguments :
         std::vector<std::vector<std::string_view>>{{},
                                                    {"-version"},
                                                    {"--versions"},
                                                    {"--HELP"},
                                                    {"help"},
                                                    {"https://example.org/"},
                                                    {""}}) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_FALSE(answer(arguments));
    }
}

TEST(CommandLine, HelpSaysWhatTheProgramOpensAndWhereItKeepsItsData) {
    // Copied into a string, because the answer it comes from is a temporary that ends with this
    // statement.
    const std::string help = answer({"--help"})->text;
    // Compared with the product's own start address, so the two cannot drift apart.
    EXPECT_NE(help.find(std::string(start_url())), std::string::npos) << help;
    EXPECT_NE(help.find("$XDG_DATA_HOME/com.fendrel.desktop"), std::string::npos) << help;
    EXPECT_NE(help.find("--version"), std::string::npos) << help;
}

}  // namespace
}  // namespace fendrel::app
