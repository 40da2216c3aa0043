#include "window/win32/webview2/environment.hpp"

#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

#include "platform/win32/com_object.hpp"
#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/known_folder.hpp"
#include "platform/win32/system_error.hpp"
#include "platform/win32/wide_path.hpp"
#include "window/browser_arguments.hpp"
#include "window/win32/webview2/callback.hpp"
#include "window/win32/webview2/environment_options.hpp"
#include "window/win32/webview2/environment_table.hpp"
#include "window/win32/webview2/loader.hpp"
#include "window/win32/webview2/runtime_missing_dialog.hpp"

namespace fendrel::window::webview2 {

using Microsoft::WRL::ComPtr;

namespace {

using EnvironmentTable = FolderTable<ComPtr<ICoreWebView2Environment>>;

// Every web view of the process with the same data folder shares one environment.
EnvironmentTable& shared_environment_table() {
    static EnvironmentTable table;
    return table;
}

bool is_high_surrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Locale names are UTF-16 from the system; a lone surrogate becomes U+FFFD.
std::wstring replace_lone_surrogates(std::wstring text) {
    // A valid pair is stepped over as a whole, so its second half is not taken for a lone one. For
    // example D83D DE00 stays as it is, while D83D 0041 becomes FFFD 0041.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            ++i;
        } else if (is_high_surrogate(text[i]) || is_low_surrogate(text[i])) {
            text[i] = L'\uFFFD';
        }
    }
    return text;
}

COREWEBVIEW2_SCROLLBAR_STYLE scroll_bar_style(window::ScrollBarStyle style) {
    switch (style) {
        case window::ScrollBarStyle::engine_default:
            return COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT;
        case window::ScrollBarStyle::fluent_overlay:
            return COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY;
    }
    // Reached only by a value outside the enumerators, which gets the engine's default.
    return COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT;
}

base::Result<ComPtr<ICoreWebView2Environment>> create_environment(
    const std::optional<std::wstring>& folder, const window::WindowConfig& config) {
    auto options = environment_options_for(config);
    if (!options) {
        return std::unexpected(std::move(options.error()));
    }
    // The lambda below captures this string and the options by reference, so it must run before
    // this function returns. A missing folder is passed on as an empty path.
    const std::wstring data_folder = folder.value_or(std::wstring());
    return create_and_wait<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                           ICoreWebView2Environment>(
        "Could not create the WebView2 environment",
        [&](ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
            // The null first argument selects the installed runtime instead of a fixed browser
            // folder.
            return CreateCoreWebView2EnvironmentWithOptions(nullptr, data_folder.c_str(),
                                                            options->Get(), handler);
        });
}

}  // namespace

bool runtime_installed() {
    // Only the success of the query counts; the version text itself is not used.
    platform::win32::CoTaskMemOutString version;
    return SUCCEEDED(GetAvailableCoreWebView2BrowserVersionString(nullptr, version.put()));
}

base::Error runtime_missing_error() {
    return base::Error(std::string(runtime_missing_message));
}

std::optional<std::wstring> local_app_data_folder() {
    auto path = platform::win32::known_folder_path(FOLDERID_LocalAppData);
    // A failed lookup and an empty path are treated alike, so callers have a single "no folder"
    // case.
    if (!path || path->empty()) {
        return std::nullopt;
    }
    return std::move(*path);
}

// An absolute entry folder wins outright. Otherwise the entry folder, or the identifier if there
// is none, is joined to the local data folder: "profile" under "C:\Local" gives
// "C:\Local\profile". Without a local data folder the result is nullopt.
std::optional<std::wstring> resolve_data_folder(const std::optional<std::wstring>& entry_folder,
                                                const std::optional<std::wstring>& local_app_data,
                                                std::string_view identifier) {
    if (entry_folder && platform::win32::is_absolute_path(*entry_folder)) {
        return entry_folder;
    }
    if (!local_app_data) {
        return std::nullopt;
    }
    return platform::win32::join_path(
        *local_app_data, entry_folder ? *entry_folder : platform::win32::to_wide(identifier));
}

