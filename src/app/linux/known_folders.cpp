/*
 * Answers folder lookups from GLib's user directories and, for the program's own folder and the
 * working directory, from std::filesystem. Every GLib path goes through one helper that turns a
 * null or empty string into nullopt, and filesystem errors become nullopt too, so callers see one
 * form of absence and no error detail. Nothing is cached here.
 */
#include "app/linux/known_folders.hpp"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace fendrel::app::gtk {

namespace {

// GLib keeps ownership of the strings passed in, so the result is a copy and nothing is freed.
std::optional<std::string> text(const char* path) {
    if (path == nullptr || *path == '\0') {
        return std::nullopt;
    }
    return std::string(path);
}

std::optional<std::string> special(GUserDirectory directory) {
    return text(g_get_user_special_dir(directory));
}

}  // namespace

std::optional<std::string> KnownFolders::known_folder(bridge::KnownFolder folder) const {
    using K = bridge::KnownFolder;
    switch (folder) {
        case K::home:
            return text(g_get_home_dir());
        case K::config:
            return text(g_get_user_config_dir());
        // Both kinds share one user data directory, so equal file names under them collide.
        case K::roaming_app_data:
        case K::local_app_data:
            return text(g_get_user_data_dir());
        case K::cache:
            return text(g_get_user_cache_dir());
        case K::desktop:
            return special(G_USER_DIRECTORY_DESKTOP);
        case K::documents:
            return special(G_USER_DIRECTORY_DOCUMENTS);
        case K::downloads:
            return special(G_USER_DIRECTORY_DOWNLOAD);
        case K::pictures:
            return special(G_USER_DIRECTORY_PICTURES);
        case K::music:
            return special(G_USER_DIRECTORY_MUSIC);
        case K::videos:
            return special(G_USER_DIRECTORY_VIDEOS);
        case K::public_documents:
            return special(G_USER_DIRECTORY_PUBLIC_SHARE);
        case K::templates:
            return special(G_USER_DIRECTORY_TEMPLATES);
        case K::temp:
            return text(g_get_tmp_dir());
        // The link names the running binary, so a target of /opt/x/bin/app yields /opt/x/bin,
        // whatever the working directory is.
        case K::executable_folder: {
            std::error_code error;
            const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
            if (error) {
                return std::nullopt;
            }
            return executable.parent_path().string();
        }
    }
    return std::nullopt;
}

std::optional<std::string> KnownFolders::current_directory() const {
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    if (error) {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace fendrel::app::gtk
