#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// What the user sees when no WebView2 runtime is installed: an error task dialog with a link to
// the runtime's download page.
namespace fendrel::window::webview2 {

// The description of the error web view creation fails with when there is no runtime.
inline constexpr std::string_view runtime_missing_message =
    "Could not find the webview runtime, make sure it is installed";

// The download page the dialog links to.
inline constexpr std::wstring_view runtime_download_page =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2";

// The dialog's text: three paragraphs, the second with the link in task dialog markup.
std::wstring runtime_missing_dialog_content();

// Shows the dialog, without owner, until the user closes it; a failure to show it is ignored.
void show_runtime_missing_dialog();

// How a clicked link is opened: the shell's default handler for it.
using LinkOpener = void (*)(LPCWSTR target);
void open_link_with_shell(LPCWSTR target);

// The same dialog with the link opener given; returns the task dialog's result and the button.
HRESULT show_runtime_missing_dialog(LinkOpener open_link, int* button);

// The dialog's callback; `reference` is the LinkOpener.
HRESULT CALLBACK runtime_missing_dialog_callback(HWND window, UINT notification, WPARAM wparam,
                                                 LPARAM lparam, LONG_PTR reference);

}  // namespace fendrel::window::webview2