std::optional<std::wstring> web_view_data_folder(const window::WindowConfig& config,
                                                 std::string_view identifier) {
    std::optional<std::wstring> entry_folder;
    if (config.data_directory) {
        entry_folder = platform::win32::to_wide(config.data_directory->text);
        // An absolute folder needs no other; a relative one lies in the local data folder.
        if (platform::win32::is_absolute_path(*entry_folder)) {
            return entry_folder;
        }
    }
    return resolve_data_folder(entry_folder, local_app_data_folder(), identifier);
}

std::wstring user_ui_language() {
    wchar_t name[32] = {};
    const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    const int length = LCIDToLocaleName(locale, name, 32, LOCALE_ALLOW_NEUTRAL_NAMES);
    // The returned length counts the terminating null: "en-US" gives 6, of which 5 characters are
    // kept. Zero means failure, including a name too long for the buffer, and 1 an empty name;
    // both yield an empty string.
    if (length <= 1) {
        return std::wstring();
    }
    return replace_lone_surrogates(std::wstring(name, static_cast<std::size_t>(length - 1)));
}

base::Result<ComPtr<ICoreWebView2EnvironmentOptions>> environment_options_for(
    const window::WindowConfig& config) {
    auto arguments = browser_arguments(config);
    if (!arguments) {
        return std::unexpected(std::move(arguments.error()));
    }
    const auto options = platform::win32::make_com_object<EnvironmentOptions>();
    const auto fail = [](HRESULT result) {
        return std::unexpected(
            platform::win32::com_error("Could not set the WebView2 environment options", result));
    };
    // The wide string is a temporary that is gone after this statement, so the setter has to copy
    // the text and not keep the pointer.
    if (const HRESULT result =
            options->put_AdditionalBrowserArguments(platform::win32::to_wide(*arguments).c_str());
        FAILED(result)) {
        return fail(result);
    }
    if (const HRESULT result = options->put_Language(user_ui_language().c_str()); FAILED(result)) {
        return fail(result);
    }
    if (const HRESULT result =
            options->put_AreBrowserExtensionsEnabled(config.browser_extensions_enabled);
        FAILED(result)) {
        return fail(result);
    }
    if (const HRESULT result =
            options->put_ScrollBarStyle(scroll_bar_style(config.scroll_bar_style));
        FAILED(result)) {
        return fail(result);
    }
    return ComPtr<ICoreWebView2EnvironmentOptions>(options);
}

base::Result<ComPtr<ICoreWebView2Environment>> environment_for(
    const std::optional<std::wstring>& folder, const window::WindowConfig& config) {
    // An unusable proxy is refused for every web view, not only the one that creates the
    // environment.
    if (auto checked = check_proxy_url(config); !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    auto& table = shared_environment_table();
    if (auto shared = table.find(folder)) {
        return shared;
    }
    // A failure is returned without being stored, so the next call for the same folder tries
    // again.
    auto created = create_environment(folder, config);
    if (!created) {
        return created;
    }
    return table.store(folder, std::move(*created));
}

// The condition is tested before each blocking wait, so one that already holds returns at once
// unless a quit request is pending. It is tested again only after a message has been dispatched,
// so whatever makes it true must come with a message to this thread, or the wait goes on.
base::Result<void> pump_messages_until(const std::function<bool()>& done) {
    MSG message{};
    while (true) {
        // A quit request is only taken once no other message is waiting, so the answer may
        // come first: the request still ends the wait (the window it was for may be gone).
        if (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
            // The peek left the request in the queue, so the thread's own loop still finds it and
            // nothing has to be posted again.
            return std::unexpected(base::Error(
                "The message loop was asked to quit while waiting for WebView2", E_ABORT));
        }
        if (done()) {
            return {};
        }
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == -1) {
            return std::unexpected(platform::win32::last_error("Waiting for WebView2 failed"));
        }
        // Here GetMessageA has already removed the quit request, which is why it is posted anew
        // with the same exit code.
        if (got == 0) {
            // The thread's own loop must still see the quit request.
            PostQuitMessage(static_cast<int>(message.wParam));
            return std::unexpected(base::Error(
                "The message loop was asked to quit while waiting for WebView2", E_ABORT));
        }
        TranslateMessage(&message);
        // Dispatching runs arbitrary window procedures, so windows may be closed or other calls
        // made on this thread before the wait ends. Callers must not assume that their state is
        // unchanged afterwards.
        DispatchMessageA(&message);
    }
}

}  // namespace fendrel::window::webview2
