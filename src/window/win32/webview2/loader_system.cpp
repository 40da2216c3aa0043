/*
 * Answers the loader's questions from the running Windows machine: environment, registry, files,
 * version resources and DLL exports. Windows failures come back as an absent value, an empty path
 * or an HRESULT, and what to do about them is left to the callers. Reads of unknown length retry
 * with a larger buffer until the data fits. A DLL whose functions are handed out stays loaded. The
 * class has no members, so one const instance serves the whole process.
 */
#include "window/win32/webview2/loader_system.hpp"

#include <cstring>
#include <vector>

#include "platform/win32/system_function.hpp"
#include "platform/win32/unique_handle.hpp"
#include "window/win32/webview2/loader_logic.hpp"

namespace fendrel::window::webview2 {

namespace {

// Call it directly after the failing function, before anything else can change the thread's last
// error. E_FAIL covers a failure that set no code, because HRESULT_FROM_WIN32(ERROR_SUCCESS) is
// S_OK and would read as success.
HRESULT last_error_result() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// `Function` must be a pointer type, unlike the plain function types given to find_function below.
// The result is null when the export is absent, so callers check before use.
template <class Function>
Function find_export(HMODULE module, const char* name) {
    // Through void*: a cast between unrelated function pointer types is not portable.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// version.dll is looked up at run time so that the library needs no extra import library.
using GetFileVersionInfoSizeWFunction = DWORD WINAPI(LPCWSTR, LPDWORD);
using GetFileVersionInfoWFunction = BOOL WINAPI(LPCWSTR, DWORD, DWORD, LPVOID);
using VerQueryValueWFunction = BOOL WINAPI(LPCVOID, LPCWSTR, LPVOID*, PUINT);

class MachineLoaderSystem final : public LoaderSystem {
  public:
    std::optional<std::wstring> environment_variable(const std::wstring& name) const override {
        std::wstring value(64, L'\0');
        while (true) {
            SetLastError(ERROR_SUCCESS);
            const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(),
                                                         static_cast<DWORD>(value.size()));
            if (length == 0) {
                return std::nullopt;  // unset, or set to nothing
            }
            // On success the length leaves out the terminator and is below the buffer size. A
            // 64-character value does not fit the first buffer: the call returns 65, and the
            // second pass returns 64. Looping also covers a variable that grows between two calls.
            if (length < value.size()) {
                value.resize(length);
                return value;
            }
            value.resize(length);  // the size needed, with its terminator
        }
    }

    std::optional<RegistryValue> registry_value(RegistryRoot root, const std::wstring& key,
                                                const std::wstring& value_name,
                                                RegistryView view) const override {
        const HKEY root_key =
            root == RegistryRoot::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        // KEY_WOW64_32KEY makes a 64-bit process see the 32-bit registry view; without it the
        // process gets its own default view.
        const REGSAM access =
            KEY_QUERY_VALUE | (view == RegistryView::wow64_32 ? KEY_WOW64_32KEY : 0);
        HKEY opened = nullptr;
        if (RegOpenKeyExW(root_key, key.c_str(), 0, access, &opened) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        const platform::win32::UniqueRegistryKey owner(opened);
        std::vector<BYTE> data(256);
        DWORD type = 0;
        LSTATUS status = ERROR_MORE_DATA;
        DWORD size = 0;
        while (status == ERROR_MORE_DATA) {
            // Reset on each pass, because the call overwrites it with the number of bytes stored
            // or needed. A 600-byte value fails against 256 bytes, sets this to 600, and the next
            // pass offers 602.
            size = static_cast<DWORD>(data.size());
            status =
                RegQueryValueExW(opened, value_name.c_str(), nullptr, &type, data.data(), &size);
            if (status == ERROR_MORE_DATA) {
                data.resize(size + sizeof(wchar_t));
            }
        }
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // The size is checked as well, since a value's type does not guarantee its length. A
        // REG_DWORD of another size falls through and counts as absent.
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD number = 0;
            std::memcpy(&number, data.data(), sizeof number);
            return RegistryValue(number);
        }
        // REG_EXPAND_SZ text is returned as stored, with its %NAME% parts not expanded.
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            // The stored text need not end with a terminator, or may carry several.
            std::wstring text(size / sizeof(wchar_t), L'\0');
            // The division above drops an odd last byte: 7 bytes give 3 characters, and only 6
            // bytes are copied.
            std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0') {
                text.pop_back();
            }
            return RegistryValue(std::move(text));
        }
        return std::nullopt;
    }

