// The WebView2 loader's decisions over a fed machine: version parsing and order, channel lists,
// override precedence, the runtime search and what the two entry points do with the result.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/callback.hpp"
#include "window/win32/webview2/environment_options.hpp"
#include "window/win32/webview2/loader.hpp"
#include "window/win32/webview2/loader_logic.hpp"

namespace fendrel::window::webview2 {
namespace {

using Microsoft::WRL::ComPtr;

// What a search returns when no usable runtime turns up. The next constant is the answer for a
// folder that belongs to the browser itself.
constexpr HRESULT not_found = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
constexpr HRESULT not_supported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
constexpr COREWEBVIEW2_RELEASE_CHANNELS stable = COREWEBVIEW2_RELEASE_CHANNELS_STABLE;
constexpr COREWEBVIEW2_RELEASE_CHANNELS beta = COREWEBVIEW2_RELEASE_CHANNELS_BETA;
constexpr COREWEBVIEW2_RELEASE_CHANNELS dev = COREWEBVIEW2_RELEASE_CHANNELS_DEV;
constexpr COREWEBVIEW2_RELEASE_CHANNELS canary = COREWEBVIEW2_RELEASE_CHANNELS_CANARY;

// Three expectations hang on this path: relative folders resolve from C:\Apps\Fendrel, policies
// are looked up under fendrel.exe, and the default data folder extends the full path. Change it
// and those literals must change too.
const std::wstring exe = L"C:\\Apps\\Fendrel\\fendrel.exe";
// Ends with a separator because the setting's name is appended directly to form the key. The same
// holds for client_state and the channel's GUID.
const std::wstring policy = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
const std::wstring client_state = L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\";
// Each channel has its own GUID, and the search finds a channel's runtime under the key that ends
// in it.
const std::wstring stable_guid = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::wstring beta_guid = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
const std::wstring dev_guid = L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
const std::wstring canary_guid = L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
// Relative to a runtime's folder. It names the x64 subfolder, so the expectations built on it hold
// for that architecture.
const std::wstring client_dll = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// What the fake client DLL's creation export was called with.
struct InternalCall {
    int calls = 0;
    bool check_running_instance = false;
    // No runtime type is -1; the tests expect 0 for an installed runtime and 1 for a fixed folder,
    // so a call that did not happen cannot look like either.
    int runtime_type = -1;
    std::wstring user_data_folder;
    bool user_data_folder_null = false;
    // Held without a reference, so it may point to a released object after the call. Compare it,
    // but do not use it.
    IUnknown* options = nullptr;
    std::wstring additional_arguments;
};
InternalCall last_internal_call;

// Stands in for the client DLL's export, so its signature must match the function type stored in
// client_dlls. It copies the text it is given during the call and completes the handler before it
// returns, which lets tests read the outcome straight away.
HRESULT STDAPICALLTYPE fake_create_internal(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    auto& call = last_internal_call;
    ++call.calls;
    call.check_running_instance = check_running_instance;
    call.runtime_type = runtime_type;
    call.user_data_folder_null = user_data_folder == nullptr;
    call.user_data_folder = platform::win32::view_of(user_data_folder);
    call.options = options;
    ComPtr<ICoreWebView2EnvironmentOptions> typed;
    // Without options the recorded arguments stay as the previous call left them, so a test that
    // makes several calls must not read them after one that passed null.
    if (options != nullptr && SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&typed)))) {
        platform::win32::CoTaskMemOutString arguments;
        typed->get_AdditionalBrowserArguments(arguments.put());
        call.additional_arguments = arguments.view();
    }
    return handler->Invoke(S_OK, nullptr);
}

int sibling_version_calls = 0;
int sibling_create_calls = 0;
HRESULT STDAPICALLTYPE fake_sibling_version(PCWSTR, LPWSTR* version) {
    ++sibling_version_calls;
    // The text goes out through copy_to_out, and the caller owns it. It is deliberately not a
    // plain version, so a test sees whether the loader hands it on untouched.
    return platform::win32::copy_to_out(L"1.2.3.4 from the sibling", version);
}
HRESULT STDAPICALLTYPE
fake_sibling_create(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
    ++sibling_create_calls;
    // A success code other than S_OK, which shows that the sibling's own result reaches the
    // caller.
    return S_FALSE;
}

