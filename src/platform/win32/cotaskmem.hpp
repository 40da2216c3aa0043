#pragma once

#include <objbase.h>
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace fendrel::platform::win32 {

struct CoTaskMemDeleter {
    void operator()(void* memory) const noexcept { CoTaskMemFree(memory); }
};

// A string the callee allocated with CoTaskMemAlloc and the caller must free.
using CoTaskMemString = std::unique_ptr<wchar_t, CoTaskMemDeleter>;

// Receives a string through an LPWSTR* out-parameter and frees it: `call(text.put())`.
class CoTaskMemOutString {
  public:
    CoTaskMemOutString() = default;
    CoTaskMemOutString(const CoTaskMemOutString&) = delete;
    CoTaskMemOutString& operator=(const CoTaskMemOutString&) = delete;
    ~CoTaskMemOutString() { CoTaskMemFree(raw_); }

    // Frees what the slot held and hands it out empty.
    LPWSTR* put() noexcept {
        CoTaskMemFree(raw_);
        raw_ = nullptr;
        return &raw_;
    }
    LPCWSTR get() const noexcept { return raw_; }
    std::wstring_view view() const noexcept {
        return raw_ != nullptr ? std::wstring_view(raw_) : std::wstring_view();
    }

  private:
    LPWSTR raw_ = nullptr;
};

// A NUL-terminated copy in CoTaskMemAlloc memory (length + 1 units); null when out of memory.
CoTaskMemString co_task_mem_copy(std::wstring_view text);

// Writes a CoTaskMemAlloc copy of `text` to `out`: E_POINTER for a null `out`, E_OUTOFMEMORY
// when allocation fails (with `*out` null).
HRESULT copy_to_out(std::wstring_view text, LPWSTR* out) noexcept;

// The text of a possibly null wide string.
inline std::wstring_view view_of(LPCWSTR text) noexcept {
    return text != nullptr ? std::wstring_view(text) : std::wstring_view();
}

}  // namespace fendrel::platform::win32
