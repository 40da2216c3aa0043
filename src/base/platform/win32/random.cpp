#include "base/random.hpp"

#include <windows.h>

#include <memory>

namespace fendrel::base {

namespace {

// ProcessPrng is exported by bcryptprimitives.dll but declared in no MinGW header; it always
// fills the whole buffer and returns TRUE.
using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE data, SIZE_T size);

struct ModuleCloser {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser>;

struct PrngSource {
    UniqueModule module;
    ProcessPrngFunction process_prng = nullptr;
    DWORD load_error = 0;
};

PrngSource load_prng_source() {
    PrngSource source;
    // Only from System32, so a DLL of the same name beside the executable is never picked up.
    source.module.reset(LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!source.module) {
        source.load_error = GetLastError();
        return source;
    }
    FARPROC address = GetProcAddress(source.module.get(), "ProcessPrng");
    if (!address) {
        source.load_error = GetLastError();
        return source;
    }
    source.process_prng = reinterpret_cast<ProcessPrngFunction>(reinterpret_cast<void (*)()>(address));
    return source;
}

}  // namespace

Result<void> fill_random(std::span<std::uint8_t> buffer) {
    // Loaded once, on first use, and kept for the life of the process; never changed after initialisation.
    static const PrngSource source = load_prng_source();
    if (!source.process_prng) {
        return std::unexpected(Error("ProcessPrng of bcryptprimitives.dll is unavailable",
                                     static_cast<std::int64_t>(source.load_error)));
    }
    if (buffer.empty()) return {};
    if (!source.process_prng(buffer.data(), buffer.size())) {
        return std::unexpected(Error("ProcessPrng failed"));
    }
    return {};
}

}  // namespace fendrel::base