// A machine made of maps: tests fill them, the loader reads them through the LoaderSystem
// interface, and a missing key means the item is not there. Lookups read the current maps, so a
// test can change the machine between two calls.
class FakeSystem final : public LoaderSystem {
  public:
    std::map<std::wstring, std::wstring> environment;
    // The registry view is part of the key, so a value stored under the wrong view is simply not
    // found.
    std::map<std::tuple<RegistryRoot, std::wstring, std::wstring, RegistryView>, RegistryValue>
        registry;
    std::set<std::wstring> files;
    std::map<std::wstring, std::wstring> product_versions;
    std::optional<SiblingLoader> sibling;
    std::map<std::wstring, CreateWebViewEnvironmentWithOptionsInternalFunction> client_dlls;
    // Mutable because client_entry is const. It shows which DLLs the loader asked for and in what
    // order.
    mutable std::vector<std::wstring> loaded_clients;

    // An installed runtime of `channel` recorded under `root`, with its client DLL on disk.
    std::wstring install(RegistryRoot root, const std::wstring& guid, const std::wstring& version,
                         bool with_dll = true) {
        // The last component is the version, which is where the search reads it from, as in
        // C:\Runtimes\{GUID}\120.0.1.0. Installing again with the same root and GUID replaces the
        // registry value.
        std::wstring folder = L"C:\\Runtimes\\" + guid + L"\\" + version;
        // Stored before trimming, so a version passed with a trailing separator leaves that
        // separator in the registry value while the file paths below are built without it.
        registry[{root, client_state + guid, L"EBWebView", RegistryView::wow64_32}] = folder;
        while (folder.back() == L'\\') {
            folder.pop_back();  // the value may end with a separator
        }
        // Without the DLL the registry entry stays behind alone, as after an incomplete removal.
        if (with_dll) {
            files.insert(folder + L"\\" + client_dll);
            client_dlls[folder + L"\\" + client_dll] = &fake_create_internal;
        }
        return folder;
    }
    void set_policy(RegistryRoot root, const std::wstring& setting, const std::wstring& app_id,
                    RegistryValue value) {
        // The setting is part of the key and the application is the value's name. Policies live in
        // the native view, unlike the runtimes that install records in the 32-bit view.
        registry[{root, policy + setting, app_id, RegistryView::native}] = std::move(value);
    }

