// The media type parser: an accepted text gives a record whose type, subtype and parameter names
// are lower-case HTTP tokens with unique names, and whose serialisation parses again to the same
// record and the same text. Read as header bytes, ASCII text gives what it gives as UTF-8.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/media_type.hpp"
#include "support/check.hpp"
#include "support/framing.hpp"

namespace fendrel::fuzz {
namespace {

// https://mimesniff.spec.whatwg.org/#http-token-code-point, lower case only.
bool is_lower_token(std::string_view text) {
    constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
               kSymbols.find(c) != std::string_view::npos;
    });
}

void check_record(const base::MediaType& type, std::string_view input) {
    const std::string context = " for " + printable(input);
    FENDREL_FUZZ_CHECK(is_lower_token(type.type) && is_lower_token(type.subtype),
                       "type " + printable(type.essence()) + context);
    FENDREL_FUZZ_CHECK(type.essence() == type.type + "/" + type.subtype, "essence" + context);
    std::set<std::string_view> names;
    for (const auto& [name, value] : type.parameters) {
        FENDREL_FUZZ_CHECK(is_lower_token(name), "parameter name " + printable(name) + context);
        FENDREL_FUZZ_CHECK(names.insert(name).second, "parameter named twice" + context);
        FENDREL_FUZZ_CHECK(type.parameter(name) == value, "parameter lookup" + context);
    }

    const std::string text = type.serialize();
    const std::optional<base::MediaType> again = base::MediaType::parse(text);
    FENDREL_FUZZ_CHECK(again.has_value(),
                       "serialisation " + printable(text) + " does not parse" + context);
    FENDREL_FUZZ_CHECK(*again == type,
                       "serialisation " + printable(text) + " parses to another record" + context);
    FENDREL_FUZZ_CHECK(again->serialize() == text,
                       printable(text) + " serialises as " + printable(again->serialize()));
}

}  // namespace
}  // namespace fendrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fendrel;
    using namespace fendrel::fuzz;
    const std::string_view input = as_text({data, size});

    const std::optional<base::MediaType> parsed = base::MediaType::parse(input);
    if (parsed) {
        check_record(*parsed, input);
    }
    const std::optional<base::MediaType> from_bytes = base::MediaType::parse_header_bytes(input);
    if (from_bytes) {
        check_record(*from_bytes, input);
    }
    if (std::all_of(input.begin(), input.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        FENDREL_FUZZ_CHECK(parsed == from_bytes, "ASCII read two ways" + printable(input));
    }
    return 0;
}
