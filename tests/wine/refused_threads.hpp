#pragma once

// Test builds only: from the call on, the system refuses every thread this executable asks for
// itself, as it does when there is no room for another stack. Exhausting the address space for
// real is not an option under Wine: reserving the tens of TiB of a 64-bit process stalls it.
// The executable's own import of CreateThread is redirected; the program's code is unchanged.
#include <windows.h>

#include <cstring>

namespace fendrel::testing {

namespace refused_threads_detail {

inline HANDLE WINAPI refuse_thread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                   DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

}  // namespace refused_threads_detail

// True when the executable's import of CreateThread was found and redirected.
inline bool refuse_new_threads() {
    auto* const image = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    bool redirected = false;
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(image + imports.VirtualAddress);
         imports.VirtualAddress != 0 && library->Name != 0; ++library) {
        if (library->OriginalFirstThunk == 0) {
            continue;
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(image + library->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(image + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* by_name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(image + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), "CreateThread") != 0) {
                continue;
            }
            DWORD previous = 0;
            if (VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                               &previous) == FALSE) {
                return false;
            }
            slots->u1.Function =
                reinterpret_cast<ULONG_PTR>(&refused_threads_detail::refuse_thread);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, previous, &previous);
            redirected = true;
        }
    }
    return redirected;
}

}  // namespace fendrel::testing
