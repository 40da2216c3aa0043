#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <source_location>
#include <string>

namespace fendrel::base {

// An error as a value: what went wrong, where it was raised, and, for failures of a system or
// COM call, the code the call returned (a Win32 error or an HRESULT).
class Error {
  public:
    explicit Error(std::string message,
                   std::source_location where = std::source_location::current())
        : message_(std::move(message)), where_(where) {}
    Error(std::string message, std::int64_t code,
          std::source_location where = std::source_location::current())
        : message_(std::move(message)), where_(where), code_(code) {}

    const std::string& message() const { return message_; }
    const std::source_location& where() const { return where_; }
    std::optional<std::int64_t> code() const { return code_; }

    // The form written to standard error: the message, then where it arose.
    std::string diagnostic() const;

    // A fatal error whose message is already the whole line its report is to carry: callers
    // pass it up as it stands, without a context of their own in front.
    Error&& as_complete_report() && {
        complete_report_ = true;
        return std::move(*this);
    }
    bool is_complete_report() const { return complete_report_; }

  private:
    std::string message_;
    std::source_location where_;
    std::optional<std::int64_t> code_;
    bool complete_report_ = false;
};

template <class T>
using Result = std::expected<T, Error>;

}  // namespace fendrel::base
