/*
 * Turns a JSON text into a value or an error result, so that the parser's exceptions stop here.
 */
#include "bridge/json_read.hpp"

#include <cstring>
#include <string>

namespace fendrel::bridge {

base::Result<nlohmann::json> read_json(std::string_view text) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size()); nul != nullptr) {
        const auto offset = static_cast<const char*>(nul) - text.data();
        // The offset counts from 0, the message from 1: for "{}" and then a NUL it says byte 3.
        return std::unexpected(base::Error("parse error at byte " + std::to_string(offset + 1) +
                                           ": a NUL byte, which no JSON text holds"));
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(base::Error(e.what()));
    }
}

}  // namespace fendrel::bridge
