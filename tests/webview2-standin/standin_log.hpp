#pragma once

#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>

// The stand-in's record of what the program under test asked of it: one JSON object per line,
// appended to the file named by FAKE_WEBVIEW2_LOG (nothing is written when it is unset).
namespace fendrel::standin {

void log_call(std::string call, nlohmann::json details = nlohmann::json::object());

// UTF-8 text of a possibly null wide string; null becomes JSON null.
nlohmann::json text_of(LPCWSTR text);
std::string utf8(std::wstring_view text);
std::wstring wide(std::string_view text);

}  // namespace fendrel::standin
