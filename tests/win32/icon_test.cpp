/*
 * Converts pixel data to a Windows icon and back, and loads the icon group out of the built
 * executable. The round trip compares bytes with a generated image, while the loading tests look
 * at the size and a few alpha values. The executable is opened once per test through the fixture,
 * whose library handle the loader reads from.
 */
#include "window/win32/icon.hpp"

#include <gtest/gtest.h>

#include "app/win32/icon_loader.hpp"
#include "platform/win32/system_error.hpp"

namespace fendrel::window::win32 {
namespace {

// The colour depends on the position, so swapped channels or flipped rows change the bytes: the
// pixel at x 2, y 3 is 14, 15, 198, 255.
window::Image gradient(std::uint32_t width, std::uint32_t height) {
    window::Image image;
    image.width = width;
    image.height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            image.rgba.push_back(static_cast<std::uint8_t>(x * 7));
            image.rgba.push_back(static_cast<std::uint8_t>(y * 5));
            image.rgba.push_back(static_cast<std::uint8_t>(200 - x));
            image.rgba.push_back(255);
        }
    }
    return image;
}

TEST(Icon, AnImageSurvivesTheWayThroughAnIcon) {
    // Width and height differ, so that mixing them up would show.
    const window::Image image = gradient(24, 16);
    auto icon = icon_from_image(image);
    ASSERT_TRUE(icon) << icon.error().diagnostic();
    auto back = image_from_icon(icon->get(), 24, 16);
    ASSERT_TRUE(back) << back.error().diagnostic();
    EXPECT_EQ(back->width, 24U);
    EXPECT_EQ(back->height, 16U);
    // Rows from the top, red first.
    EXPECT_EQ(back->rgba, image.rgba);
}

TEST(Icon, MismatchedPixelsAreRefused) {
    window::Image image = gradient(4, 4);
    // A 4 x 4 image needs 64 bytes; this leaves 63.
    image.rgba.pop_back();
    EXPECT_FALSE(icon_from_image(image));
    image.width = 0;
    EXPECT_FALSE(icon_from_image(image));
}

TEST(Icon, MonochromeIconsAreNotSupported) {
    // At one bit per pixel a row of 16 takes 2 bytes, so each mask has 32.
    const BYTE and_mask[2 * 16] = {};
    const BYTE xor_mask[2 * 16] = {};
    const platform::win32::UniqueIcon icon(
        CreateIcon(GetModuleHandleW(nullptr), 16, 16, 1, 1, and_mask, xor_mask));
    ASSERT_TRUE(icon);
    const auto image = image_from_icon(icon.get(), 16, 16);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().message(), "monochrome icons are not supported");
}

// The executable's own icon group, read the way start-up reads it.
class ExecutableIcon : public testing::Test {
  protected:
    void SetUp() override {
        // Mapped as data, so the resources can be read without running the program's entry point.
        module.reset(LoadLibraryExW(platform::win32::to_wide(FENDREL_EXECUTABLE).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(module) << platform::win32::system_error_text(GetLastError());
    }
    platform::win32::UniqueLibrary module;
};

TEST_F(ExecutableIcon, LoadsAtTheSystemIconSizeWithAlpha) {
    const auto image = app::win32::load_icon_image(module.get(), 48, 48);
    ASSERT_TRUE(image) << image.error().diagnostic();
    EXPECT_EQ(image->width, 48U);
    EXPECT_EQ(image->height, 48U);
    ASSERT_EQ(image->rgba.size(), 48U * 48U * 4U);
    // Four bytes per pixel with alpha last: (24, 30) reads byte (30 * 48 + 24) * 4 + 3 = 5859 of
    // the 9216 asserted above.
    auto alpha = [&](int x, int y) { return image->rgba[(y * 48 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);      // the tile's rounded corner is transparent
    EXPECT_EQ(alpha(24, 30), 255);  // its middle is opaque
}

TEST_F(ExecutableIcon, AMetricBelowOneMeans32Pixels) {
    // Zero and a negative number are both tried, one on each side.
    const auto image = app::win32::load_icon_image(module.get(), 0, -5);
    ASSERT_TRUE(image) << image.error().diagnostic();
    EXPECT_EQ(image->width, 32U);
    EXPECT_EQ(image->height, 32U);
}

TEST(IconLoader, AModuleWithoutTheIconGroupFails) {
    // This test program has no icon resources.
    EXPECT_FALSE(app::win32::load_icon_image(GetModuleHandleW(nullptr), 32, 32));
}

}  // namespace
}  // namespace fendrel::window::win32
