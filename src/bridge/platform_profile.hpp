#pragma once

#include <string>
#include <string_view>

// Everything about the page bridge that differs between the platforms' web engines, in one
// place: the OS name page scripts receive, the address form under which pages reach the shell's
// schemes (and with it which pages count as the shell's own), and the message channel object.
namespace fendrel::bridge {

enum class ShellSchemeForm {
    // "http://<name>.localhost/...": the engine filters requests to an ordinary host.
    http_host,
    // "<name>://localhost/...": the engine serves the scheme itself.
    custom_scheme,
};

enum class MessageChannel {
    // window.chrome.webview.postMessage
    webview2,
    // window.webkit.messageHandlers.ipc.postMessage
    webkit,
};

struct PlatformProfile {
    std::string_view os_name;
    ShellSchemeForm scheme_form;
    MessageChannel message_channel;
};

inline constexpr PlatformProfile kWindowsProfile{"windows", ShellSchemeForm::http_host,
                                                 MessageChannel::webview2};
inline constexpr PlatformProfile kLinuxProfile{"linux", ShellSchemeForm::custom_scheme,
                                               MessageChannel::webkit};

// The profile of the platform this program is built for.
constexpr const PlatformProfile& this_platform() {
#if defined(_WIN32)
    return kWindowsProfile;
#else
    return kLinuxProfile;
#endif
}

// The origin under which pages reach the shell scheme `name` ("http://sorel.localhost",
// "sorel://localhost"); `secure` picks "https" for the host form.
std::string shell_scheme_origin(ShellSchemeForm form, std::string_view name, bool secure = false);

}  // namespace fendrel::bridge
