#pragma once

#include <windows.h>

// Newer system functions are looked up at run time, so that one executable runs on every
// supported Windows version and skips what a system lacks.
namespace fendrel::platform::win32 {

// The module of a system DLL, loaded from the system folder. It stays loaded for the rest of the
// process: these are system DLLs the process uses until its end.
HMODULE system_module(const wchar_t* name);

// The export `name` of the system DLL `module` as a function of type `Fn`, or null.
template <class Fn>
Fn* find_function(const wchar_t* module, const char* name) {
    const HMODULE handle = system_module(module);
    if (handle == nullptr) {
        return nullptr;
    }
    // Through void* because a function pointer cast between unrelated types is not portable.
    return reinterpret_cast<Fn*>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// An export that has no name, by its ordinal.
template <class Fn>
Fn* find_function(const wchar_t* module, WORD ordinal) {
    return find_function<Fn>(module, MAKEINTRESOURCEA(ordinal));
}

}  // namespace fendrel::platform::win32
