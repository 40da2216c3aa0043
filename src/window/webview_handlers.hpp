#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/http.hpp"

// What the application hands the web view host for one web view: the scripts pages get, the
// shell schemes with their request handlers and the web message channel. The host calls them
// on the main thread.
namespace fendrel::window {

// Carries the answer to one shell scheme request; callable once, from any thread.
using SchemeAnswer = std::move_only_function<void(base::HttpResponse)>;

// Answers a posted message in the frame that posted it; callable once, from any thread.
using MessageReply = std::move_only_function<void(std::string reply)>;

// One text a page posted on the message channel.
struct WebMessage {
    std::string_view text;
    // The posting document's address, where the engine names it; WebKitGTK's message handlers
    // name no sender.
    std::optional<std::string_view> sender;
    // Set where the engine answers the posting frame itself; the answer is then this reply
    // rather than a script evaluated in the page.
    MessageReply reply;
};

// Which documents may load from a shell scheme, where the engine serves the scheme itself.
enum class SchemeReach : std::uint8_t {
    // Any page may fetch from it: the request scheme, whose answers refuse remote pages.
    every_page,
    // Only documents of the same scheme may show or frame it: the shell's own content.
    own_documents,
};

struct ShellScheme {
    std::string name;  // served as "http://<name>.…"
    std::function<void(base::HttpRequest, SchemeAnswer)> handle;
    SchemeReach reach = SchemeReach::every_page;
};

struct WebviewHandlers {
    // Registered before anything else: the page's message channel object.
    std::string message_channel_script;
    // The page bridge, registered after the channel object, in this order.
    std::vector<std::string> page_scripts;
    std::vector<ShellScheme> schemes;
    // A text posted by a page.
    std::function<void(WebMessage message)> web_message;
    // Whether a navigation to a parsed URL may go ahead; none allows everything.
    std::function<bool(std::string_view url)> navigation;
    // Page loads starting and finishing, with the web view's current address; optional.
    std::function<void(std::string_view url, bool finished)> page_load;
};

}  // namespace fendrel::window
