#include "bridge/page_message.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "base/ascii_scan.hpp"
#include "bridge/json_read.hpp"

namespace fendrel::bridge {

namespace {

constexpr std::string_view kInvokeKeyMember = "__SOREL_INVOKE_KEY__";

base::Error invalid(std::string text) {
    return base::Error("invalid IPC message: " + text);
}

// -- The general reader: any JSON text, each fault named ------------------------------------

base::Result<std::uint32_t> id_member(const nlohmann::json& message, const char* name) {
    auto found = message.find(name);
    if (found == message.end()) {
        return std::unexpected(invalid(std::string("missing field `") + name + "`"));
    }
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() > 0xFFFFFFFFu) {
        return std::unexpected(
            invalid(std::string("field `") + name + "` must be an unsigned 32-bit integer"));
    }
    return static_cast<std::uint32_t>(found->get<std::uint64_t>());
}

base::Result<std::string> text_member(const nlohmann::json& message, const char* name) {
    auto found = message.find(name);
    if (found == message.end()) {
        return std::unexpected(invalid(std::string("missing field `") + name + "`"));
    }
    if (!found->is_string()) {
        return std::unexpected(invalid(std::string("field `") + name + "` must be a string"));
    }
    return found->get<std::string>();
}

base::Result<void> read_options(const nlohmann::json& options, PageMessage& message) {
    if (!options.is_object()) {
        return std::unexpected(invalid("field `options` must be an object"));
    }
    // null reads as absent, as the request scheme's carrier reads it.
    if (auto headers = options.find("headers"); headers != options.end() && !headers->is_null()) {
        if (!headers->is_object()) {
            return std::unexpected(invalid("field `options.headers` must be an object"));
        }
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string()) {
                return std::unexpected(
                    invalid("header `" + name + "` in `options.headers` must be a string"));
            }
            message.headers.append(name, value.get<std::string>());
        }
    }
    if (auto blocked = options.find("customProtocolIpcBlocked");
        blocked != options.end() && !blocked->is_null()) {
        if (!blocked->is_boolean()) {
            return std::unexpected(
                invalid("field `options.customProtocolIpcBlocked` must be a boolean"));
        }
        message.custom_protocol_ipc_blocked = blocked->get<bool>();
    }
    return {};
}

}  // namespace

base::Result<PageMessage> read_page_message_generally(std::string_view text) {
    auto document = read_json(text);
    if (!document) {
        return std::unexpected(document.error());
    }
    nlohmann::json& message = *document;
    if (!message.is_object()) {
        return std::unexpected(invalid("expected a JSON object"));
    }

    PageMessage parsed;
    auto command = text_member(message, "cmd");
    if (!command) {
        return std::unexpected(command.error());
    }
    parsed.command = std::move(*command);
    auto callback = id_member(message, "callback");
    if (!callback) {
        return std::unexpected(callback.error());
    }
    parsed.callback = *callback;
    auto error = id_member(message, "error");
    if (!error) {
        return std::unexpected(error.error());
    }
    parsed.error = *error;
    if (auto options = message.find("options"); options != message.end()) {
        if (auto read = read_options(*options, parsed); !read) {
            return std::unexpected(read.error());
        }
    }
    auto payload = message.find("payload");
    if (payload == message.end()) {
        return std::unexpected(invalid("missing field `payload`"));
    }
    parsed.payload = std::move(*payload);
    auto key = text_member(message, kInvokeKeyMember.data());
    if (!key) {
        return std::unexpected(key.error());
    }
    parsed.invoke_key = std::move(*key);
    return parsed;
}

namespace {

// -- OPTIMIZATION: the shape the page scripts post -------------------------------------------
//
// The page scripts always post one flat object with the same members, plain ASCII names and
// texts, and ids as bare digits. This reader takes exactly that shape in one pass without
// building a document for anything but a non-empty payload. Whatever it does not know (an
// escape, a non-ASCII byte, a number of another form, an unknown or repeated member, any fault)
// makes it give up, and the general reader reads the text instead, so results and error texts
// are the general reader's in every case the shape does not cover.
class ShapeReader {
  public:
    explicit ShapeReader(std::string_view text) : text_(text) {}

    std::optional<PageMessage> read() {
        PageMessage message;
        if (!take('{')) {
            return std::nullopt;
        }
        unsigned seen = 0;
        do {
            const std::optional<std::string_view> name = plain_string();
            if (!name || !take(':')) {
                return std::nullopt;
            }
            const unsigned member = member_bit(*name);
            if (member == 0 || (seen & member) != 0 || !read_member(member, message)) {
                return std::nullopt;
            }
            seen |= member;
        } while (take(','));
        if (!take('}') || (seen & kRequired) != kRequired) {
            return std::nullopt;
        }
        skip_space();
        if (at_ != text_.size()) {
            return std::nullopt;
        }
        return message;
    }

  private:
    // Distinct powers of two, so that one mask can tell both a repeated member and a missing one.
    // kOptions stays out of kRequired because the general reader accepts a message without it.
    enum : unsigned {
        kCommand = 1,
        kCallback = 2,
        kError = 4,
        kPayload = 8,
        kKey = 16,
        kOptions = 32,
        kRequired = kCommand | kCallback | kError | kPayload | kKey,
    };

    static unsigned member_bit(std::string_view name) {
        if (name == "cmd") {
            return kCommand;
        }
        if (name == "callback") {
            return kCallback;
        }
        if (name == "error") {
            return kError;
        }
        if (name == "payload") {
            return kPayload;
        }
        if (name == kInvokeKeyMember) {
            return kKey;
        }
        if (name == "options") {
            return kOptions;
        }
        return 0;
    }

