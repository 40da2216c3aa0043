#include "platform/random.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/system_function.hpp"

namespace fendrel::platform {

namespace {

// ProcessPrng is declared in no MinGW header; it always fills the whole buffer and returns TRUE.
using ProcessPrngFunction = BOOL WINAPI(PBYTE data, SIZE_T size);

// The function, or why it could not be found.
struct ProcessPrng {
    ProcessPrngFunction* call = nullptr;
    DWORD error = 0;
};

ProcessPrng find_process_prng() {
    ProcessPrng found;
    found.call = win32::find_function<ProcessPrngFunction>(L"bcryptprimitives.dll", "ProcessPrng");
    if (found.call == nullptr) {
        found.error = GetLastError();
    }
    return found;
}

// FIXME: Wine 8 ships no bcryptprimitives.dll, so the shell could not draw its invoke key there.
// BCryptGenRandom with the system-preferred generator is the same OS source behind an older
// entry point. Remove once the Wine used for testing has ProcessPrng.
using BCryptGenRandomFunction = LONG WINAPI(void* algorithm, PUCHAR buffer, ULONG size,
                                            ULONG flags);
constexpr ULONG bcrypt_use_system_preferred_rng = 0x00000002;

base::Result<void> fill_with_bcrypt(std::span<std::uint8_t> buffer, DWORD prng_error) {
    static const auto bcrypt_gen_random =
        win32::find_function<BCryptGenRandomFunction>(L"bcrypt.dll", "BCryptGenRandom");
    if (bcrypt_gen_random == nullptr) {
        return std::unexpected(base::Error(
            "no cryptographic random source: ProcessPrng of bcryptprimitives.dll is unavailable",
            static_cast<std::int64_t>(prng_error)));
    }
    // Its size is a ULONG, so large buffers go in pieces.
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const auto piece =
            static_cast<ULONG>(std::min<std::size_t>(buffer.size() - filled, 1u << 30));
        const LONG status = bcrypt_gen_random(nullptr, buffer.data() + filled, piece,
                                              bcrypt_use_system_preferred_rng);
        if (status < 0) {
            return std::unexpected(
                base::Error("BCryptGenRandom failed", static_cast<std::int64_t>(status)));
        }
        filled += piece;
    }
    return {};
}

}  // namespace

base::Result<void> fill_random(std::span<std::uint8_t> buffer) {
    // Looked up once, on first use, and kept for the life of the process.
    static const ProcessPrng process_prng = find_process_prng();
    if (buffer.empty()) {
        return {};
    }
    if (process_prng.call == nullptr) {
        return fill_with_bcrypt(buffer, process_prng.error);
    }
    if (!process_prng.call(buffer.data(), buffer.size())) {
        return std::unexpected(base::Error("ProcessPrng failed"));
    }
    return {};
}

}  // namespace fendrel::platform
