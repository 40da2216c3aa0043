// Finds the error dialog fendrel.exe shows when no WebView2 runtime is installed, prints what the
// user sees in it (one "class: text" line per control) and presses its OK button, as a user
// would. Exits non-zero when no such dialog appears or it has no OK button.
//
//   dialog_probe <caption>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/system_error.hpp"

namespace {

using fendrel::platform::win32::to_utf8;

std::wstring text_of(HWND window) {
    // Another process's controls answer WM_GETTEXT themselves; a bounded wait keeps a hung
    // dialog from hanging the probe.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(copied);
    return text;
}

std::wstring class_of(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring caption = argc > 1 ? argv[1] : L"Error";
    HWND dialog = nullptr;
    for (int waited = 0; waited < 600 && dialog == nullptr; ++waited) {
        dialog = FindWindowW(L"#32770", caption.c_str());
        if (dialog == nullptr || !IsWindowVisible(dialog)) {
            dialog = nullptr;
            Sleep(100);
        }
    }
    if (dialog == nullptr) {
        std::printf("FAILED: no dialog captioned \"%s\" appeared\n", to_utf8(caption).c_str());
        return 1;
    }
    std::printf("dialog: %s\n", to_utf8(text_of(dialog)).c_str());

    std::vector<HWND> controls;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    HWND ok = nullptr;
    for (const HWND control : controls) {
        const std::wstring text = text_of(control);
        std::printf("%s: %s\n", to_utf8(class_of(control)).c_str(), to_utf8(text).c_str());
        if (_wcsicmp(class_of(control).c_str(), L"Button") == 0 &&
            (text == L"OK" || text == L"&OK")) {
            ok = control;
        }
    }
    std::fflush(stdout);
    if (ok == nullptr) {
        std::printf("FAILED: the dialog has no OK button\n");
        return 1;
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED),
                 reinterpret_cast<LPARAM>(ok));
    return 0;
}
