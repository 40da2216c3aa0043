#pragma once

#include <windows.h>

#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "window/win32/webview2/webview2_abi.hpp"

// What the WebView2 loader reads from the machine and what it loads: the one seam between its
// decisions and the system, so that tests can feed the environment, registry and files.
namespace fendrel::window::webview2 {

enum class RegistryRoot { local_machine, current_user };

// The 32-bit registry view is where installers record installed runtimes on 64-bit Windows.
enum class RegistryView { native, wow64_32 };

// A REG_SZ / REG_EXPAND_SZ (unexpanded) or REG_DWORD value.
using RegistryValue = std::variant<std::wstring, DWORD>;

// The exports of WebView2Loader.dll that this layer forwards to when one sits beside the
// executable.
using GetAvailableBrowserVersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
using CreateEnvironmentWithOptionsFunction =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

struct SiblingLoader {
    GetAvailableBrowserVersionFunction get_available_browser_version = nullptr;
    CreateEnvironmentWithOptionsFunction create_environment_with_options = nullptr;
};

// The runtime client DLL's export that creates an environment: checkRunningInstance,
// runtimeType (0 installed, 1 fixed folder), user data folder, options, completion handler.
using CreateWebViewEnvironmentWithOptionsInternalFunction = HRESULT(STDAPICALLTYPE*)(
    bool, int, PCWSTR, IUnknown*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

class LoaderSystem {
  public:
    virtual ~LoaderSystem() = default;

    // Absent when unset or empty.
    virtual std::optional<std::wstring> environment_variable(const std::wstring& name) const = 0;
    virtual std::optional<RegistryValue> registry_value(RegistryRoot root, const std::wstring& key,
                                                        const std::wstring& value_name,
                                                        RegistryView view) const = 0;
    virtual bool file_exists(const std::wstring& path) const = 0;
    // The full path of the running executable.
    virtual std::wstring executable_path() const = 0;
    // The "ProductVersion" text of a file's version resource (US English, Unicode block).
    virtual std::expected<std::wstring, HRESULT> file_product_version(
        const std::wstring& path) const = 0;
    // WebView2Loader.dll from the executable's folder, when it is there and has both exports.
    virtual std::optional<SiblingLoader> sibling_loader() const = 0;
    // Loads a runtime's client DLL (for the rest of the process) and finds its creation export.
    virtual std::expected<CreateWebViewEnvironmentWithOptionsInternalFunction, HRESULT>
    client_entry(const std::wstring& client_dll) const = 0;
};

// The machine this process runs on.
const LoaderSystem& machine_loader_system();

}  // namespace fendrel::window::webview2
