#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_scan.hpp"  // equals_ignoring_ascii_case, as header names compare

namespace fendrel::base {

using Bytes = std::vector<std::uint8_t>;

struct HeaderEntry {
    std::string name;
    std::string value;
};

// HTTP header fields. Names compare without regard to ASCII case; entries keep the order they
// were added in, and a name keeps the spelling it was first given.
class HeaderMap {
  public:
    using const_iterator = std::vector<HeaderEntry>::const_iterator;

    void append(std::string name, std::string value);
    // Replaces every value of that name with one; the first entry keeps its place.
    void set(std::string name, std::string value);
    std::optional<std::string_view> get(std::string_view name) const;
    std::vector<std::string_view> get_all(std::string_view name) const;
    bool contains(std::string_view name) const;
    // Returns how many entries were removed.
    std::size_t erase(std::string_view name);

    // Room for that many entries, so that a map built field by field grows once.
    void reserve(std::size_t entries) { entries_.reserve(entries); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

  private:
    std::vector<HeaderEntry> entries_;
};

struct HttpRequest {
    std::string method;
    std::string url;
    HeaderMap headers;
    Bytes body;
    // Set by a host that stopped reading a body larger than it reads (base::kMaxPageData);
    // `body` is then empty.
    bool body_over_limit = false;
};

struct HttpResponse {
    std::uint16_t status = 200;
    std::string reason;
    HeaderMap headers;
    Bytes body;
};

// The standard reason phrase of a status code; "" when the code has none.
std::string_view reason_phrase(std::uint16_t status);

// True when every byte is visible ASCII (0x20..0x7E) or a tab.
bool is_visible_ascii(std::string_view header_value);

}  // namespace fendrel::base
