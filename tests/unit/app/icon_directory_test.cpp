#include "app/icon_directory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fendrel::app {
namespace {

base::Bytes product_icon() {
    std::ifstream file(FENDREL_ICON_FILE, std::ios::binary);
    return base::Bytes(std::istreambuf_iterator<char>(file), {});
}

std::uint32_t u32_at(const base::Bytes& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

TEST(IconDirectory, EverySizeOfTheProductIconBecomesAOneImageFile) {
    const base::Bytes icon = product_icon();
    ASSERT_FALSE(icon.empty()) << FENDREL_ICON_FILE;
    auto images = split_icon_directory(icon);
    ASSERT_TRUE(images) << images.error().message();

    std::vector<std::uint32_t> sizes;
    for (const IconImage& image : *images) {
        sizes.push_back(image.width);
        EXPECT_EQ(image.width, image.height);
        if (image.format == IconImageFormat::png) {
            continue;
        }
        const base::Bytes& one = image.data;
        ASSERT_GE(one.size(), 22u);
        EXPECT_EQ(one[4], 1) << "one entry";
        const std::uint32_t size = u32_at(one, 14);
        EXPECT_EQ(u32_at(one, 18), 22u) << "the image follows the directory";
        EXPECT_EQ(one.size(), 22u + size);
    }
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{16, 24, 32, 48, 64, 256}));
    // The 256-pixel image is stored as PNG and is given as its PNG stream, byte for byte: icon
    // loaders refuse PNG inside an icon file, and the window then kept no product icon at all.
    const IconImage& large = images->back();
    ASSERT_EQ(large.format, IconImageFormat::png);
    EXPECT_EQ(std::string(large.data.begin(), large.data.begin() + 4), "\x89PNG");
    for (const IconImage& image : *images) {
        EXPECT_EQ(image.format == IconImageFormat::png, image.width == 256) << image.width;
    }
}

TEST(IconDirectory, MalformedFilesAreRefused) {
    const base::Bytes icon = product_icon();
    ASSERT_GT(icon.size(), 200u);
    base::Bytes cut(icon.begin(), icon.begin() + 200);  // entries point past the end
    base::Bytes cursor = icon;
    cursor[2] = 2;  // a cursor file, not an icon
    base::Bytes huge = icon;
    huge[6 + 8 + 3] = 0xff;  // the first image claims more bytes than there are
    const base::Bytes cases[] = {{}, {0, 0, 1}, cut, cursor, huge};
    for (const base::Bytes& bytes : cases) {
        EXPECT_FALSE(split_icon_directory(bytes)) << bytes.size();
    }
}

}  // namespace
}  // namespace fendrel::app
