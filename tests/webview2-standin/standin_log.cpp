/*
 * Converts text between UTF-16 and UTF-8 and appends log entries as lines of JSON. Wide text from
 * the program goes through the converters before it is logged, as the JSON holds UTF-8. The log
 * file is opened for each entry and closed again, under one mutex shared by all callers.
 */
#include "standin_log.hpp"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "standin_defaults.hpp"

namespace fendrel::standin {

namespace {

std::mutex& log_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::string utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    // The first call measures, the second fills. The length is passed explicitly, so no terminator
    // is counted; a length of zero would be an error, hence the early return.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

std::wstring wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
    return result;
}

nlohmann::json text_of(LPCWSTR text) {
    if (text == nullptr) {
        return nullptr;
    }
    return utf8(text);
}

void log_call(std::string call, nlohmann::json details) {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_LOG", path, MAX_PATH * 2);
    // A length at or above the buffer size means the path did not fit.
    if (length == 0 || length >= MAX_PATH * 2) {
        return;
    }
    details["call"] = std::move(call);
    const std::lock_guard lock(log_mutex());
    // Opened under the lock, so entries from different threads do not mix, and closed on return,
    // so a reader finds whole lines.
    std::ofstream file(std::filesystem::path(path), std::ios::app | std::ios::binary);
    file << details.dump() << '\n';
}

// Leaves a trace in the log when the program uses a method that has no behaviour here.
HRESULT not_implemented(const char* method) {
    log_call(method, {{"result", "E_NOTIMPL"}});
    return E_NOTIMPL;
}

}  // namespace fendrel::standin
