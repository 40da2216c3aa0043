/*
 * Builds and shows the error dialog for a missing runtime, and opens its link when the user clicks
 * it. The link opener travels through the dialog's reference data to the callback, which calls it
 * with the clicked address. The overload without parameters supplies the shell opener and drops
 * the result.
 */
#include "window/win32/webview2/runtime_missing_dialog.hpp"

#include <commctrl.h>
#include <shellapi.h>

#include "platform/win32/system_function.hpp"

namespace fendrel::window::webview2 {

std::wstring runtime_missing_dialog_content() {
    // The address appears twice: as the href that the callback receives and as the text the user
    // sees.
    const std::wstring link = std::wstring(L"<A href=\"") + std::wstring(runtime_download_page) +
                              L"\">" + std::wstring(runtime_download_page) + L"</A>";
    return L"Could not find the WebView2 Runtime.\n\n"
           L"Make sure it is installed or download it from " +
           link +
           L"\n\n"
           L"You may have it installed on another user account, but it is not available for "
           L"this one.\n";
}

void open_link_with_shell(LPCWSTR target) {
    ShellExecuteW(nullptr, nullptr, target, nullptr, nullptr, SW_SHOWNORMAL);
}

HRESULT CALLBACK runtime_missing_dialog_callback(HWND, UINT notification, WPARAM, LPARAM lparam,
                                                 LONG_PTR reference) {
    if (notification == TDN_HYPERLINK_CLICKED && reference != 0 && lparam != 0) {
        const auto open_link = reinterpret_cast<LinkOpener>(reference);
        open_link(reinterpret_cast<LPCWSTR>(lparam));
    }
    // S_OK also answers button clicks, for which S_FALSE would keep the dialog open.
    return S_OK;
}

HRESULT show_runtime_missing_dialog(LinkOpener open_link, int* button) {
    // Looked up at run time: only common controls 6, which the executable's manifest selects,
    // has task dialogs, and a program without that manifest must still start.
    auto* task_dialog_indirect = platform::win32::find_function<decltype(TaskDialogIndirect)>(
        L"comctl32.dll", "TaskDialogIndirect");
    if (task_dialog_indirect == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    // The config only points at this text, so the string must live until the modal call below
    // returns.
    const std::wstring content = runtime_missing_dialog_content();
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = nullptr;
    config.hInstance = nullptr;
    // Without the hyperlink flag the A markup is shown as plain text and no click is reported. The
    // cancellation flag lets Esc and the close box end the dialog although it has only an OK
    // button.
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = content.c_str();
    config.pfCallback = &runtime_missing_dialog_callback;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(open_link);
    return task_dialog_indirect(&config, button, nullptr, nullptr);
}

void show_runtime_missing_dialog() {
    int button = 0;
    // Nothing more can be told to the user when even this dialog cannot be shown.
    static_cast<void>(show_runtime_missing_dialog(&open_link_with_shell, &button));
}

}  // namespace fendrel::window::webview2
