/*
 * Turns Win32 codes and HRESULTs into error values with readable text, and converts between UTF-8
 * and UTF-16. Each error builder reaches system_description(), which asks the system for wide
 * text, trims it and passes it through to_utf8(). last_error() only reads the thread's code and
 * continues in system_error(), while com_error() adds its own hexadecimal suffix.
 */
#include "platform/win32/system_error.hpp"

#include <cstdio>
#include <memory>

#include "platform/win32/unique_handle.hpp"

namespace fendrel::platform::win32 {

namespace {

// The system's description of a code, "Unknown error" when it has none.
std::string system_description(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system takes the address of the pointer where a buffer would go,
    // hence the cast. IGNORE_INSERTS leaves placeholders such as %1 in the text, as no arguments
    // are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Takes ownership before the string is built, so the buffer is freed even if that allocation
    // throws.
    const UniqueLocalMemory<wchar_t> owner(buffer);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    // System messages usually end in a line break, which would split the text from the code
    // appended after it.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    std::string result = to_utf8(text);
    if (result.empty()) {
        result = "Unknown error";
    }
    return result;
}

}  // namespace

// The code prints as signed, so 5 gives "(os error 5)" and 0x80070005 gives "(os error
// -2147024891)".
std::string system_error_text(DWORD code) {
    return system_description(code) + " (os error " + std::to_string(static_cast<long>(code)) + ")";
}

base::Error system_error(std::string what, DWORD code, std::source_location where) {
    return base::Error(std::move(what) + ": " + system_error_text(code), code, where);
}

// Call this before anything else on the thread can replace the last error code.
base::Error last_error(std::string what, std::source_location where) {
    return system_error(std::move(what), GetLastError(), where);
}

base::Error com_error(std::string what, HRESULT result, std::source_location where) {
    // HRESULTs are read in hexadecimal, as the system's documentation lists them.
    char code[16] = {};
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return base::Error(std::move(what) + ": " + system_description(static_cast<DWORD>(result)) +
                           " (HRESULT " + code + ")",
                       static_cast<std::int64_t>(result), where);
}

std::wstring to_wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    // The first call only measures and the second fills. The explicit length means the view needs
    // no terminator and none is counted: the two bytes of "é" give a size of 1.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

}  // namespace fendrel::platform::win32
