/*
 * Checks an icon file's header and directory, then turns each entry into an image that stands
 * alone. The read helpers do no bounds checks, so the size checks must come before the reads they
 * cover. An image with the PNG signature is copied as it is; any other goes behind a new header
 * and a one-entry directory. One bad entry fails the whole call, so the caller gets no partial
 * list.
 */
#include "app/icon_directory.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace fendrel::app {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint16_t kIconType = 1;

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Each byte is widened to unsigned before its shift; promoted to int, a top byte of 0x80 or
    // more would reach the sign bit.
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void append_u16(base::Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void append_u32(base::Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
    }
}

bool is_png(std::span<const std::uint8_t> image) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return image.size() >= sizeof kSignature &&
           std::equal(std::begin(kSignature), std::end(kSignature), image.begin());
}

base::Error malformed(std::string what) {
    return base::Error("not a usable icon file: " + std::move(what));
}

}  // namespace

base::Result<std::vector<IconImage>> split_icon_directory(std::span<const std::uint8_t> icon) {
    if (icon.size() < kHeaderSize || read_u16(icon, 0) != 0 || read_u16(icon, 2) != kIconType) {
        return std::unexpected(malformed("no icon header"));
    }
    const std::size_t count = read_u16(icon, 4);
    // Two entries need 6 + 2 * 16 = 38 bytes. Past this check the loop can read every entry field.
    // A count of zero passes and yields an empty list.
    if (icon.size() < kHeaderSize + count * kEntrySize) {
        return std::unexpected(malformed("the directory reaches past the end"));
    }

    std::vector<IconImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kHeaderSize + i * kEntrySize;
        const std::uint32_t size = read_u32(icon, entry + 8);
        const std::uint32_t offset = read_u32(icon, entry + 12);
        // The offset is tested first so that the subtraction cannot wrap, while offset + size
        // could in 32 bits. In a 100-byte file, offset 90 passes with size 10 and fails with size
        // 11.
        if (size == 0 || offset > icon.size() || size > icon.size() - offset) {
            return std::unexpected(
                malformed("image " + std::to_string(i) + " reaches past the end"));
        }

        IconImage image;
        image.width = icon[entry] == 0 ? 256 : icon[entry];
        image.height = icon[entry + 1] == 0 ? 256 : icon[entry + 1];
        const auto image_bytes = icon.subspan(offset, size);
        if (is_png(image_bytes)) {
            image.format = IconImageFormat::png;
            image.data.assign(image_bytes.begin(), image_bytes.end());
            images.push_back(std::move(image));
            continue;
        }
        base::Bytes& out = image.data;
        out.reserve(kHeaderSize + kEntrySize + size);
        append_u16(out, 0);
        append_u16(out, kIconType);
        append_u16(out, 1);
        // The entry as it was, pointing at the image right after the one-entry directory.
        out.insert(out.end(), icon.begin() + static_cast<std::ptrdiff_t>(entry),
                   icon.begin() + static_cast<std::ptrdiff_t>(entry + 12));
        // Replaces the entry's last four bytes, its offset in the old file, with 6 + 16 = 22,
        // where the image now starts.
        append_u32(out, static_cast<std::uint32_t>(kHeaderSize + kEntrySize));
        out.insert(out.end(), icon.begin() + offset, icon.begin() + offset + size);
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace fendrel::app
