#include "base/media_type.hpp"

#include <algorithm>

namespace fendrel::base {

namespace {

using CodePoints = std::u32string;

// Decodes UTF-8; a malformed sequence becomes U+FFFD, as the Encoding Standard's UTF-8 decoder
// does, one replacement per maximal invalid subpart.
CodePoints decode_utf8(std::string_view text) {
    CodePoints out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        std::size_t needed = 0;
        char32_t value = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1, value = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2, value = lead & 0x0Fu;
            if (lead == 0xE0) {
                lower = 0xA0;
            }
            if (lead == 0xED) {
                upper = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3, value = lead & 0x07u;
            if (lead == 0xF0) {
                lower = 0x90;
            }
            if (lead == 0xF4) {
                upper = 0x8F;
            }
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        ++i;
        bool complete = true;
        for (std::size_t k = 0; k < needed; ++k) {
            const auto next = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
            if (i >= text.size() || next < lower || next > upper) {
                complete = false;
                break;
            }
            value = (value << 6) | (next & 0x3Fu);
            lower = 0x80;
            upper = 0xBF;
            ++i;
        }
        out.push_back(complete ? value : U'\uFFFD');
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode_utf8(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (char32_t c : code_points) {
        append_utf8(out, c);
    }
    return out;
}

// https://fetch.spec.whatwg.org/#http-whitespace
bool is_http_whitespace(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\t' || c == U' ';
}

// https://mimesniff.spec.whatwg.org/#http-token-code-point
bool is_http_token_code_point(char32_t c) {
    if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) {
        return true;
    }
    return std::u32string_view(U"!#$%&'*+-.^_`|~").find(c) != std::u32string_view::npos;
}

// https://mimesniff.spec.whatwg.org/#http-quoted-string-token-code-point
bool is_http_quoted_string_token_code_point(char32_t c) {
    return c == U'\t' || (c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xFF);
}

bool solely_token_code_points(std::u32string_view text) {
    return std::all_of(text.begin(), text.end(), is_http_token_code_point);
}

void ascii_lowercase(CodePoints& text) {
    for (char32_t& c : text) {
        if (c >= U'A' && c <= U'Z') {
            c = c - U'A' + U'a';
        }
    }
}

void remove_trailing_http_whitespace(CodePoints& text) {
    while (!text.empty() && is_http_whitespace(text.back())) {
        text.pop_back();
    }
}

// A position variable over the input, as the standards' algorithms use one.
class Cursor {
  public:
    explicit Cursor(std::u32string_view input) : input_(input) {}

    bool past_end() const { return position_ >= input_.size(); }
    char32_t current() const { return input_[position_]; }
    void advance() { ++position_; }

    // https://infra.spec.whatwg.org/#collect-a-sequence-of-code-points
    template <class Predicate>
    CodePoints collect(Predicate predicate) {
        const std::size_t start = position_;
        while (!past_end() && predicate(current())) {
            advance();
        }
        return CodePoints(input_.substr(start, position_ - start));
    }

  private:
    std::u32string_view input_;
    std::size_t position_ = 0;
};

// https://fetch.spec.whatwg.org/#collect-an-http-quoted-string (with extract-value set)
CodePoints collect_http_quoted_string_value(Cursor& cursor) {
    // 2. Let value be the empty string.
    CodePoints value;
    // 3-4. The code point at position is U+0022 ("); advance past it.
    cursor.advance();
    // 5. While true:
    while (true) {
        // 5.1. Append the code points that are not U+0022 (") or U+005C (\).
        value += cursor.collect([](char32_t c) { return c != U'"' && c != U'\\'; });
        // 5.2. If position is past the end of input, then break.
        if (cursor.past_end()) {
            break;
        }
        // 5.3-5.4. Let quoteOrBackslash be the code point at position; advance.
        const char32_t quote_or_backslash = cursor.current();
        cursor.advance();
        // 5.5. If quoteOrBackslash is U+005C (\), then:
        if (quote_or_backslash == U'\\') {
            // 5.5.1. If position is past the end of input, append U+005C (\) and break.
            if (cursor.past_end()) {
                value += U'\\';
                break;
            }
            // 5.5.2-5.5.3. Append the code point at position and advance.
            value += cursor.current();
            cursor.advance();
        } else {
            // 5.6. Otherwise: quoteOrBackslash is U+0022 ("); break.
            break;
        }
    }
    // 6. Return value.
    return value;
}

// https://mimesniff.spec.whatwg.org/#parse-a-mime-type
std::optional<MediaType> parse_code_points(std::u32string_view input) {
    // 1. Remove any leading and trailing HTTP whitespace from input.
    while (!input.empty() && is_http_whitespace(input.front())) {
        input.remove_prefix(1);
    }
    while (!input.empty() && is_http_whitespace(input.back())) {
        input.remove_suffix(1);
    }

    // 2. Let position be a position variable for input, initially pointing at the start.
    Cursor cursor(input);

    // 3. Let type be the result of collecting code points that are not U+002F (/).
    CodePoints type = cursor.collect([](char32_t c) { return c != U'/'; });
    // 4. If type is the empty string or does not solely contain HTTP token code points, failure.
    if (type.empty() || !solely_token_code_points(type)) {
        return std::nullopt;
    }
    // 5. If position is past the end of input, then return failure.
    if (cursor.past_end()) {
        return std::nullopt;
    }
    // 6. Advance position by 1. (This skips past U+002F (/).)
    cursor.advance();

    // 7. Let subtype be the result of collecting code points that are not U+003B (;).
    CodePoints subtype = cursor.collect([](char32_t c) { return c != U';'; });
    // 8. Remove any trailing HTTP whitespace from subtype.
    remove_trailing_http_whitespace(subtype);
    // 9. If subtype is empty or does not solely contain HTTP token code points, failure.
    if (subtype.empty() || !solely_token_code_points(subtype)) {
        return std::nullopt;
    }

    // 10. Let mimeType be a new MIME type record whose type and subtype are in ASCII lowercase.
    ascii_lowercase(type);
    ascii_lowercase(subtype);
    MediaType media_type{encode_utf8(type), encode_utf8(subtype), {}};

    // 11. While position is not past the end of input:
    while (!cursor.past_end()) {
        // 11.1. Advance position by 1. (This skips past U+003B (;).)
        cursor.advance();
        // 11.2. Collect a sequence of code points that are HTTP whitespace.
        cursor.collect(is_http_whitespace);
        // 11.3. Let parameterName be the code points that are not U+003B (;) or U+003D (=).
        CodePoints name = cursor.collect([](char32_t c) { return c != U';' && c != U'='; });
        // 11.4. Set parameterName to parameterName, in ASCII lowercase.
        ascii_lowercase(name);
        // 11.5. If position is not past the end of input, then:
        if (!cursor.past_end()) {
            // 11.5.1. If the code point at position is U+003B (;), then continue.
            if (cursor.current() == U';') {
                continue;
            }
            // 11.5.2. Advance position by 1. (This skips past U+003D (=).)
            cursor.advance();
        }
        // 11.6. If position is past the end of input, then break.
        if (cursor.past_end()) {
            break;
        }
        // 11.7. Let parameterValue be null.
        CodePoints value;
        // 11.8. If the code point at position is U+0022 ("), then:
        if (cursor.current() == U'"') {
            // 11.8.1. Set parameterValue to the result of collecting an HTTP quoted string.
            value = collect_http_quoted_string_value(cursor);
            // 11.8.2. Collect a sequence of code points that are not U+003B (;).
            cursor.collect([](char32_t c) { return c != U';'; });
        } else {
            // 11.9.1. Set parameterValue to the code points that are not U+003B (;).
            value = cursor.collect([](char32_t c) { return c != U';'; });
            // 11.9.2. Remove any trailing HTTP whitespace from parameterValue.
            remove_trailing_http_whitespace(value);
            // 11.9.3. If parameterValue is the empty string, then continue.
            if (value.empty()) {
                continue;
            }
        }
        // 11.10. If parameterName is not empty, solely contains HTTP token code points,
        // parameterValue solely contains HTTP quoted-string token code points, and
        // mimeType's parameters does not contain parameterName, then set the parameter.
        if (name.empty() || !solely_token_code_points(name)) {
            continue;
        }
        if (!std::all_of(value.begin(), value.end(), is_http_quoted_string_token_code_point)) {
            continue;
        }
        std::string name_text = encode_utf8(name);
        if (media_type.parameter(name_text)) {
            continue;
        }
        media_type.parameters.emplace_back(std::move(name_text), encode_utf8(value));
    }
    // 12. Return mimeType.
    return media_type;
}

}  // namespace

std::optional<MediaType> MediaType::parse(std::string_view input) {
    return parse_code_points(decode_utf8(input));
}

std::optional<MediaType> MediaType::parse_header_bytes(std::string_view bytes) {
    // Isomorphic decode: each byte is the code point of the same value.
    CodePoints code_points;
    code_points.reserve(bytes.size());
    for (char byte : bytes) {
        code_points.push_back(static_cast<unsigned char>(byte));
    }
    return parse_code_points(code_points);
}

std::string MediaType::essence() const {
    return type + "/" + subtype;
}

std::optional<std::string_view> MediaType::parameter(std::string_view name) const {
    for (const auto& [key, value] : parameters) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

// https://mimesniff.spec.whatwg.org/#serialize-a-mime-type
std::string MediaType::serialize() const {
    // 1. Let serialization be the concatenation of type, U+002F (/), and subtype.
    std::string serialization = essence();
    // 2. For each name -> value of parameters:
    for (const auto& [name, value] : parameters) {
        // 2.1-2.3. Append U+003B (;), name and U+003D (=).
        serialization += ';';
        serialization += name;
        serialization += '=';
        // 2.4. If value does not solely contain HTTP token code points or value is empty:
        // NOTE: value is UTF-8, whose bytes beyond ASCII are never token code points, so a byte
        // test gives the same answer as a code point test.
        const bool token = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            return is_http_token_code_point(static_cast<unsigned char>(c));
        });
        if (!token) {
            // 2.4.1-2.4.3. Escape U+0022 (") and U+005C (\) with U+005C (\); wrap in quotes.
            serialization += '"';
            for (char c : value) {
                if (c == '"' || c == '\\') {
                    serialization += '\\';
                }
                serialization += c;
            }
            serialization += '"';
        } else {
            // 2.5. Append value.
            serialization += value;
        }
    }
    // 3. Return serialization.
    return serialization;
}

}  // namespace fendrel::base
