#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "window/load_failure.hpp"

// When a page that could not be loaded is tried again by itself: each time the system's network
// becomes available, while the page standing in for it is still what the view shows.
//
// A refused certificate is never tried again this way: the server was reached and showed a
// certificate that is not trusted, which another try over a new network does not change, and its
// page tells the user so; loading it again unasked would only repeat that.
namespace fendrel::window {

class ReconnectRetry {
  public:
    // The page standing in for `address` is being put in the view, for this failure.
    void failure_shown(std::string address, LoadFailure failure);
    // A load starts in the view at `address`: the stand-in page's own, or any other (a retry, the
    // user's "Try again" or navigation), after which that page is no longer what the view shows.
    void load_started(std::string_view address);
    // The network's state changed: the address to load again now, if any. Once per change: the
    // next change finds it again only if that load fails too.
    std::optional<std::string> network_changed(bool available);

  private:
    std::optional<std::string> address_;
    // The stand-in page's own load is still to start.
    bool stand_in_pending_ = false;
};

}  // namespace fendrel::window
