/*
 * Turns the host text of a URL into a typed Host, and a Host back into text. parse_host chooses
 * the route: a leading '[' leads to parse_ipv6, other opaque input to parse_opaque_host, and the
 * rest is decoded, lower-cased and checked as a domain. A domain for which ends_in_a_number holds
 * must then pass parse_ipv4, with no way back to being a domain. Errors are views of static text,
 * so they are handed up unchanged and without allocation. No state is kept between calls.
 */
#include "base/url_host.hpp"

#include <cstdint>

#include "base/percent_encoding.hpp"

namespace fendrel::base {
namespace {

bool is_ascii_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Only the first four characters count, so the caller may pass the rest of the name instead of a
// single label. Setting bit 0x20 folds upper case to lower.
bool starts_with_xn(std::string_view label) {
    return label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
           label[2] == '-' && label[3] == '-';
}

// The IPv4 number parser. Values are capped just above 2^32 so that no input overflows: every
// caller only needs to know that such a value is too large.
struct Ipv4Number {
    std::uint64_t value;
    bool validation_error;
};
// The cap lies above 2^32, the largest limit parse_ipv4 uses, so a capped value is still refused.
// One more digit in radix 16 gives at most 2^37 + 15, which fits in 64 bits.
constexpr std::uint64_t kIpv4Cap = std::uint64_t{1} << 33;

std::expected<Ipv4Number, std::string_view> parse_ipv4_number(std::string_view input) {
    if (input.empty()) {
        return std::unexpected("IPv4 number is empty");
    }
    unsigned radix = 10;
    bool validation_error = false;
    // "0x10" is read as 16 and "010" as 8. A lone "0" is too short for either prefix and stays
    // decimal.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
        validation_error = true;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
        validation_error = true;
    }
    // Only a bare "0x" or "0X" gets here, and it counts as 0. The octal branch leaves at least one
    // character.
    if (input.empty()) {
        return Ipv4Number{0, true};
    }
    std::uint64_t value = 0;
    for (char ch : input) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned digit;
        if (is_ascii_digit(c)) {
            digit = c - '0';
        } else if (radix == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            digit = (c | 0x20) - 'a' + 10;
        } else {
            return std::unexpected("IPv4 number has a character that is not a digit");
        }
        // Catches 8 and 9 after an octal prefix, so "08" is an error and not 8.
        if (digit >= radix) {
            return std::unexpected("IPv4 number has a character that is not a digit");
        }
        value = value * radix + digit;
        if (value > kIpv4Cap) {
            value = kIpv4Cap;
        }
    }
    return Ipv4Number{value, validation_error};
}

// Ten places hold the largest 32-bit value, 4294967295. Digits come out lowest first and are then
// written in reverse; the do-while makes 0 give "0".
void append_decimal(std::string& out, std::uint32_t n) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) {
        out.push_back(digits[--count]);
    }
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
    // The last label, ignoring one trailing empty label ("1.2.3.4." ends in a number).
    if (domain.empty()) {
        return false;
    }
    if (domain.back() == '.') {
        domain.remove_suffix(1);
    }
    const auto dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (!last.empty()) {
        bool all_digits = true;
        for (char ch : last) {
            all_digits = all_digits && is_ascii_digit(static_cast<unsigned char>(ch));
        }
        if (all_digits) {
            return true;
        }
    }
    // What is left to accept is hexadecimal, such as "0x1f". An empty last label, as in "a..",
    // fails in the parser and gives false.
    return parse_ipv4_number(last).has_value();
}

HostParseResult<Ipv4Address> parse_ipv4(std::string_view input) {
    // Split on '.', ignoring one trailing empty part.
    if (!input.empty() && input.back() == '.') {
        input.remove_suffix(1);
    }
    std::uint64_t numbers[4];
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = input.find('.', start);
        const auto part = input.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Tested before the part is parsed and stored, so numbers is never written past its fourth
        // element.
        if (count == 4) {
            return std::unexpected("IPv4 address has more than four parts");
        }
        auto number = parse_ipv4_number(part);
        if (!number) {
            return std::unexpected(number.error());
        }
        numbers[count++] = number->value;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) {
            return std::unexpected("IPv4 address part is above 255");
        }
    }
    // The last part fills all the bytes that the earlier parts leave over: with four parts it must
    // be below 2^8, with one part below 2^32.
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
    if (numbers[count - 1] >= limit) {
        return std::unexpected("IPv4 address is out of range");
    }
    std::uint64_t ipv4 = numbers[count - 1];
    // Each earlier part takes one byte from the top. "1.2.3" gives 3 + (1 << 24) + (2 << 16), the
    // address 1.2.0.3. The range checks above keep the sum within 32 bits.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        ipv4 += numbers[i] << (8 * (3 - i));
    }
    return Ipv4Address{static_cast<std::uint32_t>(ipv4)};
}