    std::optional<std::wstring> environment_variable(const std::wstring& name) const override {
        const auto found = environment.find(name);
        // A variable set to empty text counts as not set.
        if (found == environment.end() || found->second.empty()) {
            return std::nullopt;
        }
        return found->second;
    }
    std::optional<RegistryValue> registry_value(RegistryRoot root, const std::wstring& key,
                                                const std::wstring& value_name,
                                                RegistryView view) const override {
        const auto found = registry.find({root, key, value_name, view});
        if (found == registry.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    bool file_exists(const std::wstring& path) const override { return files.contains(path); }
    std::wstring executable_path() const override { return exe; }
    std::expected<std::wstring, HRESULT> file_product_version(
        const std::wstring& path) const override {
        const auto found = product_versions.find(path);
        if (found == product_versions.end()) {
            // Answers for a DLL without a version resource, so a test must add an entry to
            // product_versions before a fixed folder can report a version.
            return std::unexpected(HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND));
        }
        return found->second;
    }
    std::optional<SiblingLoader> sibling_loader() const override { return sibling; }
    std::expected<CreateWebViewEnvironmentWithOptionsInternalFunction, HRESULT> client_entry(
        const std::wstring& path) const override {
        // Recorded before the lookup, so attempts that fail are listed too.
        loaded_clients.push_back(path);
        const auto found = client_dlls.find(path);
        if (found == client_dlls.end()) {
            return std::unexpected(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
        }
        return found->second;
    }
};

TEST(BrowserVersionTest, ParsesFourDecimalPartsAndIgnoresTheChannel) {
    struct Case {
        const wchar_t* text;
        std::optional<BrowserVersion> expected;
    };
    // Exactly four parts are needed, and each must fit 32 unsigned bits: 4294967295 is the largest
    // that passes, and 4294967296 is refused instead of wrapping to 0. Text after a space is the
    // channel and is ignored, while an empty part or a sign makes the whole text invalid.
    const Case cases[] = {
        {L"144.0.3719.77", BrowserVersion{{144, 0, 3719, 77}}},
        {L"120.0.2210.7 Beta", BrowserVersion{{120, 0, 2210, 7}}},
        {L"86.0.616.0 canary", BrowserVersion{{86, 0, 616, 0}}},
        {L"4294967295.0.0.1", BrowserVersion{{4294967295u, 0, 0, 1}}},
        {L"4294967296.0.0.1", std::nullopt},
        {L"1.2.3", std::nullopt},
        {L"1.2.3.4.5", std::nullopt},
        {L"1..3.4", std::nullopt},
        {L".1.2.3", std::nullopt},
        {L"1.2.3.", std::nullopt},
        {L"1.2.3.x", std::nullopt},
        {L"-1.2.3.4", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_browser_version(c.text), c.expected) << platform::win32::to_utf8(c.text);
    }
}

TEST(BrowserVersionTest, ComparesPartByPartNumerically) {
    // Dereferences without a check, so use it for valid versions only.
    const auto version = [](const wchar_t* text) { return *parse_browser_version(text); };
    EXPECT_GE(version(L"86.0.616.0"), minimum_runtime_version);
    EXPECT_LT(version(L"86.0.615.99"), minimum_runtime_version);
    // Numbers, not text: "1000" sorts before "616" as text.
    EXPECT_GT(version(L"86.0.1000.0"), minimum_runtime_version);
    EXPECT_GT(version(L"100.0.0.0"), version(L"99.9.9999.9999"));
    // As text, 9 would sort after 86 and this old version would pass.
    EXPECT_LT(version(L"9.0.0.0"), minimum_runtime_version);
}

TEST(ReleaseChannelTest, ParsesIndexListsInAnyOrder) {
    struct Case {
        const wchar_t* text;
        COREWEBVIEW2_RELEASE_CHANNELS expected;
    };
    // Index 0 is stable, 1 beta, 2 dev and 3 canary, and the result is the union of their flags.
    // An invalid entry counts as stable instead of being dropped, so 1,x gives beta and stable.
    const Case cases[] = {
        {L"0", stable},
        {L"0,2", stable | dev},
        {L"2,0", stable | dev},
        {L"3", canary},
        {L" 1 , 3 ", beta | canary},
        {L"0,1,2,3", stable | beta | dev | canary},
        {L"7", stable},  // not a channel index
        {L"x", stable},  // not a number
        {L"1,x", beta | stable},
        {L"2,", dev | stable},  // the empty entry is invalid too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_release_channels(c.text), c.expected) << platform::win32::to_utf8(c.text);
    }
}

TEST(ReleaseChannelTest, OnlyOneMeansLeastStableFirst) {
    EXPECT_EQ(parse_channel_search_kind(L"1"), COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE);
    EXPECT_EQ(parse_channel_search_kind(L" 1 "), COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE);
    // Anything but a 1 with optional spaces around it falls back to most stable, including empty
    // text and 01x, which merely contains a 1.
    for (const wchar_t* other : {L"0", L"2", L"true", L"", L"01x"}) {
        EXPECT_EQ(parse_channel_search_kind(other), COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE)
            << platform::win32::to_utf8(other);
    }
}

TEST(ReleaseChannelTest, SearchOrderFollowsKindAndFilter) {
    // The flags choose which channels take part, and the kind sets only the direction. The order
    // of the flags in the expression has no effect.
    const auto all = stable | beta | dev | canary;
    EXPECT_EQ(channel_search_order(all, COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE),
              (std::vector{ReleaseChannel::stable, ReleaseChannel::beta, ReleaseChannel::dev,
                           ReleaseChannel::canary}));
    EXPECT_EQ(channel_search_order(all, COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE),
              (std::vector{ReleaseChannel::canary, ReleaseChannel::dev, ReleaseChannel::beta,
                           ReleaseChannel::stable}));
    EXPECT_EQ(channel_search_order(beta | canary, COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE),
              (std::vector{ReleaseChannel::canary, ReleaseChannel::beta}));
    // An empty filter gives an empty order and not a default one, so no channel is searched.
    EXPECT_TRUE(channel_search_order(COREWEBVIEW2_RELEASE_CHANNELS_NONE,
                                     COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE)
                    .empty());
}

TEST(LoaderPathTest, RecognisesTheBrowsersOwnFolder) {
    // Edge and Application must be whole neighbouring components, in either case and with either
    // slash. EdgeWebView and MyEdge contain the same letters and must not match, or a proper
    // runtime folder would be refused.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\120.0.1.2", true},
        {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application", true},
        {L"c:/program files/microsoft/EDGE/application/", true},
        {L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.1.2", false},
        {L"D:\\Runtime\\MyEdge\\Application", false},
        {L"Edge\\Application", false},  // relative: no separator before it
    };
    for (const auto& [folder, expected] : cases) {
        EXPECT_EQ(is_browser_install_folder(folder), expected) << platform::win32::to_utf8(folder);
    }
}

TEST(LoaderPathTest, ResolvesRelativeFoldersFromTheExecutable) {
    // Drive and share paths pass through as written. A single leading backslash is taken from the
    // executable's folder and not from the root of the drive, and a parent component is kept
    // instead of being folded away.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"D:\\Runtime", L"D:\\Runtime"},
        {L"d:/Runtime", L"d:/Runtime"},
        {L"\\\\server\\share\\Runtime", L"\\\\server\\share\\Runtime"},
        {L"Runtime", L"C:\\Apps\\Fendrel\\Runtime"},
        {L"..\\Runtime", L"C:\\Apps\\Fendrel\\..\\Runtime"},
        {L"\\Runtime", L"C:\\Apps\\Fendrel\\Runtime"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(resolve_from_executable(path, exe), expected) << platform::win32::to_utf8(path);
    }
    EXPECT_EQ(executable_file_name(exe), L"fendrel.exe");
    // The trailing separator is skipped; otherwise the last component would be empty and a
    // registry value ending in one would yield no version.
    EXPECT_EQ(last_path_component(L"C:\\R\\120.0.1.2\\"), L"120.0.1.2");
    EXPECT_EQ(client_dll_path(L"C:\\R\\"), L"C:\\R\\" + client_dll);
    // The suffix goes onto the full file name, extension included, so the folder lies beside the
    // executable.
    EXPECT_EQ(default_user_data_folder(exe), L"C:\\Apps\\Fendrel\\fendrel.exe.WebView2");
}

// GoogleTest builds a new fixture for each test, so the fake machine starts out empty.
class LoaderOverridesTest : public ::testing::Test {
  protected:
    FakeSystem system;
};

TEST_F(LoaderOverridesTest, NothingSetMeansNoOverride) {
    const auto overrides = read_loader_overrides(system);
    // Each override is optional, so one that is not set can be told from one that is set to a
    // default such as stable.
    EXPECT_FALSE(overrides.browser_executable_folder);
    EXPECT_FALSE(overrides.user_data_folder);
    EXPECT_FALSE(overrides.additional_browser_arguments);
    EXPECT_FALSE(overrides.release_channels);
    EXPECT_FALSE(overrides.channel_search_kind);
}

TEST_F(LoaderOverridesTest, EnvironmentBeatsPolicy) {
    using enum RegistryRoot;
    system.environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"D:\\FromEnvironment";
    // This policy names the executable, the most specific form, and still loses to the variable.
    system.set_policy(local_machine, L"BrowserExecutableFolder", L"fendrel.exe", L"D:\\FromPolicy");
    system.environment[L"WEBVIEW2_RELEASE_CHANNELS"] = L"2";
    system.set_policy(local_machine, L"ReleaseChannels", L"*", L"0,1");
    system.set_policy(local_machine, L"AdditionalBrowserArguments", L"*", L"--from-policy");
    const auto overrides = read_loader_overrides(system);
    EXPECT_EQ(overrides.browser_executable_folder, L"D:\\FromEnvironment");
    // The variable's list replaces the policy's list. Merging them would give stable and beta as
    // well.
    EXPECT_EQ(overrides.release_channels, dev);
    // Settings are looked up one by one: no variable for this one, so the policy holds.
    EXPECT_EQ(overrides.additional_browser_arguments, L"--from-policy");
}

TEST_F(LoaderOverridesTest, PolicyOrderIsMachineThenUserAndExecutableThenWildcard) {
    using enum RegistryRoot;
    system.set_policy(current_user, L"BrowserExecutableFolder", L"fendrel.exe", L"D:\\UserExe");
    system.set_policy(local_machine, L"BrowserExecutableFolder", L"*", L"D:\\MachineAny");
    // The root is decided before the name: a wildcard for the machine beats an entry for this very
    // executable under the user.
    EXPECT_EQ(read_loader_overrides(system).browser_executable_folder, L"D:\\MachineAny");
    system.set_policy(local_machine, L"BrowserExecutableFolder", L"fendrel.exe", L"D:\\MachineExe");
    // Within one root the executable's own entry beats the wildcard.
    EXPECT_EQ(read_loader_overrides(system).browser_executable_folder, L"D:\\MachineExe");
    system.set_policy(local_machine, L"BrowserExecutableFolder", L"other.exe", L"D:\\Other");
    EXPECT_EQ(read_loader_overrides(system).browser_executable_folder, L"D:\\MachineExe");
}

TEST_F(LoaderOverridesTest, WildcardNeverNamesTheUserDataFolder) {
    using enum RegistryRoot;
    // A wildcard value would send different applications to one data folder, so for this setting
    // it is ignored even under the machine root.
    system.set_policy(local_machine, L"UserDataFolder", L"*", L"D:\\Shared");
    EXPECT_FALSE(read_loader_overrides(system).user_data_folder);
    // Found because the wildcard above does not end the lookup; the user root is still asked for
    // the executable's name.
    system.set_policy(current_user, L"UserDataFolder", L"fendrel.exe", L"D:\\Mine");
    EXPECT_EQ(read_loader_overrides(system).user_data_folder, L"D:\\Mine");
    system.environment[L"WEBVIEW2_USER_DATA_FOLDER"] = L"D:\\FromEnvironment";
    EXPECT_EQ(read_loader_overrides(system).user_data_folder, L"D:\\FromEnvironment");
}

TEST_F(LoaderOverridesTest, SearchKindTakesTextOrNumbersAndTheOlderPreferenceYields) {
    using enum RegistryRoot;
    // The number 1 means the same as the text 1 here, so both registry types work for this
    // setting.
    system.set_policy(local_machine, L"ChannelSearchKind", L"*", DWORD{1});
    EXPECT_EQ(read_loader_overrides(system).channel_search_kind,
              COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE);
    // The older variable still beats the policy, and its 0 counts as a value that is set, not as a
    // missing one.
    system.environment[L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"] = L"0";
    EXPECT_EQ(read_loader_overrides(system).channel_search_kind,
              COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE);
    // With both variables set and disagreeing, the newer name wins. The full order is this one,
    // the older one, then the policy.
    system.environment[L"WEBVIEW2_CHANNEL_SEARCH_KIND"] = L"1";
    EXPECT_EQ(read_loader_overrides(system).channel_search_kind,
              COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE);
}

TEST_F(LoaderOverridesTest, FoldersAreTextOnly) {
    // A number is no folder, so the value is treated as not set instead of being turned into the
    // text 5.
    system.set_policy(RegistryRoot::local_machine, L"BrowserExecutableFolder", L"*", DWORD{5});
    EXPECT_FALSE(read_loader_overrides(system).browser_executable_folder);
}

class RuntimeSearchTest : public ::testing::Test {
  protected:
    FakeSystem system;
    RuntimeQuery query;
};

TEST_F(RuntimeSearchTest, NothingInstalledIsFileNotFound) {
    EXPECT_EQ(locate_runtime(system, query), std::unexpected(not_found));
}

TEST_F(RuntimeSearchTest, MostStableChannelFirstAndMachineBeforeUser) {
    using enum RegistryRoot;
    // The versions run against the expected order on purpose: 130 is canary, 120 is the user's
    // stable and 119 the machine's. Picking 119 shows that channel and then root decide, and not
    // the highest version.
    system.install(current_user, canary_guid, L"130.0.1.0");
    system.install(current_user, stable_guid, L"120.0.2.0");
    const auto machine = system.install(local_machine, stable_guid, L"119.0.1.0");
    const auto found = locate_runtime(system, query);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->type, RuntimeType::installed);
    EXPECT_EQ(found->folder, machine);
    EXPECT_EQ(found->client_dll, machine + L"\\" + client_dll);
    EXPECT_EQ(found->installed_version, L"119.0.1.0");

    query.channel_search_kind = COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE;
    EXPECT_EQ(locate_runtime(system, query)->channel, ReleaseChannel::canary);

    // Two stable runtimes and a canary are installed, but none is in the filter, so the search
    // finds nothing instead of widening it.
    query.release_channels = beta | dev;
    EXPECT_EQ(locate_runtime(system, query), std::unexpected(not_found));
}

TEST_F(RuntimeSearchTest, SkipsOldUnreadableAndMissingRuntimes) {
    using enum RegistryRoot;
    // Each entry before canary fails for its own reason, and none of these failures may end the
    // search: a version below the minimum, a missing DLL, a folder whose name is no version, a
    // value in the view that is not searched, and a number where a folder is expected.
    system.install(local_machine, stable_guid, L"86.0.615.0");                    // too old
    system.install(current_user, stable_guid, L"121.0.1.0", /*with_dll=*/false);  // removed
    system
        .registry[{local_machine, client_state + beta_guid, L"EBWebView", RegistryView::wow64_32}] =
        L"C:\\Runtimes\\Beta\\current";
    system.registry[{current_user, client_state + beta_guid, L"EBWebView", RegistryView::native}] =
        L"C:\\Wrong\\View\\125.0.0.0";
    system
        .registry[{local_machine, client_state + dev_guid, L"EBWebView", RegistryView::wow64_32}] =
        DWORD{1};
    // Exactly the minimum version, with a trailing separator in the registry value. Both must be
    // accepted, and the reported version must come without the separator.
    const auto canary_folder = system.install(current_user, canary_guid, L"86.0.616.0\\");
    const auto found = locate_runtime(system, query);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->channel, ReleaseChannel::canary);
    EXPECT_EQ(found->installed_version, L"86.0.616.0");
    EXPECT_EQ(runtime_version_string(system, *found), L"86.0.616.0 Canary");
}

TEST_F(RuntimeSearchTest, FixedFolderIsUsedAsNamed) {
    query.browser_executable_folder = L"Runtime";
    // The relative name resolves to C:\Apps\Fendrel\Runtime, which holds no DLL yet.
    EXPECT_EQ(locate_runtime(system, query), std::unexpected(not_found));

    const std::wstring folder = L"C:\\Apps\\Fendrel\\Runtime";
    system.files.insert(folder + L"\\" + client_dll);
    // A valid installed runtime competes here, so the result shows that the named folder is
    // preferred. The folder's name is no version, and that does not disqualify it.
    system.install(RegistryRoot::local_machine, stable_guid, L"120.0.1.0");
    const auto found = locate_runtime(system, query);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->type, RuntimeType::fixed_folder);
    EXPECT_EQ(found->client_dll, folder + L"\\" + client_dll);

    // The fixed folder holds even when its channel is filtered out.
    query.release_channels = COREWEBVIEW2_RELEASE_CHANNELS_NONE;
    EXPECT_TRUE(locate_runtime(system, query));

    query.browser_executable_folder = L"C:\\Program Files\\Microsoft\\Edge\\Application\\1.0.0.0";
    // No DLL was placed in this folder, yet the answer is not_supported and not not_found, so the
    // browser's folder is recognised before the disk is asked.
    EXPECT_EQ(locate_runtime(system, query), std::unexpected(not_supported));
}

class LoaderEntryTest : public ::testing::Test {
  protected:
    // The recorders are globals that outlive a fixture, so they must be cleared here or one test
    // would see the calls of another. The handler captures this, which is fine because the fake
    // completes it while the test is still running.
    void SetUp() override {
        last_internal_call = {};
        sibling_version_calls = 0;
        sibling_create_calls = 0;
        handler = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [this](HRESULT result, ICoreWebView2Environment*) { completions.push_back(result); });
    }

