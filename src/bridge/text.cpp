#include "bridge/text.hpp"

#include <limits>

namespace fendrel::bridge {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string concatenated(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (std::string_view piece : pieces) {
        size += piece.size();
    }
    std::string text;
    text.reserve(size);
    for (std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

std::string percent_decode_lossy(std::string_view text) {
    std::string bytes;
    unsigned char seen = 0;  // every byte or'd: below 0x80 means all ASCII
    // OPTIMIZATION: written in place; the decoded text is never longer than the input.
    bytes.resize_and_overwrite(text.size(), [&](char* out, std::size_t) {
        std::size_t written = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char byte = text[i];
            if (byte == '%' && i + 2 < text.size()) {
                const int high = hex_value(text[i + 1]);
                const int low = hex_value(text[i + 2]);
                if (high >= 0 && low >= 0) {
                    byte = static_cast<char>(high * 16 + low);
                    i += 2;
                }
            }
            out[written++] = byte;
            seen |= static_cast<unsigned char>(byte);
        }
        return written;
    });
    // OPTIMIZATION: ASCII is valid UTF-8 as it is; command names always are.
    if (seen < 0x80) {
        return bytes;
    }
    return utf8_lossy(bytes);
}

// https://encoding.spec.whatwg.org/#utf-8-decoder (each error yields one U+FFFD, and the byte
// that ended a broken sequence is read again)
std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t needed = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0) {
                lower = 0xA0;
            }
            if (lead == 0xED) {
                upper = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0) {
                lower = 0x90;
            }
            if (lead == 0xF4) {
                upper = 0x8F;
            }
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t seen = 0;
        bool broken = false;
        while (seen < needed) {
            const std::size_t at = i + 1 + seen;
            if (at >= bytes.size()) {
                broken = true;
                break;
            }
            const auto byte = static_cast<unsigned char>(bytes[at]);
            const unsigned char low = seen == 0 ? lower : 0x80;
            const unsigned char high = seen == 0 ? upper : 0xBF;
            if (!is_continuation(byte) || byte < low || byte > high) {
                broken = true;
                break;
            }
            ++seen;
        }
        if (broken) {
            out += kReplacement;
            i += 1 + seen;
            continue;
        }
        out.append(bytes.substr(i, 1 + needed));
        i += 1 + needed;
    }
    return out;
}

std::optional<std::uint32_t> parse_u32_decimal(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::string escape_single_quoted(std::string_view text) {
    std::string out;
    out.reserve(escaped_single_quoted_size(text));
    for (char c : text) {
        if (c == '\\' || c == '\'') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

std::size_t escaped_single_quoted_size(std::string_view text) {
    std::size_t size = text.size();
    for (char c : text) {
        if (c == '\\' || c == '\'') {
            ++size;
        }
    }
    return size;
}

}  // namespace fendrel::bridge
