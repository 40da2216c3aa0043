#include "bridge/channel.hpp"

#include <array>

#include "bridge/answer_script.hpp"
#include "bridge/names.hpp"
#include "bridge/text.hpp"
#include "platform/random.hpp"

namespace fendrel::bridge {

namespace {

// Collisions among 2^32 ids are rare; a source that keeps repeating itself is broken.
constexpr int kIdAttempts = 64;

// The data id travels as decimal text in a header, which ChannelModule::handle parses back. The
// response then goes to the callback that a direct script would have called, so the page gets both
// kinds of answer in the same place.
std::string fetch_script(std::uint32_t data_id, std::uint32_t callback) {
    return "window.__SOREL_INTERNALS__.invoke('" + std::string(kChannelFetchCommand) +
           "', null, { headers: { '" + std::string(kChannelIdHeader) + "': '" +
           std::to_string(data_id) +
           "' } }).then((response) => "
           "window.__SOREL_INTERNALS__.runCallback(" +
           std::to_string(callback) + ", response)).catch(console.error)";
}

std::string direct_script(std::uint32_t callback, const ChannelData& data) {
    if (const auto* json = std::get_if<JsonAnswer>(&data)) {
        return answer_script(callback, json->text);
    }
    const auto& bytes = std::get<BytesAnswer>(data).bytes;
    return run_callback_script(callback,
                               "new Uint8Array(" + bytes_as_json_array(bytes) + ").buffer");
}

bool fits_directly(const ChannelData& data) {
    if (const auto* json = std::get_if<JsonAnswer>(&data)) {
        return json->text.size() < kDirectJsonLimit;
    }
    return std::get<BytesAnswer>(data).bytes.size() < kDirectBytesLimit;
}

}  // namespace

base::Result<std::uint32_t> random_channel_id() {
    std::array<std::uint8_t, 4> bytes{};
    if (auto filled = platform::fill_random(bytes); !filled) {
        return std::unexpected(filled.error());
    }
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

ChannelDataQueue::ChannelDataQueue(IdSource ids) : ids_(std::move(ids)) {}

base::Result<std::uint32_t> ChannelDataQueue::park(std::string webview_label, ChannelData&& data) {
    std::scoped_lock lock(mutex_);
    for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
        base::Result<std::uint32_t> id = ids_();
        if (!id) {
            return id;
        }
        if (entries_.contains(*id)) {
            continue;
        }
        entries_.emplace(*id, Entry{std::move(webview_label), std::move(data)});
        return *id;
    }
    return std::unexpected(base::Error("no free channel data id"));
}

std::optional<ChannelData> ChannelDataQueue::take(std::uint32_t id,
                                                  std::string_view webview_label) {
    std::scoped_lock lock(mutex_);
    auto found = entries_.find(id);
    // Another web view's entry stays where it is, for the page it belongs to.
    if (found == entries_.end() || found->second.webview_label != webview_label) {
        return std::nullopt;
    }
    ChannelData data = std::move(found->second.data);
    entries_.erase(found);
    return data;
}

std::size_t ChannelDataQueue::size() const {
    std::scoped_lock lock(mutex_);
    return entries_.size();
}

std::string channel_send_script(ChannelDataQueue& queue, std::string_view webview_label,
                                std::uint32_t callback, ChannelData data) {
    if (fits_directly(data)) {
        return direct_script(callback, data);
    }
    if (auto id = queue.park(std::string(webview_label), std::move(data))) {
        return fetch_script(*id, callback);
    }
    // Not parked (no random id to be had): the data is still here and reaches the page directly.
    return direct_script(callback, data);
}

ChannelModule::ChannelModule(std::shared_ptr<ChannelDataQueue> queue) : queue_(std::move(queue)) {}

std::string_view ChannelModule::name() const {
    return kChannelModuleName;
}

HandleResult ChannelModule::handle(InvokeRequest request, Responder responder,
                                   const Invocation& invocation) {
    if (request.command != "fetch") {
        return Declined{std::move(responder)};
    }
    const std::optional<std::string_view> header = request.headers.get(kChannelIdHeader);
    std::optional<std::uint32_t> id;
    if (header && base::is_visible_ascii(*header)) {
        id = parse_u32_decimal(*header);
    }
    if (!id) {
        std::move(responder).reject("missing channel id header");
        return Handled{};
    }
    std::optional<ChannelData> data = queue_->take(*id, invocation.webview_label);
    if (!data) {
        std::move(responder).reject("data not found");
        return Handled{};
    }
    std::visit([&](auto&& answer) { std::move(responder)(InvokeAnswer(std::move(answer))); },
               std::move(*data));
    return Handled{};
}

}  // namespace fendrel::bridge