    // Asks for the version, checks the result code and returns a copy of the text. A caller that
    // expects a failure can ignore the return value.
    std::wstring version(PCWSTR folder, HRESULT expected = S_OK) {
        // Starts as a pointer that is not null, so the check below notices if a failing call
        // leaves the output untouched.
        LPWSTR text = reinterpret_cast<LPWSTR>(1);
        EXPECT_EQ(get_available_browser_version(system, folder, &text), expected);
        if (FAILED(expected)) {
            EXPECT_EQ(text, nullptr);
        }
        // Frees the loader's string when the function returns, after the copy for the caller has
        // been made.
        const platform::win32::CoTaskMemString owner(text);
        return std::wstring(platform::win32::view_of(text));
    }

    FakeSystem system;
    std::vector<HRESULT> completions;
    ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler;
};

TEST_F(LoaderEntryTest, VersionStringNamesTheChosenRuntime) {
    // The output pointer is checked before anything is written through it, whatever is installed.
    EXPECT_EQ(get_available_browser_version(system, nullptr, nullptr), E_POINTER);
    version(nullptr, not_found);

    system.install(RegistryRoot::current_user, beta_guid, L"121.0.2277.4");
    EXPECT_EQ(version(nullptr), L"121.0.2277.4 Beta");
    // An empty folder means the same as null: no fixed folder, so installed runtimes are searched.
    EXPECT_EQ(version(L""), L"121.0.2277.4 Beta");
    system.install(RegistryRoot::local_machine, stable_guid, L"120.0.2210.91");
    // Stable wins although beta is newer, and its version carries no channel name.
    EXPECT_EQ(version(nullptr), L"120.0.2210.91");

    system.environment[L"WEBVIEW2_RELEASE_CHANNELS"] = L"1";
    EXPECT_EQ(version(nullptr), L"121.0.2277.4 Beta");
}

