/*
 * Answers path lookups by asking Windows on each call and keeps no result. Shell folders are
 * looked up by their identifier, while the temporary folder, the executable's folder and the
 * current directory are read through a buffer that grows until the path fits. Paths come back as
 * UTF-8, and a failed lookup gives an empty optional with no error detail.
 */
#include "app/win32/known_folders.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/known_folder.hpp"
#include "platform/win32/system_error.hpp"

namespace fendrel::app::win32 {

namespace {

std::optional<std::string> shell_folder(REFKNOWNFOLDERID id) {
    const auto path = platform::win32::known_folder_path(id);
    if (!path) {
        return std::nullopt;
    }
    return platform::win32::to_utf8(*path);
}

// A path the system writes into a buffer, growing the buffer until it fits.
template <class Fill>
std::optional<std::string> buffered_path(Fill fill) {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::nullopt;
        }
        // On success the count leaves out the terminator, so it is strictly below the buffer size;
        // the resize then drops the unused tail.
        if (length < buffer.size()) {
            buffer.resize(length);
            return platform::win32::to_utf8(buffer);
        }
        // A count that is too large is the size needed: from 260 characters, a need of 300 grows
        // the buffer to 520 and a need of 900 to 901. A cut module path reports 260 of 260 and
        // also leads to 520, so the doubling is what moves that case on.
        buffer.resize(std::max<std::size_t>(length + 1, buffer.size() * 2));
    }
}

}  // namespace

std::optional<std::string> KnownFolders::known_folder(bridge::KnownFolder folder) const {
    using K = bridge::KnownFolder;
    switch (folder) {
        case K::home:
            return shell_folder(FOLDERID_Profile);
        case K::config:
        case K::roaming_app_data:
            return shell_folder(FOLDERID_RoamingAppData);
        case K::local_app_data:
        case K::cache:
            return shell_folder(FOLDERID_LocalAppData);
        case K::desktop:
            return shell_folder(FOLDERID_Desktop);
        case K::documents:
            return shell_folder(FOLDERID_Documents);
        case K::downloads:
            return shell_folder(FOLDERID_Downloads);
        case K::pictures:
            return shell_folder(FOLDERID_Pictures);
        case K::music:
            return shell_folder(FOLDERID_Music);
        case K::videos:
            return shell_folder(FOLDERID_Videos);
        case K::public_documents:
            return shell_folder(FOLDERID_PublicDocuments);
        case K::templates:
            return shell_folder(FOLDERID_Templates);
        case K::temp:
            return buffered_path(
                [](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
        case K::executable_folder: {
            auto path = buffered_path([](wchar_t* buffer, DWORD size) {
                const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
                return length == size ? size : length;  // a cut path asks for more room
            });
            if (!path) {
                return std::nullopt;
            }
            // Keeps what precedes the last separator: "C:\tools\app.exe" gives "C:\tools".
            const std::size_t slash = path->find_last_of("\\/");
            return slash == std::string::npos ? std::nullopt
                                              : std::optional<std::string>(path->substr(0, slash));
        }
    }
    // Reached only by a value outside the cases above.
    return std::nullopt;
}

std::optional<std::string> KnownFolders::current_directory() const {
    return buffered_path(
        [](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

}  // namespace fendrel::app::win32
