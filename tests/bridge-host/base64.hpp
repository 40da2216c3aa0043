#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/http.hpp"

// Base64 (RFC 4648, section 4) for the bodies on the host's JSON lines.
namespace fendrel::bridge_host {

std::string base64_encode(const base::Bytes& bytes);
// Padding is optional; any other character than the alphabet is an error.
std::optional<base::Bytes> base64_decode(std::string_view text);

}  // namespace fendrel::bridge_host