// piece_index is the next piece to fill and compress the index just after the piece that "::"
// stands for. Pieces are stored from the left as they are read, and those after "::" are moved to
// the end once the input is used up.
HostParseResult<Ipv6Address> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    auto& pieces = address.pieces;
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    const std::size_t n = input.size();
    // Gives -1 past the end, so look-ahead needs no bounds check and a zero byte is not mistaken
    // for the end.
    auto at = [&](std::size_t i) -> int {
        return i < n ? static_cast<unsigned char>(input[i]) : -1;
    };

    // The loop below expects a piece to have taken the first ':' of a "::", so a leading "::" has
    // to be handled here.
    if (at(p) == ':') {
        if (at(p + 1) != ':') {
            return std::unexpected("IPv6 address starts with a single ':'");
        }
        p += 2;
        ++piece_index;
        compress = piece_index;
    }
    while (at(p) != -1) {
        // Input is left but no piece is free. This also guards the writes to pieces further down.
        if (piece_index == 8) {
            return std::unexpected("IPv6 address has too many pieces");
        }
        // This is the second ':' of a "::"; the first was skipped after the piece before it.
        if (at(p) == ':') {
            if (compress) {
                return std::unexpected("IPv6 address has more than one '::'");
            }
            ++p;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        std::uint32_t value = 0;
        std::size_t length = 0;
        // Four hex digits at most keep value within 16 bits. A fifth digit is left unread and
        // fails below as an invalid code point.
        while (length < 4 && at(p) != -1 && is_ascii_hex_digit(static_cast<unsigned char>(at(p)))) {
            const int c = at(p) | 0x20;
            value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) {
                return std::unexpected("IPv6 address has an empty IPv4 part");
            }
            // The digits just read as hex are the first decimal number of an IPv4 tail, so step
            // back and read them again as decimal.
            p -= length;
            // The IPv4 tail fills two pieces, so index 6 is the last place it can start.
            if (piece_index > 6) {
                return std::unexpected("IPv6 address has an IPv4 part too late");
            }
            int numbers_seen = 0;
            while (at(p) != -1) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::unexpected("IPv6 address has an invalid IPv4 part");
                    }
                }
                if (at(p) == -1 || !is_ascii_digit(static_cast<unsigned char>(at(p)))) {
                    return std::unexpected("IPv6 address has an invalid IPv4 part");
                }
                while (at(p) != -1 && is_ascii_digit(static_cast<unsigned char>(at(p)))) {
                    const int number = at(p) - '0';
                    if (ipv4_piece == -1) {
                        ipv4_piece = number;
                    } else if (ipv4_piece == 0) {
                        return std::unexpected("IPv6 address has an IPv4 part with a leading 0");
                    } else {
                        ipv4_piece = ipv4_piece * 10 + number;
                    }
                    if (ipv4_piece > 255) {
                        return std::unexpected("IPv6 address has an IPv4 part above 255");
                    }
                    ++p;
                }
                // Two numbers share a piece, high byte first: 1 then 2 gives 1 * 0x100 + 2 =
                // 0x0102. This relies on the pieces starting at zero, and the index moves on after
                // the second and fourth number.
                pieces[piece_index] =
                    static_cast<std::uint16_t>(pieces[piece_index] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) {
                    ++piece_index;
                }
            }
            if (numbers_seen != 4) {
                return std::unexpected("IPv6 address has a short IPv4 part");
            }
            // The inner loop has read to the end of the input and stored its pieces, so the
            // general store below must be skipped.
            break;
        } else if (at(p) == ':') {
            ++p;
            // "1:" fails here, while in "1::" the next character is a ':' that the top of the loop
            // handles.
            if (at(p) == -1) {
                return std::unexpected("IPv6 address ends with a single ':'");
            }
        } else if (at(p) != -1) {
            return std::unexpected("IPv6 address has an invalid code point");
        }
        pieces[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // Moves the pieces read after "::" to the end, last one first, leaving zeros in the gap.
        // For "1::8" the 8 sits at index 2, compress is 2 and piece_index 3, so a single swap puts
        // it at index 7.
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(pieces[piece_index], pieces[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::unexpected("IPv6 address has too few pieces");
    }
    return address;
}

// The check runs on the raw text, before encoding. '%' is not a forbidden host code point, so text
// with percent escapes is accepted.
HostParseResult<OpaqueHost> parse_opaque_host(std::string_view input) {
    for (char ch : input) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(ch))) {
            return std::unexpected("host has a forbidden host code point");
        }
    }
    OpaqueHost host;
    percent_encode_append(host.text, input, PercentEncodeSet::c0_control);
    return host;
}

