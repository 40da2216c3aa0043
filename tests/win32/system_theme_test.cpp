/*
 * Runs SystemThemeSources and choose_theme against a real registry value. The fixture creates a
 * key and keeps it open, set_dword writes AppsUseLightTheme through that handle, and the sources
 * object reads it back by path. Creating the key before a test and deleting it afterwards leaves
 * the user's own setting untouched. High contrast comes from the machine, so the tests adapt to
 * it.
 */
#include "window/win32/system_theme.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/unique_handle.hpp"

namespace fendrel::window::win32 {
namespace {

// A key of this test's own under HKEY_CURRENT_USER, standing in for the personalisation key.
class ThemeRegistry : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps two test processes that run at once from sharing a key.
        key = L"Software\\Fendrel tests\\theme " + std::to_wstring(GetCurrentProcessId());
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        opened.reset(handle);
    }
    void TearDown() override {
        // Closes the handle before the key is deleted. TearDown also runs when SetUp has failed.
        opened.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    }
    void set_dword(DWORD value) {
        ASSERT_EQ(RegSetValueExW(opened.get(), L"AppsUseLightTheme", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
    }

    std::wstring key;
    platform::win32::UniqueRegistryKey opened;
};

TEST_F(ThemeRegistry, ReadsTheUsersAppThemeValue) {
    const SystemThemeSources sources(key);
    EXPECT_EQ(sources.apps_use_light_theme(), std::nullopt);
    // The same sources object must see 0 and later 1, so the value has to be read at each call,
    // not kept from construction.
    set_dword(0);
    EXPECT_EQ(sources.apps_use_light_theme(), 0U);
    set_dword(1);
    EXPECT_EQ(sources.apps_use_light_theme(), 1U);
}

TEST_F(ThemeRegistry, AValueOfAnotherTypeCannotBeRead) {
    const wchar_t text[] = L"0";
    ASSERT_EQ(RegSetValueExW(opened.get(), L"AppsUseLightTheme", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    EXPECT_EQ(SystemThemeSources(key).apps_use_light_theme(), std::nullopt);
}

TEST_F(ThemeRegistry, ADarkValueMakesADarkWindowUnlessHighContrastIsOn) {
    set_dword(0);
    const SystemThemeSources sources(key);
    // High contrast overrides the dark value, so the expected theme follows the machine; no answer
    // counts as off.
    const bool contrast = sources.high_contrast_on().value_or(false);
    EXPECT_EQ(choose_theme(true, std::nullopt, sources), contrast ? Theme::light : Theme::dark);
    set_dword(1);
    EXPECT_EQ(choose_theme(true, std::nullopt, sources), Theme::light);
}

TEST(SystemTheme, HighContrastCanBeAskedFor) {
    // The system answers; whether it is on depends on the machine.
    EXPECT_TRUE(SystemThemeSources().high_contrast_on().has_value());
}

}  // namespace
}  // namespace fendrel::window::win32
