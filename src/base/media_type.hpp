#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fendrel::base {

// A MIME type record: type and subtype in ASCII lower case, parameters in the order first seen.
// Strings hold UTF-8; parameter values may carry any code point the parser admitted.
struct MediaType {
    std::string type;
    std::string subtype;
    std::vector<std::pair<std::string, std::string>> parameters;

    // Parses a UTF-8 string; nullopt when it is not a valid MIME type.
    static std::optional<MediaType> parse(std::string_view input);
    // Parses a header value given as bytes: each byte is the code point of the same value.
    static std::optional<MediaType> parse_header_bytes(std::string_view bytes);

    // "type/subtype".
    std::string essence() const;
    // The canonical text of the record, UTF-8.
    std::string serialize() const;
    // The value of the parameter of that (lower-case) name, if present.
    std::optional<std::string_view> parameter(std::string_view name) const;

    friend bool operator==(const MediaType&, const MediaType&) = default;
};

}  // namespace fendrel::base