TEST_F(LoaderEntryTest, FixedFolderReportsItsProductVersion) {
    const std::wstring dll = L"D:\\Fixed\\" + client_dll;
    system.files.insert(dll);
    // The DLL exists, so the runtime is found, but its version cannot be read. That error is
    // returned as it is. The version comes from the DLL, because a fixed folder may have any name.
    version(L"D:\\Fixed", HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND));
    system.product_versions[dll] = L"119.0.2151.97";
    EXPECT_EQ(version(L"D:\\Fixed"), L"119.0.2151.97");

    // The variable replaces the argument.
    system.environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"D:\\Missing";
    // The argument still names a usable folder, but the loader does not go back to it once the
    // variable has replaced it.
    version(L"D:\\Fixed", not_found);
}

TEST_F(LoaderEntryTest, SiblingLoaderTakesOverBothEntries) {
    system.sibling = SiblingLoader{&fake_sibling_version, &fake_sibling_create};
    // No runtime is installed on this machine, so an answer at all shows that the sibling is asked
    // before any search.
    EXPECT_EQ(version(nullptr), L"1.2.3.4 from the sibling");
    EXPECT_EQ(create_environment_with_options(system, nullptr, nullptr, nullptr, handler.Get()),
              S_FALSE);
    EXPECT_EQ(sibling_version_calls, 1);
    EXPECT_EQ(sibling_create_calls, 1);
    EXPECT_EQ(last_internal_call.calls, 0);
}

