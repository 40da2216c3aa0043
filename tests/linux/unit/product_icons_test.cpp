/*
 * Compares the icons the shell hands to GTK with the shipped icon file, which the test splits for
 * itself, and the default window icon with the 32 pixel image among those icons. The first test
 * covers which sizes are there and their order, the second the pixel bytes.
 */
#include "app/linux/product_icons.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ranges>

#include "app/icon_directory.hpp"

namespace fendrel::app::gtk {
namespace {

// The sizes in the shipped icon file, smallest first.
std::vector<std::uint32_t> sizes_in_icon_file() {
    std::ifstream in(FENDREL_ICON_FILE, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto images = split_icon_directory(bytes);
    EXPECT_TRUE(images) << images.error().message();
    std::vector<std::uint32_t> sizes;
    // A file that cannot be split has already failed the expectation above; the empty list lets
    // the helper return instead of reading a missing value.
    for (const IconImage& image : images.value_or(std::vector<IconImage>{})) {
        sizes.push_back(image.width);
    }
    std::ranges::sort(sizes);
    return sizes;
}

TEST(ProductIcons, EveryImageOfTheShippedIconSmallestFirst) {
    const auto icons = product_icons();
    ASSERT_TRUE(icons) << icons.error().message();
    std::vector<std::uint32_t> sizes;
    for (const auto& icon : *icons) {
        EXPECT_EQ(gdk_pixbuf_get_width(icon.get()), gdk_pixbuf_get_height(icon.get()));
        sizes.push_back(static_cast<std::uint32_t>(gdk_pixbuf_get_width(icon.get())));
    }
    EXPECT_EQ(sizes, sizes_in_icon_file());
    // Two empty lists would compare equal above, so this keeps the test from passing with no icons
    // at all.
    EXPECT_FALSE(sizes.empty());
}

// The settings' window icon is the 32 x 32 image, row by row without the loader's row padding,
// with its transparency.
TEST(ProductIcons, TheDefaultWindowIconIsThe32PixelImageAsRgba) {
    const auto image = load_default_window_icon();
    ASSERT_TRUE(image) << image.error().message();
    ASSERT_EQ(image->width, 32u);
    ASSERT_EQ(image->height, 32u);
    ASSERT_EQ(image->rgba.size(), 32u * 32u * 4u);

    const auto icons = product_icons();
    ASSERT_TRUE(icons);
    const auto found = std::ranges::find_if(
        *icons, [](const auto& icon) { return gdk_pixbuf_get_width(icon.get()) == 32; });
    ASSERT_NE(found, icons->end());
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(found->get()));
    // A row in the pixbuf may take more than its 32 * 4 = 128 bytes of pixels, so the source
    // advances by the stride and the packed copy by 128: row 2 starts at 2 * stride in one and at
    // byte 256 in the other.
    const int stride = gdk_pixbuf_get_rowstride(found->get());
    const guint8* pixels = gdk_pixbuf_read_pixels(found->get());
    for (int row = 0; row < 32; ++row) {
        EXPECT_TRUE(std::equal(pixels + row * stride, pixels + row * stride + 32 * 4,
                               image->rgba.begin() + row * 32 * 4))
            << "row " << row;
    }
    // Alpha is the fourth byte of a pixel, so pixel 1 has it at index 7. An image made fully
    // opaque on the way would fail here.
    const bool some_transparent = std::ranges::any_of(
        std::views::iota(0, 32 * 32), [&](int i) { return image->rgba[i * 4 + 3] < 255; });
    EXPECT_TRUE(some_transparent);
}

}  // namespace
}  // namespace fendrel::app::gtk
