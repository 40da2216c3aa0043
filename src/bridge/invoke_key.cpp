#include "bridge/invoke_key.hpp"

#include <array>
#include <cstdint>

#include "base/ascii_scan.hpp"
#include "base/z85.hpp"
#include "platform/random.hpp"

namespace fendrel::bridge {

base::Result<std::string> generate_invoke_key() {
    std::array<std::uint8_t, 16> secret{};
    if (auto filled = platform::fill_random(secret); !filled) {
        return std::unexpected(filled.error());
    }
    std::optional<std::string> key = base::z85_encode(secret);
    // Wipe the raw bytes; only the encoded key is meant to live on.
    volatile std::uint8_t* wipe = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) {
        wipe[i] = 0;
    }
    if (!key || key->size() != invoke_key_length) {
        return std::unexpected(base::Error("invoke key encoding failed"));
    }
    return std::move(*key);
}

bool keys_equal(std::string_view a, std::string_view b) {
    // Every byte of the longer text is visited whatever the contents, so neither where the texts
    // first differ nor what they hold shows in the time taken; only the lengths do. Eight bytes
    // at a time, as a key is checked on every request.
    const std::size_t length = a.size() > b.size() ? a.size() : b.size();
    std::uint64_t difference = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < length; i += 8) {
        difference |= base::padded_word_at(a, i) ^ base::padded_word_at(b, i);
    }
    // Read back through a volatile so the optimiser cannot turn the loop into an early exit.
    volatile std::uint64_t result = difference;
    return result == 0;
}

}  // namespace fendrel::bridge
