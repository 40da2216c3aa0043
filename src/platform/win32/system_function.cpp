/*
 * Finds a DLL already loaded in the process, else loads it from the system folder; null on
 * failure.
 */
#include "platform/win32/system_function.hpp"

namespace fendrel::platform::win32 {

HMODULE system_module(const wchar_t* name) {
    if (const HMODULE loaded = GetModuleHandleW(name)) {
        return loaded;
    }
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace fendrel::platform::win32
