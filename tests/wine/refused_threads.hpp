#pragma once

// Test builds only: from the call on, the system refuses every thread this executable asks for
// itself, as it does when there is no room for another stack. Exhausting the address space for
// real is not an option under Wine: reserving the tens of TiB of a 64-bit process stalls it.
#include <windows.h>

#include "../win32/import_redirect.hpp"

namespace fendrel::test_hooks {

namespace refused_threads_detail {

inline HANDLE WINAPI refuse_thread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                   DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

}  // namespace refused_threads_detail

// True when the executable's import of CreateThread was found and redirected.
inline bool refuse_new_threads() {
    return redirect_import("CreateThread",
                           reinterpret_cast<void*>(&refused_threads_detail::refuse_thread));
}

}  // namespace fendrel::test_hooks
