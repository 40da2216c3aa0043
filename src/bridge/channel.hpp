#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "base/error.hpp"
#include "bridge/invoke.hpp"
#include "bridge/module.hpp"

namespace fendrel::bridge {

// An answer too large to hand to a page in a script, waiting for the page to fetch it.
using ChannelData = std::variant<JsonAnswer, BytesAnswer>;

// Below these sizes a channel answer is written straight into the script that delivers it.
inline constexpr std::size_t kDirectJsonLimit = 8192;
inline constexpr std::size_t kDirectBytesLimit = 1024;

// A fresh data id from the operating system's random source.
base::Result<std::uint32_t> random_channel_id();

// Parked channel answers, shared by every web view. Ids are random, so a page cannot guess
// another's, and an entry can only be taken by the web view it was parked for.
class ChannelDataQueue {
  public:
    using IdSource = std::function<base::Result<std::uint32_t>()>;

    explicit ChannelDataQueue(IdSource ids = random_channel_id);

    // Parks the data for the web view and returns its id. On failure the data is left as it
    // was, for the caller to deliver another way.
    base::Result<std::uint32_t> park(std::string webview_label, ChannelData&& data);
    // Takes the entry out; none when the id is unknown or was parked for another web view.
    std::optional<ChannelData> take(std::uint32_t id, std::string_view webview_label);
    std::size_t size() const;

  private:
    struct Entry {
        std::string webview_label;
        ChannelData data;
    };

    IdSource ids_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, Entry> entries_;
};

// The script that delivers a channel answer to callback `callback` of a page: directly when
// small, otherwise by parking the data and telling the page to fetch it. When parking fails the
// answer is written into the script whatever its size.
std::string channel_send_script(ChannelDataQueue& queue, std::string_view webview_label,
                                std::uint32_t callback, ChannelData data);

// The channel module: "fetch" hands a page the data parked for it.
class ChannelModule final : public Module {
  public:
    explicit ChannelModule(std::shared_ptr<ChannelDataQueue> queue);

    std::string_view name() const override;
    HandleResult handle(InvokeRequest request, Responder responder,
                        const Invocation& invocation) override;

  private:
    std::shared_ptr<ChannelDataQueue> queue_;
};

}  // namespace fendrel::bridge
