/*
 * Replays short histories of page loads and network changes into ReconnectRetry and checks which
 * address, if any, each network change gives back to load again. The loop passes failures and
 * loads in as they come and compares the answer only at network changes. An address is due after a
 * failure that a network change may mend, until it has been given out or another load has begun.
 */
#include "window/reconnect_retry.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fendrel::window {
namespace {

// What happens in the view and to the network, in order; each change of the network names the
// address it must load again, if any.
struct Shown {
    std::string address;
    LoadFailure failure;
};
struct Started {
    std::string address;
};
struct Network {
    bool available;
    // The answer expected from network_changed(); empty when nothing is to be loaded.
    std::optional<std::string> retry;
};
using Step = std::variant<Shown, Started, Network>;

struct Case {
    const char* name;
    std::vector<Step> steps;
};

constexpr const char* kPage = "https://records.example/register";
constexpr const char* kOther = "https://records.example/other";

TEST(ReconnectRetry, TriesThePageAgainOncePerChangeWhileItsStandInShows) {
    const std::vector<Case> cases = {
        {"offline, then the network comes back",
         {Shown{kPage, LoadFailure::offline}, Started{kPage}, Network{false, std::nullopt},
          Network{true, kPage}}},
        {"a server not answering, then another network",
         {Shown{kPage, LoadFailure::server_not_answering}, Started{kPage}, Network{true, kPage}}},
        {"a server not found, then the network comes back",
         {Shown{kPage, LoadFailure::server_not_found}, Started{kPage}, Network{true, kPage}}},
        {"the network back before the stand-in page starts loading",
         {Shown{kPage, LoadFailure::offline}, Network{true, kPage}}},
        {"once per change: the retry is under way",
         {Shown{kPage, LoadFailure::offline}, Started{kPage}, Network{true, kPage},
          Network{true, std::nullopt}, Started{kPage}, Network{true, std::nullopt}}},
        {"the retry fails too: the next change tries again",
         {Shown{kPage, LoadFailure::offline}, Started{kPage}, Network{true, kPage}, Started{kPage},
          Shown{kPage, LoadFailure::server_not_answering}, Started{kPage}, Network{true, kPage}}},
        {"the user navigated elsewhere",
         {Shown{kPage, LoadFailure::offline}, Started{kPage}, Started{kOther},
          Network{true, std::nullopt}}},
        {"the user's own Try again is under way",
         {Shown{kPage, LoadFailure::offline}, Started{kPage}, Started{kPage},
          Network{true, std::nullopt}}},
        {"a refused certificate is never tried again",
         {Shown{kPage, LoadFailure::certificate_refused}, Started{kPage},
          Network{false, std::nullopt}, Network{true, std::nullopt}}},
        {"a refused certificate after an offline failure",
         {Shown{kPage, LoadFailure::offline}, Started{kPage}, Started{kPage},
          Shown{kPage, LoadFailure::certificate_refused}, Started{kPage},
          Network{true, std::nullopt}}},
        {"the network going away tries nothing",
         {Shown{kPage, LoadFailure::offline}, Started{kPage}, Network{false, std::nullopt},
          Network{false, std::nullopt}}},
        {"nothing failed", {Started{kPage}, Network{true, std::nullopt}}},
        {"a later failure elsewhere is the one tried",
         {Shown{kPage, LoadFailure::offline}, Started{kPage}, Started{kOther},
          Shown{kOther, LoadFailure::offline}, Started{kOther}, Network{true, kOther}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new object for each case, so that no failure or pending retry carries over into the
        // next.
        ReconnectRetry retry;
        for (std::size_t i = 0; i < test.steps.size(); ++i) {
            // Counted from 0; it tells apart the network changes within one case.
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = test.steps[i];
            if (const auto* shown = std::get_if<Shown>(&step)) {
                retry.failure_shown(shown->address, shown->failure);
            } else if (const auto* started = std::get_if<Started>(&step)) {
                retry.load_started(started->address);
            } else {
                const auto& change = std::get<Network>(step);
                // An address where none is due fails just as a missing one does. EXPECT, not
                // ASSERT, lets the remaining steps and cases run.
                EXPECT_EQ(retry.network_changed(change.available), change.retry);
            }
        }
    }
}

}  // namespace
}  // namespace fendrel::window
