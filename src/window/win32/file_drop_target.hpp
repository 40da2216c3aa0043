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

// COM interfaces have no virtual destructor; the object is only ever destroyed as itself, by its
// last Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FileDropTarget final : public IDropTarget {
  public:
    using Report = std::function<void(const WindowEvent&)>;

    // `window` is the window positions are reported relative to (its client area).
    FileDropTarget(HWND window, Report report);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                   DWORD* effect) override;

  private:
    PhysicalPosition client_position(POINTL point) const;

    platform::win32::ReferenceCount references_;
    HWND window_;
    Report report_;
    bool carries_files_ = false;
};
#pragma GCC diagnostic pop

}  // namespace fendrel::window::win32
