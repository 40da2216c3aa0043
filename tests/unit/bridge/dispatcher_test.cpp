/*
 * Checks how Dispatcher treats a page's command: the invoke key, the origin of the sender, the
 * deny and allow rows of the access table, the module lookup and the module's own answer. A test
 * builds a Fixture around one policy, sends requests through it and reads the result from an
 * AnswerBox. Policies come from build_access_policy or are filled by hand with local_row and
 * remote_row. split_module_command and OriginClassifier, which the dispatcher's decisions rest on,
 * are also tested on their own.
 */
#include "bridge/dispatcher.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/glob.hpp"
#include "base/url_pattern.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/channel.hpp"
#include "unit/bridge/answers.hpp"

namespace fendrel::bridge {
namespace {

using testing::capture;

// The key each Fixture gives its dispatcher. send() passes it by default, so only tests about the
// key name another.
constexpr std::string_view kKey = "0123456789abcdefABCD";

// A text that does not parse fails the test but still yields a default Url. That keeps the helper
// usable inside expressions, where an ASSERT could not stand because it returns without a value.
base::Url url(std::string_view text) {
    auto parsed = base::Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : base::Url();
}

// A module that answers with the command name it received and the number of grant rows.
class EchoModule final : public Module {
  public:
    explicit EchoModule(std::string name, std::vector<std::string> commands)
        : name_(std::move(name)), commands_(std::move(commands)) {}

    std::string_view name() const override { return name_; }
    HandleResult handle(InvokeRequest request, Responder responder,
                        const Invocation& invocation) override {
        // Declining must give the responder back unused, since the dispatcher answers with it:
        // this is how "Command is_visible not found" comes about in the routing cases.
        if (std::find(commands_.begin(), commands_.end(), request.command) == commands_.end()) {
            return Declined{std::move(responder)};
        }
        // The default nlohmann object sorts its keys, so the text has "command" before "grants"
        // whatever the order here. The expected strings below rely on that.
        std::move(responder)(
            json_answer({{"command", request.command}, {"grants", invocation.grants.size()}}));
        return Handled{};
    }

  private:
    std::string name_;
    std::vector<std::string> commands_;
};

// The label is a glob: "main" matches only that window, "*" matches every one. The row applies to
// local pages alone.
GrantRow local_row(std::string window = "main") {
    return GrantRow{LocalContext{}, {*base::Glob::compile(window)}, {}, std::nullopt};
}

// Selects by page address only; the "*" glob lets any window label through.
GrantRow remote_row(std::string_view pattern) {
    auto compiled = base::UrlPattern::compile(pattern);
    EXPECT_TRUE(compiled) << pattern;
    return GrantRow{RemoteContext{std::string(pattern), *compiled},
                    {*base::Glob::compile("*")},
                    {},
                    std::nullopt};
}

// A dispatcher with an echoing "window" module and the channel module. The diagnostic sink
// captures this, so a Fixture must stay where it was built and not be copied or moved.
struct Fixture {
    explicit Fixture(std::shared_ptr<const AccessPolicy> policy,
                     std::optional<base::Url> asset_base = std::nullopt)
        : origins(std::make_shared<OriginClassifier>(std::move(asset_base))),
          modules(std::make_shared<ModuleRegistry>()),
          channels(std::make_shared<ChannelDataQueue>()),
          dispatcher(std::string(kKey), std::move(policy), modules, nullptr, origins,
                     [this](std::string_view line) { diagnostics.emplace_back(line); }) {
        EXPECT_TRUE(modules->add(std::make_shared<EchoModule>(
            "window", std::vector<std::string>{"title", "internal_toggle_maximize"})));
        EXPECT_TRUE(modules->add(std::make_shared<ChannelModule>(channels)));
    }

    // Dispatches from window and web view "main"; returns the box of the answer.
    std::shared_ptr<testing::AnswerBox> send(std::string_view page, std::string command,
                                             std::string key = std::string(kKey)) {
        InvokeRequest request;
        request.command = std::move(command);
        request.url = url(page);
        request.invoke_key = std::move(key);
        auto [responder, box] = capture();
        // The modules registered here answer before handle returns, so the box is final when
        // send() returns. An unanswered box therefore means that the request was dropped.
        dispatcher.dispatch(std::move(request), std::move(responder), {"main", "main"});
        return box;
    }

