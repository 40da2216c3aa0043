// Finds the error dialog fendrel.exe shows when no WebView2 runtime is installed (or another
// dialog by its caption), prints what the user sees in it (one "class: text" line per control)
// and presses its OK button (or the button or link with the given text), as a user would. With
// another button it reads a wizard, once its page is shown in full. Several buttons drive a
// wizard page by page: each is pressed on the first page after the previous press that shows
// it, visible and enabled, and each page pressed on is printed, after its "dialog:" line.
// Exits non-zero when no such dialog appears or no page comes with the button.
//
//   dialog_probe <caption> [button text...]
#include <windows.h>

#include <algorithm>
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
HWND shown_page(HWND wizard) {
    for (const HWND control : controls_of(wizard)) {
        if (class_of(control) == L"#32770" && IsWindowVisible(control)) {
            return control;
        }
    }
    return nullptr;
}

// A label as the user reads it: "&" marks the accelerator key, "&&" shows one "&".
std::wstring without_accelerator(const std::wstring& text) {
    std::wstring shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && ++i == text.size()) {
            break;
        }
        shown += text[i];
    }
    return shown;
}

// A button the user can press: shown, enabled, and labelled so (the text itself, or as read).
HWND button_of(HWND dialog, const std::wstring& label) {
    for (const HWND control : controls_of(dialog)) {
        const std::wstring text = text_of(control);
        if (_wcsicmp(class_of(control).c_str(), L"Button") == 0 &&
            (text == label || without_accelerator(text) == label) && IsWindowVisible(control) &&
            IsWindowEnabled(control)) {
            return control;
        }
    }
    return nullptr;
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
            if (class_of(window) != L"#32770" || !IsWindowVisible(window)) {
                return TRUE;
            }
            std::wstring text = text_of(window);
            while (!text.empty() && text.back() == L' ') {
                text.pop_back();
            }
            if (text != *wanted->caption) {
                return TRUE;
            }
            wanted->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring caption = argc > 1 ? argv[1] : L"Error";
    std::vector<std::wstring> buttons(argv + std::min(argc, 2), argv + argc);
    if (buttons.empty()) {
        buttons.emplace_back(L"OK");
    }
    HWND dialog = nullptr;
    for (int waited = 0; waited < 600 && dialog == nullptr; ++waited) {
        dialog = find_dialog(caption);
        if (dialog == nullptr) {
            Sleep(100);
        }
    }
    if (dialog == nullptr) {
        std::printf("FAILED: no dialog captioned \"%s\" appeared\n", to_utf8(caption).c_str());
        return 1;
    }
    const bool wizard = buttons.size() > 1 || buttons.front() != L"OK";
    HWND pressed_on = nullptr;
    for (const std::wstring& button : buttons) {
        HWND page = nullptr;
        HWND pressed = nullptr;
        for (int waited = 0; waited < 600 && IsWindow(dialog); ++waited) {
            page = wizard ? shown_page(dialog) : nullptr;
            const bool ready = !wizard || (page != nullptr && page != pressed_on);
            if (ready && (pressed = button_of(dialog, button)) != nullptr) {
                break;
            }
            Sleep(100);
        }
        if (!IsWindow(dialog)) {
            std::printf("FAILED: the dialog closed before it showed \"%s\"\n",
                        to_utf8(button).c_str());
            return 1;
        }
        std::printf("dialog: %s\n", to_utf8(text_of(dialog)).c_str());
        for (const HWND control : controls_of(dialog)) {
            std::printf("%s: %s\n", to_utf8(class_of(control)).c_str(),
                        to_utf8(text_of(control)).c_str());
        }
        std::fflush(stdout);
        if (pressed == nullptr) {
            std::printf("FAILED: the dialog has no button \"%s\"\n", to_utf8(button).c_str());
            return 1;
        }
        // A wizard's controls sit on an inner page, whose own dialog takes their notifications.
        PostMessageW(GetParent(pressed), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(pressed), BN_CLICKED),
                     reinterpret_cast<LPARAM>(pressed));
        pressed_on = page;
    }
    return 0;
}
