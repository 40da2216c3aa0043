#pragma once

#include <windows.h>

#include <source_location>
#include <string>

#include "base/error.hpp"

// System failures as error values that keep their code.
namespace fendrel::platform::win32 {

// The system's text for a Win32 error code or HRESULT, with the code: "Access is denied.
// (os error 5)".
std::string system_error_text(DWORD code);

// "`what`: <system text>", carrying `code`.
base::Error system_error(std::string what, DWORD code,
                         std::source_location where = std::source_location::current());

// The same for the calling thread's last error.
base::Error last_error(std::string what,
                       std::source_location where = std::source_location::current());

// The same for a failed COM call, with the HRESULT in hexadecimal: "… (HRESULT 0x80070005)".
base::Error com_error(std::string what, HRESULT result,
                      std::source_location where = std::source_location::current());

// UTF-16 and UTF-8 conversions; invalid input is replaced, never refused.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace fendrel::platform::win32