    bool read_member(unsigned member, PageMessage& message) {
        switch (member) {
            case kCommand:
                return read_text(message.command);
            case kKey:
                return read_text(message.invoke_key);
            case kCallback:
                return read_id(message.callback);
            case kError:
                return read_id(message.error);
            case kPayload:
                return read_payload(message.payload);
            // Only kOptions arrives here, since read() has already turned away the 0 of an unknown
            // name.
            default:
                return read_options(message);
        }
    }

    // JSON's insignificant whitespace.
    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool take(char c) {
        skip_space();
        if (at_ == text_.size() || text_[at_] != c) {
            return false;
        }
        ++at_;
        return true;
    }

    bool take_word(std::string_view word) {
        skip_space();
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    // A string of printable ASCII without escapes.
    std::optional<std::string_view> plain_string() {
        if (!take('"')) {
            return std::nullopt;
        }
        const std::size_t end = text_.find('"', at_);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view body = text_.substr(at_, end - at_);
        if (!base::is_printable_ascii_without(body, '"', '\\')) {
            return std::nullopt;
        }
        at_ = end + 1;
        return body;
    }

    bool read_text(std::string& out) {
        const std::optional<std::string_view> text = plain_string();
        if (!text) {
            return false;
        }
        out.assign(*text);
        return true;
    }

    // Bare digits without a leading zero, at most 2^32 - 1.
    bool read_id(std::uint32_t& out) {
        skip_space();
        const std::size_t begin = at_;
        std::uint64_t value = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - begin < 11) {
            value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
        }
        const std::size_t digits = at_ - begin;
        if (digits == 0 || digits > 10 || (digits > 1 && text_[begin] == '0') ||
            value > 0xFFFFFFFFu) {
            return false;
        }
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
            return false;
        }
        out = static_cast<std::uint32_t>(value);
        return true;
    }

    // The empty object without the parser; any other value is read by the parser, from the
    // extent that ends at the member's closing comma or brace. The parser alone would skip a
    // byte-order mark at the extent's start and end at a NUL byte, neither of which the whole
    // text allows there: such an extent is the general reader's.
    bool read_payload(nlohmann::json& out) {
        skip_space();
        if (text_.substr(at_, 2) == "{}") {
            at_ += 2;
            out = nlohmann::json::object();
            return true;
        }
        const std::size_t begin = at_;
        if (!skip_value()) {
            return false;
        }
        const std::string_view extent = text_.substr(begin, at_ - begin);
        if (extent.starts_with("\xEF") || extent.find('\0') != std::string_view::npos) {
            return false;
        }
        out = nlohmann::json::parse(extent, nullptr, false);
        return !out.is_discarded();
    }

    // Moves past one value by its brackets and strings only; the parser checks the rest.
    bool skip_value() {
        int depth = 0;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '"') {
                for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
                    if (text_[at_] == '\\') {
                        ++at_;
                    }
                }
                if (at_ >= text_.size()) {
                    return false;
                }
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) {
                    return true;
                }
                --depth;
            } else if (c == ',' && depth == 0) {
                return true;
            }
        }
        return false;
    }

    bool read_options(PageMessage& message) {
        if (!take('{')) {
            return false;
        }
        if (take('}')) {
            return true;
        }
        bool headers_seen = false;
        bool blocked_seen = false;
        do {
            const std::optional<std::string_view> name = plain_string();
            if (!name || !take(':')) {
                return false;
            }
            if (*name == "headers" && !headers_seen) {
                headers_seen = true;
                if (!take_word("null") && !read_headers(message.headers)) {
                    return false;
                }
            } else if (*name == "customProtocolIpcBlocked" && !blocked_seen) {
                blocked_seen = true;
                if (take_word("true")) {
                    message.custom_protocol_ipc_blocked = true;
                } else if (!take_word("false") && !take_word("null")) {
                    return false;
                }
            } else {
                return false;
            }
        } while (take(','));
        return take('}');
    }

    // In name order, as the general reader's document gives them; a repeated name gives up.
    bool read_headers(base::HeaderMap& out) {
        if (!take('{')) {
            return false;
        }
        if (take('}')) {
            return true;
        }
        constexpr std::size_t kMost = 8;
        std::array<std::pair<std::string_view, std::string_view>, kMost> headers;
        std::size_t count = 0;
        do {
            const std::optional<std::string_view> name = plain_string();
            if (!name || !take(':') || count == kMost) {
                return false;
            }
            const std::optional<std::string_view> value = plain_string();
            if (!value) {
                return false;
            }
            headers[count++] = {*name, *value};
        } while (take(','));
        if (!take('}')) {
            return false;
        }
        std::sort(headers.begin(), headers.begin() + count);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && headers[i].first == headers[i - 1].first) {
                return false;
            }
            out.append(std::string(headers[i].first), std::string(headers[i].second));
        }
        return true;
    }

    std::string_view text_;
    // The next unread byte. Nothing rewinds it, so a failed read of a member has to end the whole
    // pass; the object is good for one read().
    std::size_t at_ = 0;
};

}  // namespace

std::optional<PageMessage> read_page_message_shape(std::string_view text) {
    return ShapeReader(text).read();
}

base::Result<PageMessage> parse_page_message(std::string_view text) {
    if (std::optional<PageMessage> message = read_page_message_shape(text)) {
        return std::move(*message);
    }
    return read_page_message_generally(text);
}

}  // namespace fendrel::bridge
