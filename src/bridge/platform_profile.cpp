#include "bridge/platform_profile.hpp"

namespace fendrel::bridge {

std::string shell_scheme_origin(ShellSchemeForm form, std::string_view name, bool secure) {
    if (form == ShellSchemeForm::custom_scheme) {
        return std::string(name) + "://localhost";
    }
    return std::string(secure ? "https://" : "http://") + std::string(name) + ".localhost";
}

}  // namespace fendrel::bridge