    bool file_exists(const std::wstring& path) const override {
        // A failed query, such as a missing path or refused access, and a directory both count as
        // no file.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    std::wstring executable_path() const override {
        std::wstring path(MAX_PATH, L'\0');
        while (true) {
            const DWORD length =
                GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (length == 0) {
                return std::wstring();
            }
            // When the buffer is too small, the path is cut and the buffer's size is returned, so
            // a length equal to the size means "try again with more room". A failure gives an
            // empty path above.
            if (length < path.size()) {
                path.resize(length);
                return path;
            }
            path.resize(path.size() * 2);
        }
    }

    std::expected<std::wstring, HRESULT> file_product_version(
        const std::wstring& path) const override {
        auto* size_of = platform::win32::find_function<GetFileVersionInfoSizeWFunction>(
            L"version.dll", "GetFileVersionInfoSizeW");
        auto* read = platform::win32::find_function<GetFileVersionInfoWFunction>(
            L"version.dll", "GetFileVersionInfoW");
        auto* query = platform::win32::find_function<VerQueryValueWFunction>(L"version.dll",
                                                                             "VerQueryValueW");
        if (size_of == nullptr || read == nullptr || query == nullptr) {
            return std::unexpected(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
        }
        DWORD ignored = 0;
        const DWORD size = size_of(path.c_str(), &ignored);
        if (size == 0) {
            return std::unexpected(last_error_result());
        }
        std::vector<BYTE> block(size);
        if (!read(path.c_str(), 0, size, block.data())) {
            return std::unexpected(last_error_result());
        }
        void* text = nullptr;
        UINT length = 0;
        // Only this one string table is asked, so a DLL that keeps its product version under
        // another one is reported as having none.
        if (!query(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", &text, &length) ||
            text == nullptr || length == 0) {
            return std::unexpected(HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND));
        }
        // `text` points into `block`, so it is copied before the block goes away. The length may
        // count the terminator, which the loop below strips.
        std::wstring version(static_cast<const wchar_t*>(text), length);
        while (!version.empty() && version.back() == L'\0') {
            version.pop_back();
        }
        return version;
    }

    std::optional<SiblingLoader> sibling_loader() const override {
        const std::wstring path = executable_folder(executable_path()) + L"\\WebView2Loader.dll";
        if (!file_exists(path)) {
            return std::nullopt;
        }
        // By full path: a different copy may already be loaded into the process under that name.
        platform::win32::UniqueLibrary module(
            LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        // A DLL that cannot be loaded is treated as if it were not there, so no error reaches the
        // caller.
        if (!module) {
            return std::nullopt;
        }
        SiblingLoader loader;
        loader.get_available_browser_version = find_export<GetAvailableBrowserVersionFunction>(
            module.get(), "GetAvailableCoreWebView2BrowserVersionString");
        loader.create_environment_with_options = find_export<CreateEnvironmentWithOptionsFunction>(
            module.get(), "CreateCoreWebView2EnvironmentWithOptions");
        // Both exports or neither: a DLL with only one is given up, and `module` still owns it
        // here and unloads it on return.
        if (loader.get_available_browser_version == nullptr ||
            loader.create_environment_with_options == nullptr) {
            return std::nullopt;
        }
        // Kept for the rest of the process: the runtime calls back into objects it made.
        module.release();
        return loader;
    }

    std::expected<CreateWebViewEnvironmentWithOptionsInternalFunction, HRESULT> client_entry(
        const std::wstring& client_dll) const override {
        platform::win32::UniqueLibrary module(
            LoadLibraryExW(client_dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        // Unlike in sibling_loader, the reason is reported. The altered search path makes the
        // DLL's own dependencies resolve from its folder rather than the executable's.
        if (!module) {
            return std::unexpected(last_error_result());
        }
        const auto create = find_export<CreateWebViewEnvironmentWithOptionsInternalFunction>(
            module.get(), "CreateWebViewEnvironmentWithOptionsInternal");
        if (create == nullptr) {
            // The error code is read before `module` is destroyed, so unloading the DLL cannot
            // overwrite it.
            return std::unexpected(last_error_result());
        }
        // Never unloaded: the environment it creates lives in it.
        module.release();
        return create;
    }
};

}  // namespace

const LoaderSystem& machine_loader_system() {
    // Built on first use; the language makes that initialisation happen once even when several
    // threads arrive together.
    static const MachineLoaderSystem system;
    return system;
}

}  // namespace fendrel::window::webview2
