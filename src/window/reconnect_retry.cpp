/*
 * Keeps at most one failed address: it survives the one matching load that follows failure_shown,
 * and any other load drops it.
 */
#include "window/reconnect_retry.hpp"

#include <utility>

namespace fendrel::window {

void ReconnectRetry::failure_shown(std::string address, LoadFailure failure) {
    if (failure == LoadFailure::certificate_refused) {
        address_.reset();
        stand_in_pending_ = false;
        return;
    }
    address_ = std::move(address);
    stand_in_pending_ = true;
}

void ReconnectRetry::load_started(std::string_view address) {
    if (address_ && stand_in_pending_ && *address_ == address) {
        stand_in_pending_ = false;
        return;
    }
    address_.reset();
    stand_in_pending_ = false;
}

std::optional<std::string> ReconnectRetry::network_changed(bool available) {
    if (!available || !address_) {
        return std::nullopt;
    }
    stand_in_pending_ = false;
    // Handing the address out also clears it, so a repeated signal returns nothing until another
    // failure is recorded.
    return std::exchange(address_, std::nullopt);
}

}  // namespace fendrel::window
