#include "base/error.hpp"

namespace fendrel::base {

std::string Error::diagnostic() const {
    return message_ + " (at " + where_.file_name() + ":" + std::to_string(where_.line()) + ")";
}

}  // namespace fendrel::base
