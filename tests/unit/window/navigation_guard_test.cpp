#include "window/navigation_guard.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fendrel::window {
namespace {

struct GuardCase {
    std::string_view target;
    std::optional<std::string_view> committed;
    bool allowed;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.target << " from " << (c.committed ? *c.committed : "(nothing yet)");
}

class NavigationGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(NavigationGuard, ShellAddressesOnlyFromTheShellsOwn) {
    const std::vector<ShellScheme> schemes{{"ipc", {}}, {"sorel", {}}};
    const auto target = base::Url::parse(GetParam().target);
    ASSERT_TRUE(target);
    EXPECT_EQ(navigation_allowed(*target, GetParam().committed, schemes), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Navigations, NavigationGuard,
    ::testing::Values(
        // A hosted page (or a redirect of its server) does not reach the shell's addresses.
        GuardCase{"sorel://localhost/", "https", false},
        GuardCase{"ipc://localhost/plugin%3Aapp%7Cversion", "https", false},
        GuardCase{"SOREL://localhost/index.html", "http", false},
        GuardCase{"file:///home/user/secret.txt", "https", false},
        GuardCase{"file:///tmp/dropped.html", "about", false},
        // Ordinary navigations of a hosted page go ahead.
        GuardCase{"https://app.fendrel.org/records", "https", true},
        GuardCase{"about:blank", "https", true}, GuardCase{"data:text/html,hi", "https", true},
        // The shell's first load, before any page exists, and the shell's own content.
        GuardCase{"sorel://localhost/index.html", std::nullopt, true},
        GuardCase{"sorel://localhost/other.html", "sorel", true},
        GuardCase{"file:///usr/share/doc/x.html", "sorel", true},
        GuardCase{"https://app.fendrel.org/login", std::nullopt, true}));

}  // namespace
}  // namespace fendrel::window
