#include "app/product.hpp"

namespace fendrel::app {

std::string_view start_url() {
    return FENDREL_START_URL;
}

}  // namespace fendrel::app
