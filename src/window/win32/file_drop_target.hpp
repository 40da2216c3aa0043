#pragma once

#include <ole2.h>
#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <vector>

#include "platform/win32/com_object.hpp"
#include "window/window_events.hpp"

// An OLE drop target that reports files dragged over a window as the window's drag events.
namespace fendrel::window::win32 {

// The file paths a drag carries: the shell's file list, else its item array.
std::vector<base::FilePath> dragged_paths(IDataObject* data);

class FileDropTarget final : public platform::win32::ComObject<FileDropTarget, IDropTarget> {
  public:
    using Report = std::function<void(const WindowEvent&)>;

    // `window` is the window positions are reported relative to (its client area).
    FileDropTarget(HWND window, Report report);

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                   DWORD* effect) override;

  private:
    PhysicalPosition client_position(POINTL point) const;

    HWND window_;
    Report report_;
    bool carries_files_ = false;
};

}  // namespace fendrel::window::win32
