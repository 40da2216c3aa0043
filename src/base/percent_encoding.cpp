/*
 * Percent-encodes and decodes byte strings with 256-bit membership tables built at compile time,
 * where every set after the first extends an earlier one. Both string loops track the start of an
 * uncopied run, flush it when a byte must change, and append the remaining tail after the loop.
 * The functions returning a string reserve the input's size and delegate to the appending ones.
 */
#include "base/percent_encoding.hpp"

namespace fendrel::base {
namespace detail {
namespace {

constexpr ByteSet with(ByteSet set, std::string_view bytes) {
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // The top two bits pick the word and the low six the bit: '`' is 96, so word 1, bit 32. OR
        // makes repeated bytes harmless, such as the '^' that kUserinfo inherits from kPath.
        set[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
    return set;
}

constexpr ByteSet c0_control_set() {
    ByteSet set{};
    for (unsigned b = 0; b < 256; ++b) {
        if (b < 0x20 || b > 0x7E) {
            set[b >> 6] |= std::uint64_t{1} << (b & 63);
        }
    }
    return set;
}

constexpr ByteSet kC0 = c0_control_set();
constexpr ByteSet kFragment = with(kC0, " \"<>`");
constexpr ByteSet kQuery = with(kC0, " \"#<>");
constexpr ByteSet kSpecialQuery = with(kQuery, "'");
constexpr ByteSet kPath = with(kQuery, "?^`{}");
constexpr ByteSet kUserinfo = with(kPath, "/:;=@[\\]^|");
constexpr ByteSet kComponent = with(kUserinfo, "$%&+,");
constexpr ByteSet kForm = with(kComponent, "!'()~");

}  // namespace

// The order must match PercentEncodeSet, whose values index this array.
const std::array<ByteSet, 8> kPercentEncodeSets = {
    kC0, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo, kComponent, kForm,
};

}  // namespace detail

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Folds 'A'..'F' onto 'a'..'f'; digits have already returned.
    c |= 0x20;
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}
}  // namespace

void percent_encode_append(std::string& out, unsigned char byte, PercentEncodeSet set) {
    if (in_percent_encode_set(byte, set)) {
        const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 15]};
        out.append(encoded, 3);
    } else {
        out.push_back(static_cast<char>(byte));
    }
}

void percent_encode_append(std::string& out, std::string_view bytes, PercentEncodeSet set) {
    std::size_t run = 0;  // start of the current run of bytes kept as they are
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!in_percent_encode_set(b, set)) {
            continue;
        }
        out.append(bytes.data() + run, i - run);
        const char encoded[3] = {'%', kHex[b >> 4], kHex[b & 15]};
        out.append(encoded, 3);
        run = i + 1;
    }
    out.append(bytes.data() + run, bytes.size() - run);
}

std::string percent_encode(std::string_view bytes, PercentEncodeSet set) {
    std::string out;
    out.reserve(bytes.size());
    percent_encode_append(out, bytes, set);
    return out;
}

void percent_decode_append(std::string& out, std::string_view input) {
    std::size_t run = 0;  // start of the bytes not yet copied
    // An escape needs three bytes, so a trailing "%4" is left for the final append.
    for (std::size_t i = 0; i + 2 < input.size(); ++i) {
        if (input[i] != '%') {
            continue;
        }
        const int hi = hex_value(static_cast<unsigned char>(input[i + 1]));
        const int lo = hex_value(static_cast<unsigned char>(input[i + 2]));
        if (hi < 0 || lo < 0) {
            // Leaving run alone keeps this '%' as text, and scanning resumes at the next byte:
            // "%%41" gives "%A".
            continue;
        }
        out.append(input.data() + run, i - run);
        out.push_back(static_cast<char>(hi * 16 + lo));
        // With the loop's own increment this passes the whole escape, so output is never decoded
        // again: "%2541" gives "%41".
        i += 2;
        run = i + 1;
    }
    out.append(input.data() + run, input.size() - run);
}

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    percent_decode_append(out, input);
    return out;
}

}  // namespace fendrel::base
