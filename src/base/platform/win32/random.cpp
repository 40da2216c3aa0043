#include "base/random.hpp"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

namespace fendrel::base {

namespace {

struct ModuleCloser {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser>;

// A function of a System32 DLL, looked up at run time; the DLL stays loaded while this lives.
template <class Function>
struct SystemFunction {
    UniqueModule module;
    Function call = nullptr;
    DWORD error = 0;
};

template <class Function>
SystemFunction<Function> load_system_function(const wchar_t* dll, const char* name) {
    SystemFunction<Function> function;
    // Only from System32, so a DLL of the same name beside the executable is never picked up.
    function.module.reset(LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!function.module) {
        function.error = GetLastError();
        return function;
    }
    if (FARPROC address = GetProcAddress(function.module.get(), name)) {
        function.call = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    } else {
        function.error = GetLastError();
        function.module.reset();
    }
    return function;
}

// ProcessPrng is declared in no MinGW header; it always fills the whole buffer and returns TRUE.
using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE data, SIZE_T size);

// FIXME: Wine 8 ships no bcryptprimitives.dll, so the shell could not draw its invoke key there.
// BCryptGenRandom with the system-preferred generator is the same OS source behind an older
// entry point. Remove once the Wine used for testing has ProcessPrng.
using BCryptGenRandomFunction = LONG(WINAPI*)(void* algorithm, PUCHAR buffer, ULONG size,
                                              ULONG flags);
constexpr ULONG bcrypt_use_system_preferred_rng = 0x00000002;

Result<void> fill_with_bcrypt(std::span<std::uint8_t> buffer, DWORD prng_error) {
    static const auto bcrypt_gen_random =
        load_system_function<BCryptGenRandomFunction>(L"bcrypt.dll", "BCryptGenRandom");
    if (!bcrypt_gen_random.call) {
        return std::unexpected(Error(
            "no cryptographic random source: ProcessPrng of bcryptprimitives.dll is unavailable",
            static_cast<std::int64_t>(prng_error)));
    }
    // Its size is a ULONG, so large buffers go in pieces.
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const auto piece =
            static_cast<ULONG>(std::min<std::size_t>(buffer.size() - filled, 1u << 30));
        const LONG status = bcrypt_gen_random.call(nullptr, buffer.data() + filled, piece,
                                                   bcrypt_use_system_preferred_rng);
        if (status < 0) {
            return std::unexpected(
                Error("BCryptGenRandom failed", static_cast<std::int64_t>(status)));
        }
        filled += piece;
    }
    return {};
}

}  // namespace

Result<void> fill_random(std::span<std::uint8_t> buffer) {
    // Looked up once, on first use, and kept for the life of the process.
    static const auto process_prng =
        load_system_function<ProcessPrngFunction>(L"bcryptprimitives.dll", "ProcessPrng");
    if (buffer.empty())
        return {};
    if (!process_prng.call)
        return fill_with_bcrypt(buffer, process_prng.error);
    if (!process_prng.call(buffer.data(), buffer.size())) {
        return std::unexpected(Error("ProcessPrng failed"));
    }
    return {};
}

}  // namespace fendrel::base