TEST_F(LoaderEntryTest, CreateNeedsAHandlerAndARuntime) {
    // The handler is checked first: no runtime is installed either, but the answer is E_POINTER
    // and not not_found.
    EXPECT_EQ(create_environment_with_options(system, nullptr, nullptr, nullptr, nullptr),
              E_POINTER);
    EXPECT_EQ(create_environment_with_options(system, nullptr, L"D:\\Data", nullptr, handler.Get()),
              not_found);
    EXPECT_EQ(create_environment_with_options(system,
                                              L"C:\\Program Files\\Microsoft\\Edge\\Application\\",
                                              nullptr, nullptr, handler.Get()),
              not_supported);
    // A failure found before the DLL runs is reported by the return value alone. Callers must
    // check it, since waiting for the handler would not end.
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(system.loaded_clients.empty());
}

TEST_F(LoaderEntryTest, CreateCallsTheInstalledRuntimesExport) {
    const auto folder = system.install(RegistryRoot::local_machine, stable_guid, L"120.0.1.0");
    ASSERT_EQ(create_environment_with_options(system, nullptr, L"D:\\Data", nullptr, handler.Get()),
              S_OK);
    // One entry means the DLL was asked for once, with the path the search had built.
    EXPECT_EQ(system.loaded_clients, std::vector{folder + L"\\" + client_dll});
    EXPECT_EQ(last_internal_call.calls, 1);
    EXPECT_TRUE(last_internal_call.check_running_instance);
    EXPECT_EQ(last_internal_call.runtime_type, 0);
    EXPECT_EQ(last_internal_call.user_data_folder, L"D:\\Data");
    // Exactly one completion: the loader leaves the handler to the client DLL and does not call it
    // a second time.
    EXPECT_EQ(completions, std::vector<HRESULT>{S_OK});
}

