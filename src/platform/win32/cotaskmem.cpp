/*
 * Copies wide text into COM task memory, which a CoTaskMemString owns until copy_to_out releases
 * it to the caller.
 */
#include "platform/win32/cotaskmem.hpp"

#include <cstring>

namespace fendrel::platform::win32 {

CoTaskMemString co_task_mem_copy(std::wstring_view text) {
    // For "abc" this asks for 4 units, 8 bytes with Windows' two-byte wchar_t.
    auto* memory = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (memory == nullptr) {
        return CoTaskMemString();
    }
    // An empty view may carry a null pointer, which memcpy must not get.
    if (!text.empty()) {
        std::memcpy(memory, text.data(), text.size() * sizeof(wchar_t));
    }
    memory[text.size()] = L'\0';
    return CoTaskMemString(memory);
}

HRESULT copy_to_out(std::wstring_view text, LPWSTR* out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = co_task_mem_copy(text).release();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace fendrel::platform::win32
