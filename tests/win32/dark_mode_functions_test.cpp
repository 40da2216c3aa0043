// The theme library's dark-mode functions are found by ordinal only: each role must take the
// export of its own ordinal, or a wrong number would pass unnoticed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "window/win32/system_theme.hpp"

namespace fendrel::window::win32 {
namespace {

std::vector<std::string> calls;

bool WINAPI should_use_dark() {
    calls.push_back("132 ShouldAppsUseDarkMode");
    return true;
}
int WINAPI set_mode(int mode) {
    calls.push_back("135 SetPreferredAppMode " + std::to_string(mode));
    return 0;
}
void WINAPI refresh() {
    calls.push_back("104 RefreshImmersiveColorPolicyState");
}
// Every other ordinal near the right ones answers with a decoy that says which it was.
template <WORD Ordinal>
void WINAPI decoy() {
    calls.push_back("decoy " + std::to_string(Ordinal));
}

// The library's export table as the lookup sees it.
void* fake_export(WORD ordinal) {
    static const std::map<WORD, void*> table{
        {103, reinterpret_cast<void*>(&decoy<103>)},
        {104, reinterpret_cast<void*>(&refresh)},
        {105, reinterpret_cast<void*>(&decoy<105>)},
        {131, reinterpret_cast<void*>(&decoy<131>)},
        {132, reinterpret_cast<void*>(&should_use_dark)},
        {133, reinterpret_cast<void*>(&decoy<133>)},
        {134, reinterpret_cast<void*>(&decoy<134>)},
        {135, reinterpret_cast<void*>(&set_mode)},
        {136, reinterpret_cast<void*>(&decoy<136>)},
    };
    const auto found = table.find(ordinal);
    return found != table.end() ? found->second : nullptr;
}

void* no_exports(WORD) {
    return nullptr;
}

constexpr OsVersion kWindows10{10, 0, 19045};
constexpr OsVersion kWindows10Before1809{10, 0, 17134};

TEST(DarkModeFunctions, EachRoleTakesTheExportOfItsOrdinal) {
    const DarkModeFunctions functions = dark_mode_functions(&fake_export);
    calls.clear();
    opt_into_dark_mode(kWindows10, functions);
    EXPECT_EQ(SystemThemeSources(kPersonalizeKey, functions).should_apps_use_dark_mode(), true);
    EXPECT_EQ(calls, (std::vector<std::string>{"135 SetPreferredAppMode 1",
                                               "104 RefreshImmersiveColorPolicyState",
                                               "132 ShouldAppsUseDarkMode"}));
}

TEST(DarkModeFunctions, ASystemWithoutThemIsLeftAlone) {
    calls.clear();
    // Too old for dark mode: nothing is called even where the exports are there.
    opt_into_dark_mode(kWindows10Before1809, dark_mode_functions(&fake_export));
    // A library without the exports: nothing to call, and no answer to the query.
    const DarkModeFunctions none = dark_mode_functions(&no_exports);
    opt_into_dark_mode(kWindows10, none);
    EXPECT_EQ(SystemThemeSources(kPersonalizeKey, none).should_apps_use_dark_mode(), std::nullopt);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace fendrel::window::win32