TEST_F(LoaderEntryTest, UserDataFolderComesFromOverrideArgumentOrDefault) {
    system.install(RegistryRoot::local_machine, stable_guid, L"120.0.1.0");
    // Empty text counts as no argument, so the default beside the executable is used.
    ASSERT_EQ(create_environment_with_options(system, nullptr, L"", nullptr, handler.Get()), S_OK);
    EXPECT_EQ(last_internal_call.user_data_folder, L"C:\\Apps\\Fendrel\\fendrel.exe.WebView2");
    ASSERT_EQ(create_environment_with_options(system, nullptr, L"Data", nullptr, handler.Get()),
              S_OK);
    EXPECT_EQ(last_internal_call.user_data_folder, L"C:\\Apps\\Fendrel\\Data");
    // The argument in the next call is absolute and valid, and the policy still replaces it.
    system.set_policy(RegistryRoot::current_user, L"UserDataFolder", L"fendrel.exe", L"E:\\Policy");
    ASSERT_EQ(create_environment_with_options(system, nullptr, L"D:\\Data", nullptr, handler.Get()),
              S_OK);
    EXPECT_EQ(last_internal_call.user_data_folder, L"E:\\Policy");
}

TEST_F(LoaderEntryTest, FixedFolderRuntimeIsTypeOne) {
    const std::wstring dll = L"C:\\Apps\\Fendrel\\Runtime\\" + client_dll;
    // There is no registry entry for this runtime; the DLL on disk and its export are enough. The
    // variable names the folder relative to the executable.
    system.files.insert(dll);
    system.client_dlls[dll] = &fake_create_internal;
    system.environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"Runtime";
    ASSERT_EQ(create_environment_with_options(system, nullptr, L"D:\\Data", nullptr, handler.Get()),
              S_OK);
    EXPECT_EQ(last_internal_call.runtime_type, 1);
}

