#include "platform/win32/known_folder.hpp"

#include "platform/win32/cotaskmem.hpp"

namespace fendrel::platform::win32 {

std::optional<std::wstring> known_folder_path(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    // The buffer is the caller's even when the call fails.
    const CoTaskMemString owner(path);
    if (FAILED(result) || path == nullptr) {
        return std::nullopt;
    }
    return std::wstring(path);
}

}  // namespace fendrel::platform::win32
