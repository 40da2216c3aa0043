#include "bridge/invoke_key.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/z85.hpp"
#include "platform/random.hpp"

namespace fendrel::bridge {

base::Result<std::string> generate_invoke_key() {
    std::array<std::uint8_t, 16> secret{};
    if (auto filled = platform::fill_random(secret); !filled)
        return std::unexpected(filled.error());
    std::optional<std::string> key = base::z85_encode(secret);
    // Wipe the raw bytes; only the encoded key is meant to live on.
    volatile std::uint8_t* wipe = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i)
        wipe[i] = 0;
    if (!key || key->size() != invoke_key_length)
        return std::unexpected(base::Error("invoke key encoding failed"));
    return std::move(*key);
}

namespace {

// Eight bytes of the text from `at`, zero past its end. Which bytes are read depends on the
// length alone.
std::uint64_t word_at(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    if (at < text.size())
        std::memcpy(&word, text.data() + at, std::min<std::size_t>(sizeof word, text.size() - at));
    return word;
}

}  // namespace

bool keys_equal(std::string_view a, std::string_view b) {
    // Every byte of the longer text is visited whatever the contents, so neither where the texts
    // first differ nor what they hold shows in the time taken; only the lengths do. Eight bytes
    // at a time, as a key is checked on every request.
    const std::size_t length = a.size() > b.size() ? a.size() : b.size();
    std::uint64_t difference = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < length; i += 8)
        difference |= word_at(a, i) ^ word_at(b, i);
    // Read back through a volatile so the optimiser cannot turn the loop into an early exit.
    volatile std::uint64_t result = difference;
    return result == 0;
}

}  // namespace fendrel::bridge
