#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/http.hpp"

// How each fuzz target cuts its input into the values it feeds the code under test. The seed
// writer builds its corpus with the same functions, so a seed always frames as intended.
namespace fendrel::fuzz {

inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The next line of `text` without its "\n"; the rest stays in `text`.
inline std::string_view take_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// -- A request of the request scheme, in HTTP/1.1's shape ------------------------------------
//   METHOD URL\n
//   Name: value\n      (any number; a line without ":" is a name with an empty value)
//   \n
//   body              (every byte up to the end)
inline base::HttpRequest split_http_request(std::string_view text) {
    base::HttpRequest request;
    const std::string_view start = take_line(text);
    const std::size_t space = start.find(' ');
    request.method = std::string(start.substr(0, space));
    if (space != std::string_view::npos) {
        request.url = std::string(start.substr(space + 1));
    }
    while (!text.empty()) {
        const std::string_view line = take_line(text);
        if (line.empty()) {
            break;
        }
        const std::size_t colon = line.find(':');
        std::string_view value =
            colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        if (value.starts_with(' ')) {
            value.remove_prefix(1);
        }
        request.headers.append(std::string(line.substr(0, colon)), std::string(value));
    }
    request.body.assign(text.begin(), text.end());
    return request;
}

inline std::string join_http_request(const base::HttpRequest& request) {
    std::string text = request.method + " " + request.url + "\n";
    for (const base::HeaderEntry& header : request.headers) {
        text += header.name + ": " + header.value + "\n";
    }
    text += "\n";
    text.append(request.body.begin(), request.body.end());
    return text;
}

// -- A text posted through the web message channel -----------------------------------------
//   page URL\n
//   posted text        (every byte up to the end)
struct PostedMessage {
    std::string_view page_url;
    std::string_view text;
};

inline PostedMessage split_posted_message(std::string_view text) {
    const std::string_view page_url = take_line(text);
    return {page_url, text};
}

inline std::string join_posted_message(std::string_view page_url, std::string_view text) {
    return std::string(page_url) + "\n" + std::string(text);
}

// -- Texts with an optional second part -------------------------------------------------------
// Byte 0xFF never occurs in UTF-8, so it separates the parts without taking a code point away
// from them.
inline constexpr char kPartSeparator = '\xFF';

// A URL and an optional base: "input" or "input\xFFbase".
struct UrlInput {
    std::string_view input;
    std::optional<std::string_view> base;
};

inline UrlInput split_url_input(std::string_view text) {
    const std::size_t separator = text.find(kPartSeparator);
    if (separator == std::string_view::npos) {
        return {text, std::nullopt};
    }
    return {text.substr(0, separator), text.substr(separator + 1)};
}

inline std::string join_url_input(std::string_view input, std::optional<std::string_view> base) {
    std::string text(input);
    if (base) {
        text += kPartSeparator;
        text += *base;
    }
    return text;
}

// A URL pattern, an input to match, and the base of each:
//   flags byte, then pattern \xFF pattern base \xFF input \xFF input base.
// A missing or empty base part means no base.
struct PatternInput {
    std::uint8_t flags = 0;
    std::string_view pattern;
    std::optional<std::string_view> pattern_base;
    std::string_view input;
    std::optional<std::string_view> input_base;
};

// Flag bits of a PatternInput.
inline constexpr std::uint8_t kIgnoreCase = 1;
inline constexpr std::uint8_t kPatternIsInit = 2;  // the pattern part is a JSON init record
inline constexpr std::uint8_t kInputIsInit = 4;    // the input part is a JSON init record

inline PatternInput split_pattern_input(std::string_view text) {
    PatternInput parts;
    if (text.empty()) {
        return parts;
    }
    parts.flags = static_cast<std::uint8_t>(text.front());
    text.remove_prefix(1);
    std::string_view fields[4];
    for (std::string_view& field : fields) {
        const std::size_t separator = text.find(kPartSeparator);
        field = text.substr(0, separator);
        text.remove_prefix(separator == std::string_view::npos ? text.size() : separator + 1);
    }
    auto optional = [](std::string_view field) {
        return field.empty() ? std::nullopt : std::optional<std::string_view>(field);
    };
    parts.pattern = fields[0];
    parts.pattern_base = optional(fields[1]);
    parts.input = fields[2];
    parts.input_base = optional(fields[3]);
    return parts;
}

inline std::string join_pattern_input(const PatternInput& parts) {
    std::string text(1, static_cast<char>(parts.flags));
    text += parts.pattern;
    text += kPartSeparator;
    text += parts.pattern_base.value_or("");
    text += kPartSeparator;
    text += parts.input;
    text += kPartSeparator;
    text += parts.input_base.value_or("");
    return text;
}

}  // namespace fendrel::fuzz
