#include "base/glob.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fendrel::base {

namespace {

// Bytes that are not well-formed UTF-8 become values above the Unicode range, one per byte, so
// they still count as one character each and match only themselves.
constexpr char32_t invalid_byte_base = 0x110000;

// Decodes UTF-8 into code points.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, value = lead & 0x1Fu, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, value = lead & 0x0Fu, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, value = lead & 0x07u, minimum = 0x10000;
        }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                valid = false;
            }
            value = (value << 6) | (next & 0x3Fu);
        }
        if (valid && value >= minimum && value <= 0x10FFFF &&
            !(value >= 0xD800 && value <= 0xDFFF)) {
            out.push_back(value);
            i += length;
        } else {
            out.push_back(invalid_byte_base + lead);
            ++i;
        }
    }
    return out;
}

std::unexpected<Error> malformed(std::string_view pattern, const std::string& why) {
    return std::unexpected(
        Error("malformed glob pattern \"" + std::string(pattern) + "\": " + why));
}

}  // namespace

bool Glob::Token::accepts(char32_t c) const {
    switch (kind) {
        case Kind::literal:
            return c == literal;
        case Kind::any_one:
            return true;
        case Kind::any_run:
            return true;
        case Kind::char_class: {
            const bool in_class = std::any_of(
                ranges.begin(), ranges.end(),
                [c](const Range& range) { return range.first <= c && c <= range.last; });
            return in_class != negated;
        }
    }
    return false;
}

Result<Glob> Glob::compile(std::string_view pattern) {
    const std::vector<char32_t> chars = decode_utf8(pattern);
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i];
        if (c == U'*') {
            // A run of stars means the same as one.
            while (i < chars.size() && chars[i] == U'*') {
                ++i;
            }
            tokens.push_back(Token{Kind::any_run, 0, false, {}});
            continue;
        }
        if (c == U'?') {
            tokens.push_back(Token{Kind::any_one, 0, false, {}});
            ++i;
            continue;
        }
        if (c == U'\\') {
            if (i + 1 >= chars.size()) {
                return malformed(pattern, "trailing backslash");
            }
            tokens.push_back(Token{Kind::literal, chars[i + 1], false, {}});
            i += 2;
            continue;
        }
        if (c != U'[') {
            tokens.push_back(Token{Kind::literal, c, false, {}});
            ++i;
            continue;
        }

        // A bracket class: "[", an optional "!" or "^", members, "]".
        Token token{Kind::char_class, 0, false, {}};
        std::size_t at = i + 1;
        if (at < chars.size() && (chars[at] == U'!' || chars[at] == U'^')) {
            token.negated = true;
            ++at;
        }
        // Reads one member character, honouring a backslash escape.
        auto read_member = [&](std::size_t& position) -> std::optional<char32_t> {
            if (position >= chars.size()) {
                return std::nullopt;
            }
            if (chars[position] == U'\\') {
                if (position + 1 >= chars.size()) {
                    return std::nullopt;
                }
                position += 2;
                return chars[position - 1];
            }
            return chars[position++];
        };
        bool closed = false;
        bool first_member = true;
        while (at < chars.size()) {
            // "]" closes the class, except as its first member where it stands for itself.
            if (chars[at] == U']' && !first_member) {
                closed = true;
                ++at;
                break;
            }
            first_member = false;
            const std::optional<char32_t> low = read_member(at);
            if (!low) {
                break;
            }
            // "a-z" is a range; "-" first or last in the class is itself.
            if (at + 1 < chars.size() && chars[at] == U'-' && chars[at + 1] != U']') {
                ++at;
                const std::optional<char32_t> high = read_member(at);
                if (!high) {
                    break;
                }
                if (*high < *low) {
                    return malformed(pattern, "reversed range in \"[\" class");
                }
                token.ranges.push_back({*low, *high});
            } else {
                token.ranges.push_back({*low, *low});
            }
        }
        if (!closed) {
            return malformed(pattern, "unclosed \"[\"");
        }
        tokens.push_back(std::move(token));
        i = at;
    }
    return Glob(std::string(pattern), std::move(tokens));
}

bool Glob::matches(std::string_view text) const {
    const std::vector<char32_t> chars = decode_utf8(text);
    // Greedy matching with one resume point: on a mismatch, let the last star take one more
    // character and retry. Earlier stars never need revisiting, so this stays O(tokens * text).
    std::size_t token = 0;
    std::size_t at = 0;
    std::size_t star_token = tokens_.size();
    std::size_t star_at = 0;
    while (at < chars.size()) {
        if (token < tokens_.size() && tokens_[token].kind == Kind::any_run) {
            star_token = token++;
            star_at = at;
            continue;
        }
        if (token < tokens_.size() && tokens_[token].accepts(chars[at])) {
            ++token;
            ++at;
            continue;
        }
        if (star_token == tokens_.size()) {
            return false;
        }
        token = star_token + 1;
        at = ++star_at;
    }
    // The text is used up: only stars may remain.
    while (token < tokens_.size() && tokens_[token].kind == Kind::any_run) {
        ++token;
    }
    return token == tokens_.size();
}

}  // namespace fendrel::base
