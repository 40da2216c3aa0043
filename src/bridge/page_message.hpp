#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/http.hpp"

namespace fendrel::bridge {

// A request posted through the web message channel.
struct PageMessage {
    std::string command;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    nlohmann::json payload;
    base::HeaderMap headers;
    bool custom_protocol_ipc_blocked = false;
    std::string invoke_key;
};

// Strict: every required member must be present with its type. The error's message is what the
// page's console shows.
base::Result<PageMessage> parse_page_message(std::string_view text);

// The two readers parse_page_message chooses between, for the tests and the fuzz target that hold
// them to the same results: the quick one takes the shape the page scripts post, and gives up
// (none) on anything else; the general one reads any text.
std::optional<PageMessage> read_page_message_shape(std::string_view text);
base::Result<PageMessage> read_page_message_generally(std::string_view text);

}  // namespace fendrel::bridge
