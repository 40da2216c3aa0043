/*
 * Converts between icon handles and RGBA images through 32-bit device-independent bitmaps. Both
 * directions describe the pixels with the same top-down header and swap red and blue, because GDI
 * stores blue first. GDI objects sit in owning wrappers, so an early error return frees whatever
 * was already made.
 */
#include "window/win32/icon.hpp"

#include <utility>
#include <vector>

#include "platform/win32/system_error.hpp"

namespace fendrel::window::win32 {

namespace {

// At 32 bits a pixel the rows need no padding, so width × height × 4 bytes is the exact buffer
// size both conversions rely on.
BITMAPINFO top_down_32bit(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Blue-green-red-alpha to red-green-blue-alpha and back: the same swap.
void swap_red_and_blue(base::Bytes& pixels) {
    // The bound leaves a trailing partial pixel untouched. Bytes 10, 20, 30, 40 become 30, 20, 10,
    // 40: green and alpha stay in place.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        std::swap(pixels[i], pixels[i + 2]);
    }
}

}  // namespace

base::Result<window::Image> image_from_icon(HICON icon, int width, int height) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) {
        return std::unexpected(platform::win32::last_error("GetIconInfo failed"));
    }
    // GetIconInfo creates new bitmaps that the caller must delete, so both are wrapped before any
    // check can return.
    const platform::win32::UniqueBitmap color(info.hbmColor);
    const platform::win32::UniqueBitmap mask(info.hbmMask);
    if (!color) {
        return std::unexpected(base::Error("monochrome icons are not supported"));
    }
    if (width < 1 || height < 1) {
        return std::unexpected(base::Error("icon size must be positive"));
    }

    window::Image image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // Widened to std::size_t first, so the product is not computed in 32 bits.
    image.rgba.resize(std::size_t{image.width} * image.height * 4);
    BITMAPINFO format = top_down_32bit(width, height);
    const platform::win32::WindowDc screen(nullptr);
    if (screen.get() == nullptr) {
        return std::unexpected(platform::win32::last_error("GetDC failed"));
    }
    const int rows = GetDIBits(screen.get(), color.get(), 0, static_cast<UINT>(height),
                               image.rgba.data(), &format, DIB_RGB_COLORS);
    if (rows != height) {
        return std::unexpected(base::Error("GetDIBits read " + std::to_string(rows) + " of " +
                                           std::to_string(height) + " rows"));
    }
    swap_red_and_blue(image.rgba);
    return image;
}

base::Result<platform::win32::UniqueIcon> icon_from_image(const window::Image& image) {
    // Checked before any copying, since the section made below holds exactly this many bytes.
    const std::size_t expected = std::size_t{image.width} * image.height * 4;
    if (image.width == 0 || image.height == 0 || image.rgba.size() != expected) {
        return std::unexpected(base::Error("image size does not match its pixels"));
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);

    BITMAPINFO format = top_down_32bit(width, height);
    void* bits = nullptr;
    platform::win32::UniqueBitmap color(
        CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!color || bits == nullptr) {
        return std::unexpected(platform::win32::last_error("CreateDIBSection failed"));
    }
    // The swap works in place and the image is const, so it runs on a copy.
    base::Bytes bgra = image.rgba;
    swap_red_and_blue(bgra);
    std::copy(bgra.begin(), bgra.end(), static_cast<std::uint8_t*>(bits));
    GdiFlush();

    // The alpha channel decides; the mask only has to exist and be clear.
    const std::vector<std::uint8_t> clear_mask(
        static_cast<std::size_t>((width + 15) / 16 * 2) * static_cast<std::size_t>(height), 0);
    // CreateBitmap expects mask rows padded to 16-bit words, hence the rounding above: a width of
    // 16 takes 2 bytes a row, a width of 17 takes 4.
    const platform::win32::UniqueBitmap mask(CreateBitmap(width, height, 1, 1, clear_mask.data()));
    if (!mask) {
        return std::unexpected(platform::win32::last_error("CreateBitmap failed"));
    }

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color.get();
    info.hbmMask = mask.get();
    // CreateIconIndirect copies both bitmaps, so the wrappers may delete theirs on return while
    // the icon lives on.
    platform::win32::UniqueIcon icon(CreateIconIndirect(&info));
    if (!icon) {
        return std::unexpected(platform::win32::last_error("CreateIconIndirect failed"));
    }
    return icon;
}

}  // namespace fendrel::window::win32
