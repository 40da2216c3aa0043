/*
 * Turns the compiled-in icon file into pixbufs for GTK and into one raw RGBA image for the window
 * settings. Both public functions split the file into its images anew, then use the same decoder,
 * which feeds a gdk-pixbuf loader picked by the image's format. Errors are passed up as results.
 */
#include "app/linux/product_icons.hpp"

#include <algorithm>
#include <span>

#include "app/icon_directory.hpp"
#include "product_icon.hpp"

namespace fendrel::app::gtk {

namespace {

using platform::gtk::GObjectRef;
using platform::gtk::OwnedError;

constexpr std::uint32_t kWindowIconSize = 32;

base::Result<GObjectRef<GdkPixbuf>> decode(const IconImage& image) {
    // Naming the type keeps the loader from guessing the format; whatever is not png goes to the
    // ico decoder.
    const char* type = image.format == IconImageFormat::png ? "png" : "ico";
    OwnedError error;
    const auto loader =
        GObjectRef<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type(type, error.out()));
    if (!loader) {
        return std::unexpected(
            base::Error(std::string("no image loader for ") + type + ": " + error.message()));
    }
    // Closing tells the loader that no more bytes follow, so a truncated image may be reported
    // only there.
    if (!gdk_pixbuf_loader_write(loader.get(), image.data.data(), image.data.size(), error.out()) ||
        !gdk_pixbuf_loader_close(loader.get(), error.out())) {
        return std::unexpected(
            base::Error(std::string("the icon image cannot be read: ") + error.message()));
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (pixbuf == nullptr) {
        return std::unexpected(base::Error("the icon image is empty"));
    }
    // The loader owns this pixbuf, so a reference is added to keep it alive after the loader is
    // released on return.
    return GObjectRef<GdkPixbuf>::retain(pixbuf);
}

std::span<const std::uint8_t> icon_file() {
    const std::string_view bytes = resources::icon_ico();
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

base::Result<std::vector<GObjectRef<GdkPixbuf>>> product_icons() {
    auto images = split_icon_directory(icon_file());
    if (!images) {
        return std::unexpected(images.error());
    }
    std::ranges::sort(*images, {}, &IconImage::width);
    std::vector<GObjectRef<GdkPixbuf>> icons;
    for (const IconImage& image : *images) {
        auto pixbuf = decode(image);
        if (!pixbuf) {
            return std::unexpected(pixbuf.error());
        }
        icons.push_back(std::move(*pixbuf));
    }
    return icons;
}

base::Result<window::Image> load_default_window_icon() {
    auto images = split_icon_directory(icon_file());
    if (!images) {
        return std::unexpected(images.error());
    }
    const auto found = std::ranges::find(*images, kWindowIconSize, &IconImage::width);
    if (found == images->end()) {
        return std::unexpected(base::Error("the icon has no 32 x 32 image"));
    }
    auto decoded = decode(*found);
    if (!decoded) {
        return std::unexpected(decoded.error());
    }
    // FALSE means no colour is made transparent; the new pixbuf has four bytes per pixel, which
    // the copy below relies on.
    GdkPixbuf* rgba = gdk_pixbuf_add_alpha(decoded->get(), FALSE, 0, 0, 0);
    const auto owner = GObjectRef<GdkPixbuf>::adopt(rgba);
    const int width = gdk_pixbuf_get_width(rgba);
    const int height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guint8* pixels = gdk_pixbuf_read_pixels(rgba);
    window::Image image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Rows are copied singly because the stride may exceed width * 4. A 32 x 32 image gives 32
    // runs of 128 bytes, 4096 in all, without padding.
    for (int row = 0; row < height; ++row) {
        const guint8* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        image.rgba.insert(image.rgba.end(), line, line + static_cast<std::ptrdiff_t>(width) * 4);
    }
    return image;
}

}  // namespace fendrel::app::gtk
