#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bridge/invoke.hpp"

// Answers on an engine whose message channel replies to the frame that posted a message: the
// answer travels as the reply, a JSON text that the page's channel object reads and hands to
// the callback it names. No script is evaluated, so a frame's call settles in that frame.
namespace fendrel::bridge {

// Delivers one reply to the frame that posted the message; callable once, from any thread.
// Dropping it unanswered sends nothing.
using FrameReply = std::move_only_function<void(std::string reply)>;

// {"callback":<id>,"value":<json>} for a JSON answer or an error, {"callback":<id>,"bytes":[…]}
// for bytes.
std::string frame_reply(InvokeAnswer answer, std::uint32_t callback, std::uint32_t error);

// {"consoleError":"<text>"}: the page writes the text to its console and runs no callback.
std::string console_error_reply(std::string_view text);

}  // namespace fendrel::bridge
