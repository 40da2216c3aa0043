/*
 * Registers drop targets and subclasses on a window and undoes them through move-only owners. The
 * factories return an owner only after the system call succeeds, so a non-null window_ means there
 * is something to undo.
 */
#include "platform/win32/window_owners.hpp"

#include "platform/win32/system_error.hpp"

namespace fendrel::platform::win32 {

base::Result<DropRegistration> DropRegistration::register_target(HWND window, IDropTarget* target) {
    if (const HRESULT result = RegisterDragDrop(window, target); FAILED(result)) {
        return std::unexpected(com_error("RegisterDragDrop failed", result));
    }
    return DropRegistration(window);
}

// Clearing window_ first makes a second call, or the destructor after an explicit reset, do
// nothing.
void DropRegistration::reset() {
    // A destroyed window took its registration along.
    if (const HWND window = std::exchange(window_, nullptr);
        window != nullptr && IsWindow(window)) {
        RevokeDragDrop(window);
    }
}

base::Result<WindowSubclass> WindowSubclass::install(HWND window, SUBCLASSPROC procedure,
                                                     UINT_PTR id, DWORD_PTR data) {
    // The system identifies a subclass by its procedure and id together, so the owner keeps both
    // for the removal.
    if (!SetWindowSubclass(window, procedure, id, data)) {
        return std::unexpected(last_error("SetWindowSubclass failed"));
    }
    return WindowSubclass(window, procedure, id);
}

void WindowSubclass::reset() {
    // A destroyed window took its subclasses along.
    if (const HWND window = std::exchange(window_, nullptr);
        window != nullptr && IsWindow(window)) {
        RemoveWindowSubclass(window, procedure_, id_);
    }
}

}  // namespace fendrel::platform::win32
