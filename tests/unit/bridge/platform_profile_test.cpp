/*
 * Checks how the shell's own origins are spelled in each address form, what the current build
 * reports about its platform, and which page addresses the origin classifier counts as local when
 * the form is custom_scheme. Each parameterized case parses one address and hands it to a
 * classifier built for that case alone. The last test instead keeps one classifier and registers a
 * scheme between two calls, so the order of its steps matters.
 */
#include "bridge/platform_profile.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "bridge/origin.hpp"

namespace fendrel::bridge {
namespace {

// A parse failure is reported with its text but does not end the test: the macros that stop a test
// work only in functions returning void. The caller then goes on with a default Url.
base::Url url(std::string_view text) {
    auto parsed = base::Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : base::Url();
}

TEST(PlatformProfile, ShellSchemeOriginsFollowTheAddressForm) {
    EXPECT_EQ(shell_scheme_origin(ShellSchemeForm::http_host, "sorel"), "http://sorel.localhost");
    // The third argument turns http into https in the host form; the custom form below gives the
    // same kind of address with it or without it.
    EXPECT_EQ(shell_scheme_origin(ShellSchemeForm::http_host, "ipc", true),
              "https://ipc.localhost");
    EXPECT_EQ(shell_scheme_origin(ShellSchemeForm::custom_scheme, "sorel"), "sorel://localhost");
    EXPECT_EQ(shell_scheme_origin(ShellSchemeForm::custom_scheme, "ipc", true), "ipc://localhost");
}

TEST(PlatformProfile, EachBuildNamesItsOwnSystem) {
#if defined(_WIN32)
    EXPECT_EQ(this_platform().os_name, "windows");
    EXPECT_EQ(this_platform().scheme_form, ShellSchemeForm::http_host);
#else
    EXPECT_EQ(this_platform().os_name, "linux");
    EXPECT_EQ(this_platform().scheme_form, ShellSchemeForm::custom_scheme);
    EXPECT_EQ(this_platform().message_channel, MessageChannel::webkit);
#endif
}

struct CustomOriginCase {
    std::string_view page;
    bool local;
};

// GoogleTest finds this by argument-dependent lookup and prints the page address for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const CustomOriginCase& c, std::ostream* os) {
    *os << c.page;
}

class CustomSchemeClassification : public ::testing::TestWithParam<CustomOriginCase> {};

// Where the engine serves the shell's schemes itself, the content origin is "sorel://localhost"
// and the "http" host form is an ordinary remote site.
TEST_P(CustomSchemeClassification, LocalOnlyForTheContentSchemeOnLocalhost) {
    const OriginClassifier classifier(std::nullopt, ShellSchemeForm::custom_scheme);
    const OriginClass origin = classifier.classify(url(GetParam().page));
    EXPECT_EQ(std::holds_alternative<LocalOrigin>(origin), GetParam().local);
}

// Port, path, query and letter case of the scheme make no difference, but the host must be exactly
// "localhost": "localhost.example.org" would pass a mere prefix check. "sorel:localhost" has no
// host at all, so it is not local either.
INSTANTIATE_TEST_SUITE_P(
    OriginClassifier, CustomSchemeClassification,
    ::testing::Values(CustomOriginCase{"sorel://localhost/", true},
                      CustomOriginCase{"sorel://localhost/index.html?a#b", true},
                      CustomOriginCase{"sorel://localhost:8080/", true},
                      CustomOriginCase{"SOREL://localhost/", true},
                      CustomOriginCase{"sorel://localhost.example.org/", false},
                      CustomOriginCase{"sorel://other/", false},
                      CustomOriginCase{"sorel://127.0.0.1/", false},
                      CustomOriginCase{"sorel:localhost", false},
                      CustomOriginCase{"http://sorel.localhost/", false},
                      CustomOriginCase{"https://sorel.localhost/", false},
                      CustomOriginCase{"ipc://localhost/", false},
                      CustomOriginCase{"https://app.fendrel.org/login", false},
                      CustomOriginCase{"http://localhost/", false},
                      CustomOriginCase{"about:blank", false}));

TEST(OriginClassifier, CustomSchemeApplicationSchemesAreLocalOnceRegistered) {
    OriginClassifier classifier(std::nullopt, ShellSchemeForm::custom_scheme);
    EXPECT_TRUE(
        std::holds_alternative<RemoteOrigin>(classifier.classify(url("records://localhost/"))));
    // The same scheme and host were remote just before this call, so registering is what makes
    // them local. It covers only "records" on localhost; another host and the "http" host form
    // stay remote.
    classifier.add_application_scheme("records");
    EXPECT_TRUE(
        std::holds_alternative<LocalOrigin>(classifier.classify(url("records://localhost/x"))));
    EXPECT_TRUE(
        std::holds_alternative<RemoteOrigin>(classifier.classify(url("records://elsewhere/"))));
    EXPECT_TRUE(std::holds_alternative<RemoteOrigin>(
        classifier.classify(url("http://records.localhost/"))));
}

}  // namespace
}  // namespace fendrel::bridge
