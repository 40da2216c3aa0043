/*
 * Reads file paths out of an OLE data object and reports each stage of a drag over a window
 * through one callback. DragEnter and Drop both extract the paths afresh, while DragOver, which
 * receives no data object, relies on the flag DragEnter stored. Screen points are converted to
 * client coordinates before they are reported.
 */
#include "window/win32/file_drop_target.hpp"

#include <shellapi.h>
#include <shobjidl.h>

#include <memory>

#include "platform/win32/system_error.hpp"

namespace fendrel::window::win32 {

namespace {

std::vector<base::FilePath> paths_from_hdrop(IDataObject* data) {
    std::vector<base::FilePath> paths;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) {
        return paths;
    }
    // The medium belongs to the caller once GetData succeeds. This guard frees it on every return,
    // including the one after a failed lock, and on the normal path only after GlobalUnlock has
    // run.
    const std::unique_ptr<STGMEDIUM, decltype(&ReleaseStgMedium)> release(&medium,
                                                                          &ReleaseStgMedium);
    const auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    if (drop == nullptr) {
        return paths;
    }
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The reported length leaves out the terminating null, which the call still writes; the
        // extra element holds it and the resize drops it again.
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back({platform::win32::to_utf8(path)});
    }
    GlobalUnlock(medium.hGlobal);
    return paths;
}

std::vector<base::FilePath> paths_from_shell_items(IDataObject* data) {
    std::vector<base::FilePath> paths;
    Microsoft::WRL::ComPtr<IShellItemArray> items;
    if (FAILED(SHCreateShellItemArrayFromDataObject(data, IID_PPV_ARGS(&items)))) {
        return paths;
    }
    DWORD count = 0;
    items->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        Microsoft::WRL::ComPtr<IShellItem> item;
        PWSTR name = nullptr;
        // Items without a file system path, such as purely virtual shell objects, fail here and
        // are skipped.
        if (SUCCEEDED(items->GetItemAt(i, &item)) &&
            SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name))) {
            // The shell allocates the name with the COM task allocator, so it must be freed with
            // CoTaskMemFree.
            const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(name, &CoTaskMemFree);
            paths.push_back({platform::win32::to_utf8(name)});
        }
    }
    return paths;
}

}  // namespace

std::vector<base::FilePath> dragged_paths(IDataObject* data) {
    if (data == nullptr) {
        return {};
    }
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // The format offered decides the route: once CF_HDROP is available, an empty result from it is
    // final and shell items are not tried.
    if (data->QueryGetData(&format) == S_OK) {
        return paths_from_hdrop(data);
    }
    return paths_from_shell_items(data);
}

FileDropTarget::FileDropTarget(HWND window, Report report)
    : window_(window), report_(std::move(report)) {}

PhysicalPosition FileDropTarget::client_position(POINTL point) const {
    POINT client{point.x, point.y};
    ScreenToClient(window_, &client);
    return {static_cast<std::int32_t>(client.x), static_cast<std::int32_t>(client.y)};
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    std::vector<base::FilePath> paths = dragged_paths(data);
    // Kept for the DragOver calls that follow, so the cursor effect stays the same until the drag
    // leaves or drops.
    carries_files_ = !paths.empty();
    if (effect != nullptr) {
        *effect = carries_files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    // Reported even when no paths were found; the list is then empty.
    report_(DragEntered{std::move(paths), client_position(point)});
    return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
    if (effect != nullptr) {
        *effect = carries_files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    report_(DragMoved{client_position(point)});
    return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
    carries_files_ = false;
    report_(DragLeft{});
    return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    std::vector<base::FilePath> paths = dragged_paths(data);
    if (effect != nullptr) {
        *effect = paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    }
    // A drop ends the drag without a DragLeave, so the flag is reset here as well.
    carries_files_ = false;
    report_(DragDropped{std::move(paths), client_position(point)});
    return S_OK;
}

}  // namespace fendrel::window::win32
