#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A broken invariant ends the run the way a crash does, so that the fuzzer keeps the input.
namespace fendrel::fuzz {

[[noreturn]] inline void invariant_broken(const char* condition, std::string_view detail,
                                          const char* file, int line) {
    std::fprintf(stderr, "\n== invariant broken at %s:%d\n   %s\n   %.*s\n", file, line, condition,
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Printable form of a text for a report: bytes outside visible ASCII as \xNN, at most 400 bytes.
inline std::string printable(std::string_view text) {
    constexpr std::size_t kMax = 400;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMax; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    if (text.size() > kMax) {
        out += "...";
    }
    return out;
}

}  // namespace fendrel::fuzz

// `detail` is built only when the check fails.
#define FENDREL_FUZZ_CHECK(condition, detail)                                            \
    do {                                                                                 \
        if (!(condition))                                                                \
            ::fendrel::fuzz::invariant_broken(#condition, std::string(detail), __FILE__, \
                                              __LINE__);                                 \
    } while (false)