HostParseResult<Host> parse_host(std::string_view input, bool is_opaque) {
    // Tested before is_opaque, so bracketed addresses work for special and other schemes alike.
    // "[]" passes the bracket check and then fails in parse_ipv6 with too few pieces.
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') {
            return std::unexpected("IPv6 address is unclosed");
        }
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) {
            return std::unexpected(address.error());
        }
        return Host{*address};
    }
    if (is_opaque) {
        auto opaque = parse_opaque_host(input);
        if (!opaque) {
            return std::unexpected(opaque.error());
        }
        // Keeps the rule that an OpaqueHost is never empty.
        if (opaque->text.empty()) {
            return Host{EmptyHost{}};
        }
        return Host{std::move(*opaque)};
    }
    if (input.empty()) {
        return std::unexpected("host is empty");
    }

    // domain = UTF-8 decode without BOM (percent-decode(input)); then domain to ASCII, which
    // here is ASCII lower-casing of an ASCII domain without "xn--" labels, then the check for
    // forbidden domain code points.
    Domain domain;
    domain.name.reserve(input.size());
    // Decoding comes before every check, so an escaped character is judged like a literal one:
    // "%41" ends up as 'a', and "%2F" becomes '/' and is refused below.
    percent_decode_append(domain.name, input);
    std::string& name = domain.name;
    for (char& ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            return std::unexpected(kUrlIdnaUnsupported);  // non-ASCII or U+FFFD
        }
        if (c >= 'A' && c <= 'Z') {
            ch = static_cast<char>(c | 0x20);
        }
    }
    // Looks at the start of each label, so "a.xn--b" is caught as well. After a trailing dot start
    // equals the size, which substr accepts and turns into an empty label.
    for (std::size_t start = 0;;) {
        const auto dot = name.find('.', start);
        if (starts_with_xn(std::string_view(name).substr(start))) {
            return std::unexpected(kUrlIdnaUnsupported);
        }
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    if (name.empty()) {
        return std::unexpected("domain is empty");
    }
    // A '%' that is still there after decoding, as from "%25", is refused here too.
    for (char ch : name) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(ch))) {
            return std::unexpected("domain has a forbidden domain code point");
        }
    }
    if (ends_in_a_number(name)) {
        auto address = parse_ipv4(name);
        if (!address) {
            return std::unexpected(address.error());
        }
        return Host{*address};
    }
    return Host{std::move(domain)};
}

// Appends to out and leaves what it already holds, so a caller can build a longer string in place.
void append_serialized_host(std::string& out, const Host& host) {
    if (const auto* domain = std::get_if<Domain>(&host)) {
        out += domain->name;
    } else if (const auto* v4 = std::get_if<Ipv4Address>(&host)) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            append_decimal(out, (v4->value >> shift) & 0xFF);
            if (shift != 0) {
                out.push_back('.');
            }
        }
    } else if (const auto* v6 = std::get_if<Ipv6Address>(&host)) {
        const auto& pieces = v6->pieces;
        // The first longest run of two or more zero pieces is compressed.
        int compress = -1, best = 1;
        for (int i = 0; i < 8;) {
            if (pieces[i] != 0) {
                ++i;
                continue;
            }
            int j = i;
            while (j < 8 && pieces[j] == 0) {
                ++j;
            }
            // best starts at 1, so a lone zero piece is never compressed, and the strict
            // comparison keeps the earlier of two equal runs: 1,0,0,2,0,0,3,4 compresses at index
            // 1.
            if (j - i > best) {
                best = j - i;
                compress = i;
            }
            i = j;
        }
        static constexpr char kHexLower[] = "0123456789abcdef";
        out.push_back('[');
        bool ignore0 = false;
        for (int i = 0; i < 8; ++i) {
            if (ignore0 && pieces[i] == 0) {
                continue;
            }
            ignore0 = false;
            if (compress == i) {
                // Past index 0 the piece before has already written one ':', so one more completes
                // the "::". Pieces 1,0,0,0,0,0,0,8 give "[1::8]". ignore0 then skips the rest of
                // the run.
                out += i == 0 ? "::" : ":";
                ignore0 = true;
                continue;
            }
            const unsigned piece = pieces[i];
            bool started = false;
            for (int shift = 12; shift >= 0; shift -= 4) {
                const unsigned digit = (piece >> shift) & 15;
                // Drops leading zeros but keeps the last digit, so 0x00a0 gives "a0" and 0 gives
                // "0".
                if (digit != 0 || started || shift == 0) {
                    out.push_back(kHexLower[digit]);
                    started = true;
                }
            }
            if (i != 7) {
                out.push_back(':');
            }
        }
        out.push_back(']');
    } else if (const auto* opaque = std::get_if<OpaqueHost>(&host)) {
        out += opaque->text;
    }
    // EmptyHost: nothing.
}

std::string serialize_host(const Host& host) {
    std::string out;
    append_serialized_host(out, host);
    return out;
}

}  // namespace fendrel::base
