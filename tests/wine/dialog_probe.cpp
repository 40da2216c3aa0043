// Finds the error dialog fendrel.exe shows when no WebView2 runtime is installed (or another
// dialog by its caption), prints what the user sees in it (one "class: text" line per control)
// and presses its OK button (or the button or link with the given text), as a user would. With
// another button it reads a wizard, once its page is shown in full. Exits non-zero when no such
// dialog appears or it has no such button.
//
//   dialog_probe <caption> [button text]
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

std::vector<HWND> controls_of(HWND dialog) {
    std::vector<HWND> controls;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

// A wizard's page is a dialog inside it, made visible once all its controls are there.
bool page_shown(HWND wizard) {
    for (const HWND control : controls_of(wizard)) {
        if (class_of(control) == L"#32770" && IsWindowVisible(control))
            return true;
    }
    return false;
}

// A visible dialog with this caption; the setup's wizard pads its caption with a space on some
// pages, which the user cannot see.
HWND find_dialog(const std::wstring& caption) {
    struct Search {
        const std::wstring* caption;
        HWND found;
    } search{&caption, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* const wanted = reinterpret_cast<Search*>(data);
            if (class_of(window) != L"#32770" || !IsWindowVisible(window))
                return TRUE;
            std::wstring text = text_of(window);
            while (!text.empty() && text.back() == L' ')
                text.pop_back();
            if (text != *wanted->caption)
                return TRUE;
            wanted->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring caption = argc > 1 ? argv[1] : L"Error";
    const std::wstring button = argc > 2 ? argv[2] : L"OK";
    HWND dialog = nullptr;
    for (int waited = 0; waited < 600 && dialog == nullptr; ++waited) {
        dialog = find_dialog(caption);
        if (dialog == nullptr)
            Sleep(100);
    }
    if (dialog == nullptr) {
        std::printf("FAILED: no dialog captioned \"%s\" appeared\n", to_utf8(caption).c_str());
        return 1;
    }
    if (button != L"OK") {
        for (int waited = 0; waited < 600 && !page_shown(dialog); ++waited)
            Sleep(100);
    }
    std::printf("dialog: %s\n", to_utf8(text_of(dialog)).c_str());

    HWND pressed = nullptr;
    for (const HWND control : controls_of(dialog)) {
        const std::wstring text = text_of(control);
        std::printf("%s: %s\n", to_utf8(class_of(control)).c_str(), to_utf8(text).c_str());
        if (_wcsicmp(class_of(control).c_str(), L"Button") == 0 &&
            (text == button || text == L"&" + button)) {
            pressed = control;
        }
    }
    std::fflush(stdout);
    if (pressed == nullptr) {
        std::printf("FAILED: the dialog has no button \"%s\"\n", to_utf8(button).c_str());
        return 1;
    }
    // A wizard's controls sit on an inner page, whose own dialog takes their notifications.
    PostMessageW(GetParent(pressed), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(pressed), BN_CLICKED),
                 reinterpret_cast<LPARAM>(pressed));
    return 0;
}