    std::shared_ptr<OriginClassifier> origins;
    std::shared_ptr<ModuleRegistry> modules;
    std::shared_ptr<ChannelDataQueue> channels;
    // Declared before the dispatcher so that it exists before the sink can be called and is
    // destroyed after the dispatcher. The shared parts above must likewise come first, as the
    // dispatcher's initialiser reads them.
    std::vector<std::string> diagnostics;
    Dispatcher dispatcher;
};

// Uses the application's own table, so the expected texts of the tests that call this depend on
// its rows.
std::shared_ptr<const AccessPolicy> application_policy() {
    auto policy = build_access_policy();
    EXPECT_TRUE(policy);
    return std::make_shared<const AccessPolicy>(std::move(*policy));
}

// -- Refusals and routing with the application's own table ------------------------------------

struct RoutingCase {
    std::string_view page;
    std::string_view command;
    std::string_view error;  // "" when the module answers
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it, instead of
// dumping the raw bytes of the struct.
void PrintTo(const RoutingCase& c, std::ostream* os) {
    *os << c.command << " from " << c.page;
}

class Routing : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(Routing, AnswersWithTheFixedTexts) {
    const RoutingCase& c = GetParam();
    Fixture fixture(application_policy());
    auto box = fixture.send(c.page, std::string(c.command));
    // The count has to be checked first: error_text() is "" both for a successful answer and for
    // no answer, so a dropped request would pass the cases that expect "".
    ASSERT_EQ(box->calls, 1);
    EXPECT_EQ(box->error_text(), c.error);
}

constexpr std::string_view kHosted = "https://app.fendrel.org/login";
constexpr std::string_view kLocal = "http://sorel.localhost/index.html";

// The refusals come from different stages. A hosted page is stopped by the table even for "title",
// while a local page gets past it and learns that no such command exists. "plugin:tray|new" passes
// the table but finds no module; "plugin:window|is_visible" finds the module, which declines it.
// The fetch command reaches the channel module even from a hosted page and fails only for want of
// its header.
INSTANTIATE_TEST_SUITE_P(
    Dispatcher, Routing,
    ::testing::Values(
        RoutingCase{kHosted, "plugin:window|title",
                    "Command plugin:window|title not allowed by ACL"},
        RoutingCase{kHosted, "title", "Command title not allowed by ACL"},
        RoutingCase{kHosted, "plugin:app|version", "Command plugin:app|version not allowed by ACL"},
        RoutingCase{kLocal, "title", "Command title not found"},
        RoutingCase{kLocal, "plugin:window", "Command plugin:window not allowed by ACL"},
        RoutingCase{kLocal, "plugin:window|set_title",
                    "Command plugin:window|set_title not allowed by ACL"},
        RoutingCase{kLocal, "plugin:tray|new", "plugin tray not found"},
        RoutingCase{kLocal, "plugin:window|is_visible", "Command is_visible not found"},
        RoutingCase{kLocal, "plugin:window|title", ""},
        RoutingCase{kLocal, "plugin:window|internal_toggle_maximize", ""},
        RoutingCase{kHosted, "plugin:__SOREL_CHANNEL__|fetch", "missing channel id header"},
        RoutingCase{"file:///C:/pages/index.html", "plugin:window|title",
                    "Command plugin:window|title not allowed by ACL"}));

TEST(Dispatcher, ModuleSeesTheCommandNameAndItsGrantRows) {
    Fixture fixture(application_policy());
    // The module receives "title" without the prefix and its own name. The grants count is the
    // number of rows that matched this request, here one.
    auto box = fixture.send(kLocal, "plugin:window|title");
    EXPECT_EQ(box->json_text(), R"({"command":"title","grants":1})");
}

TEST(Dispatcher, ExtraBarsEndTheCommandName) {
    auto policy = std::make_shared<AccessPolicy>();
    // The row is stored under the whole text, extra part included, because the table is looked up
    // with the full command. Only the name passed to the module ends at the second bar.
    policy->allowed_commands["plugin:window|title|extra"].push_back(local_row());
    Fixture fixture(policy);
    auto box = fixture.send(kLocal, "plugin:window|title|extra");
    EXPECT_EQ(box->json_text(), R"({"command":"title","grants":1})");
}

TEST(Dispatcher, WindowLabelMustMatchAGrant) {
    auto policy = std::make_shared<AccessPolicy>();
    // The command and the origin both fit this row; only the window label "main" does not match
    // "settings".
    policy->allowed_commands["plugin:window|title"].push_back(local_row("settings"));
    Fixture fixture(policy);
    auto box = fixture.send(kLocal, "plugin:window|title");
    EXPECT_EQ(box->error_text(), "Command plugin:window|title not allowed by ACL");
}

TEST(Dispatcher, DenyRowsComeFirst) {
    auto policy = std::make_shared<AccessPolicy>();
    // Both rows match window "main", so without the deny row below the command would be answered.
    policy->allowed_commands["plugin:window|title"] = {local_row("*"), local_row("main")};
    policy->denied_commands["plugin:window|title"].push_back(local_row("nothing-matches"));
    Fixture fixture(policy);
    // The deny row's labels are not consulted: its context alone refuses.
    auto box = fixture.send(kLocal, "plugin:window|title");
    EXPECT_EQ(box->error_text(), "Command plugin:window|title not allowed by ACL");
}

TEST(Dispatcher, DenyRowForOtherOriginsDoesNotRefuse) {
    auto policy = std::make_shared<AccessPolicy>();
    policy->allowed_commands["plugin:window|title"].push_back(local_row());
    // A deny row refuses only where its context matches. The local page is not a remote one, so
    // this row has no effect on it.
    policy->denied_commands["plugin:window|title"].push_back(remote_row("https://*.example/*"));
    Fixture fixture(policy);
    EXPECT_EQ(fixture.send(kLocal, "plugin:window|title")->json_text(),
              R"({"command":"title","grants":1})");
}

TEST(Dispatcher, RemoteRowAdmitsMatchingPagesOnly) {
    auto policy = std::make_shared<AccessPolicy>();
    policy->allowed_commands["plugin:window|title"].push_back(remote_row("https://example.org/*"));
    Fixture fixture(policy);
    EXPECT_EQ(fixture.send("https://example.org/page", "plugin:window|title")->json_text(),
              R"({"command":"title","grants":1})");
    // Only the host differs from the admitted address, .com instead of .org.
    EXPECT_EQ(fixture.send("https://example.com/page", "plugin:window|title")->error_text(),
              "Command plugin:window|title not allowed by ACL");
    // Local pages are not remote ones.
    EXPECT_EQ(fixture.send(kLocal, "plugin:window|title")->error_text(),
              "Command plugin:window|title not allowed by ACL");
}

TEST(Dispatcher, ApplicationManifestGatesLocalCommands) {
    auto policy = std::make_shared<AccessPolicy>();
    // With this flag set, an unprefixed command needs a row of its own even from a local page. In
    // the routing cases the same request gets past the table and ends in "not found".
    policy->has_application_manifest = true;
    Fixture fixture(policy);
    EXPECT_EQ(fixture.send(kLocal, "title")->error_text(), "Command title not allowed by ACL");
}

TEST(Dispatcher, FetchIsExemptOnlyUnderItsExactName) {
    Fixture fixture(application_policy());
    EXPECT_EQ(fixture.send(kHosted, "plugin:__SOREL_CHANNEL__|fetch")->error_text(),
              "missing channel id header");
    // The exemption compares the whole command text. Splitting would reduce this one to the
    // module's "fetch" as well, so a check made on the split parts would let it through.
    EXPECT_EQ(fixture.send(kHosted, "plugin:__SOREL_CHANNEL__|fetch|x")->error_text(),
              "Command plugin:__SOREL_CHANNEL__|fetch|x not allowed by ACL");
    // The expected text has two spaces before "not": the command's own trailing one and the one
    // belonging to the message.
    EXPECT_EQ(fixture.send(kHosted, "plugin:__SOREL_CHANNEL__|fetch ")->error_text(),
              "Command plugin:__SOREL_CHANNEL__|fetch  not allowed by ACL");
}

// -- Invoke key -------------------------------------------------------------------------------

TEST(Dispatcher, WrongKeyIsDroppedAndNeitherKeyIsLogged) {
    // The wrong keys are one of equal length, an empty one and one that starts with the right key,
    // so neither comparing lengths nor comparing a prefix is enough to pass.
    const std::vector<std::string> wrong_keys{
        "0123456789abcdefABCE",  // one character off
        "",                      // missing
        std::string(kKey) + "X",
    };
    for (const std::string& key : wrong_keys) {
        // A fresh fixture for each key, so that exactly one diagnostic line can be expected.
        Fixture fixture(application_policy());
        auto box = fixture.send(kLocal, "plugin:window|title", key);
        EXPECT_FALSE(box->answered()) << key;
        ASSERT_EQ(fixture.diagnostics.size(), 1u);
        const std::string& line = fixture.diagnostics[0];
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        // Searching for an empty string succeeds at position 0, so the check below would fail for
        // the empty key whatever the line says.
        if (!key.empty()) {
            EXPECT_EQ(line.find(key), std::string::npos) << line;
        }
        EXPECT_NE(line.find("__SOREL_INVOKE_KEY__"), std::string::npos) << line;
        // The line gives the length of the key received, here 20, 0 and 21, in place of the key.
        EXPECT_NE(line.find(std::to_string(key.size())), std::string::npos) << line;
    }
}

TEST(Dispatcher, RightKeyWritesNothing) {
    Fixture fixture(application_policy());
    // The access table refuses this request, yet nothing is logged: such a refusal goes to the
    // page, not to the diagnostic sink.
    fixture.send(kHosted, "plugin:window|title");
    EXPECT_TRUE(fixture.diagnostics.empty());
}

// -- Command splitting ------------------------------------------------------------------------

TEST(SplitModuleCommand, NamesAfterThePrefix) {
    struct Case {
        std::string_view text;
        // Holds module and command; nullopt means the text lacks the "plugin:" prefix.
        std::optional<std::pair<std::string_view, std::string_view>> expected;
    };
    // No bar and a bar with nothing after it both give an empty command. An empty module name
    // still splits, and the prefix is case-sensitive.
    const Case cases[] = {
        {"plugin:window|title", {{"window", "title"}}},
        {"plugin:window", {{"window", ""}}},
        {"plugin:window|", {{"window", ""}}},
        {"plugin:a|b|c", {{"a", "b"}}},
        {"plugin:|x", {{"", "x"}}},
        {"title", std::nullopt},
        {"Plugin:window|title", std::nullopt},
    };
    for (const Case& c : cases) {
        auto split = split_module_command(c.text);
        // Asserted, because the block below dereferences both optionals and relies on their
        // agreeing.
        ASSERT_EQ(split.has_value(), c.expected.has_value()) << c.text;
        if (split) {
            EXPECT_EQ(split->module, c.expected->first) << c.text;
            EXPECT_EQ(split->command, c.expected->second) << c.text;
        }
    }
}

// -- Requests whose sender the engine does not name -------------------------------------------

TEST(UnnamedSender, NoGrantMatchesItNotEvenOneForEveryRemotePage) {
    auto policy = std::make_shared<AccessPolicy>();
    // Together these rows grant the command to local pages and to hosted ones. The first two sends
    // prove it, so the refusals in the loop can come only from the sender being unnamed.
    policy->allowed_commands["plugin:window|title"] = {local_row(), remote_row("*://*/*")};
    Fixture fixture(policy);
    // A named remote page gets the row for every remote page; the shell's own content its own.
    EXPECT_EQ(fixture.send("https://app.fendrel.org/login", "plugin:window|title")->error_text(),
              "");
    EXPECT_EQ(fixture.send("http://sorel.localhost/", "plugin:window|title")->error_text(), "");

    for (const std::string_view shown : {"http://sorel.localhost/", "https://app.fendrel.org/"}) {
        // Built by hand because send() leaves the sender at its default.
        InvokeRequest request;
        request.command = "plugin:window|title";
        request.url = url(shown);  // what a view may show; an unnamed sender's is never read
        request.sender = Sender::unnamed;
        request.invoke_key = std::string(kKey);
        auto [responder, box] = capture();
        fixture.dispatcher.dispatch(std::move(request), std::move(responder), {"main", "main"});
        ASSERT_EQ(box->calls, 1);
        EXPECT_EQ(box->error_text(), "Command plugin:window|title not allowed by ACL") << shown;
    }
}

// -- Origin classification --------------------------------------------------------------------

struct OriginCase {
    std::string_view page;
    bool local;
};

void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.page;
}

class Classification : public ::testing::TestWithParam<OriginCase> {};

TEST_P(Classification, LocalOnlyForTheShellsOwnContent) {
    OriginClassifier classifier;
    // Kept in a variable because a RemoteOrigin refers to the Url it was given instead of holding
    // a copy. The address comparison below checks this, and a temporary would leave the reference
    // dangling.
    const base::Url page = url(GetParam().page);
    const OriginClass origin = classifier.classify(page);
    EXPECT_EQ(std::holds_alternative<LocalOrigin>(origin), GetParam().local) << GetParam().page;
    if (const auto* remote = std::get_if<RemoteOrigin>(&origin)) {
        EXPECT_EQ(&remote->url.get(), &page);
    }
}

// Any port and any letter case are accepted for the host, but the scheme must be http or https and
// the host must match in full: neither "sorel.localhost.example.org" nor "x.sorel.localhost" is
// enough. Loopback addresses and "ipc.localhost" are remote as well.
INSTANTIATE_TEST_SUITE_P(OriginClassifier, Classification,
                         ::testing::Values(OriginCase{"http://sorel.localhost/", true},
                                           OriginCase{"https://sorel.localhost/index.html", true},
                                           OriginCase{"http://sorel.localhost:8080/", true},
                                           OriginCase{"https://sorel.localhost:8443/a?b#c", true},
                                           OriginCase{"http://SOREL.LOCALHOST/", true},
                                           OriginCase{"https://app.fendrel.org/login", false},
                                           OriginCase{"file:///C:/index.html", false},
                                           OriginCase{"ws://sorel.localhost/", false},
                                           OriginCase{"http://sorel.localhost.example.org/", false},
                                           OriginCase{"http://x.sorel.localhost/", false},
                                           OriginCase{"http://127.0.0.1/", false},
                                           OriginCase{"http://localhost/", false},
                                           OriginCase{"sorel://localhost/", false},
                                           OriginCase{"about:blank", false},
                                           OriginCase{"http://ipc.localhost/", false}));

TEST(OriginClassifier, AssetBaseAdmitsItsOwnOriginOnly) {
    OriginClassifier classifier(url("https://pages.example.org/app/"));
    // The temporary Url lives to the end of the full expression, which is long enough to ask for
    // the kind of origin. The path is not part of the origin, so /other/page is as local as /app/.
    EXPECT_TRUE(std::holds_alternative<LocalOrigin>(
        classifier.classify(url("https://pages.example.org/other/page"))));
    // 443 is the default port of https, so naming it changes nothing, whereas 8443 or plain http
    // makes a different origin. The shell's own host, by contrast, is accepted on any port.
    EXPECT_TRUE(std::holds_alternative<LocalOrigin>(
        classifier.classify(url("https://pages.example.org:443/"))));
    EXPECT_TRUE(std::holds_alternative<RemoteOrigin>(
        classifier.classify(url("https://pages.example.org:8443/"))));
    EXPECT_TRUE(std::holds_alternative<RemoteOrigin>(
        classifier.classify(url("http://pages.example.org/"))));
    // The content origin stays local.
    EXPECT_TRUE(
        std::holds_alternative<LocalOrigin>(classifier.classify(url("http://sorel.localhost/"))));
}

TEST(OriginClassifier, ApplicationSchemesAreLocalOnceRegistered) {
    OriginClassifier classifier;
    EXPECT_TRUE(std::holds_alternative<RemoteOrigin>(
        classifier.classify(url("http://records.localhost/"))));
    // Registering "records" admits the host records.localhost over http and https on any port. The
    // same address was remote just before, so the classifier must consult its list at each call.
    classifier.add_application_scheme("records");
    EXPECT_TRUE(
        std::holds_alternative<LocalOrigin>(classifier.classify(url("http://records.localhost/"))));
    EXPECT_TRUE(std::holds_alternative<LocalOrigin>(
        classifier.classify(url("https://records.localhost:9000/x"))));
    EXPECT_TRUE(
        std::holds_alternative<RemoteOrigin>(classifier.classify(url("http://other.localhost/"))));
    EXPECT_TRUE(
        std::holds_alternative<RemoteOrigin>(classifier.classify(url("ftp://records.localhost/"))));
    // An empty name before the dot must not pass for a registered scheme.
    EXPECT_TRUE(
        std::holds_alternative<RemoteOrigin>(classifier.classify(url("http://.localhost/"))));
}

}  // namespace
}  // namespace fendrel::bridge