TEST_F(LoaderEntryTest, LoadFailureOfTheClientIsReturned) {
    system.install(RegistryRoot::local_machine, stable_guid, L"120.0.1.0");
    // Drops the exports but keeps the registry entry and the file, so the search succeeds and the
    // failure comes from loading.
    system.client_dlls.clear();
    EXPECT_EQ(create_environment_with_options(system, nullptr, nullptr, nullptr, handler.Get()),
              HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    EXPECT_TRUE(completions.empty());
}

TEST_F(LoaderEntryTest, ArgumentOverrideIsAppendedToTheOptions) {
    system.install(RegistryRoot::local_machine, stable_guid, L"120.0.1.0");
    system.environment[L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"] = L"--lang=fr";

    // Without options, a fresh set carries the override alone.
    ASSERT_EQ(create_environment_with_options(system, nullptr, nullptr, nullptr, handler.Get()),
              S_OK);
    EXPECT_NE(last_internal_call.options, nullptr);
    EXPECT_EQ(last_internal_call.additional_arguments, L"--lang=fr");

    const auto options = platform::win32::make_com_object<EnvironmentOptions>();
    // The caller's own argument must survive: the override is added after it with a space and does
    // not replace it.
    options->put_AdditionalBrowserArguments(L"--mute-audio");
    ASSERT_EQ(
        create_environment_with_options(system, nullptr, nullptr, options.Get(), handler.Get()),
        S_OK);
    // The same object must reach the DLL, not a copy. The cast goes through the base options
    // interface because an object with several COM interfaces has more than one IUnknown base.
    EXPECT_EQ(last_internal_call.options,
              static_cast<IUnknown*>(static_cast<ICoreWebView2EnvironmentOptions*>(options.Get())));
    EXPECT_EQ(last_internal_call.additional_arguments, L"--mute-audio --lang=fr");
}

TEST_F(LoaderEntryTest, OptionsChooseTheChannelsUnlessOverridden) {
    system.install(RegistryRoot::local_machine, stable_guid, L"120.0.1.0");
    const auto dev_folder = system.install(RegistryRoot::current_user, dev_guid, L"123.0.1.0");
    const auto options = platform::win32::make_com_object<EnvironmentOptions>();
    // Stable is installed and would win by default, so loading dev shows that the channels in the
    // options reached the search.
    options->put_ReleaseChannels(dev | canary);
    ASSERT_EQ(
        create_environment_with_options(system, nullptr, nullptr, options.Get(), handler.Get()),
        S_OK);
    EXPECT_EQ(system.loaded_clients.back(), dev_folder + L"\\" + client_dll);

    // The variable replaces the channels in the options: with index 0 only stable remains, and the
    // dev runtime is no longer a candidate.
    system.environment[L"WEBVIEW2_RELEASE_CHANNELS"] = L"0";
    ASSERT_EQ(
        create_environment_with_options(system, nullptr, nullptr, options.Get(), handler.Get()),
        S_OK);
    EXPECT_NE(system.loaded_clients.back(), dev_folder + L"\\" + client_dll);
}

}  // namespace
}  // namespace fendrel::window::webview2
