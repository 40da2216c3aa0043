// Guarded callbacks: they reach their owner while it lives and is open, and nothing after.
#include "base/callback_owner.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fendrel::base {
namespace {

struct Recorder final : CallbackOwner<Recorder> {
    std::vector<std::string> heard;
    void close() { close_callbacks(); }
};

TEST(CallbackOwner, ACallbackReachesItsOwnerOnlyWhileItIsOpenAndAlive) {
    enum class End { none, closed, gone };
    for (const End end : {End::none, End::closed, End::gone}) {
        SCOPED_TRACE(static_cast<int>(end));
        auto owner = std::make_shared<Recorder>();
        std::vector<std::string>* heard = &owner->heard;
        const std::function<void(std::string)> told =
            owner->guarded([](Recorder& self, std::string text) { self.heard.push_back(text); });
        const std::function<int(int)> asked =
            owner->guarded_or(-1, [](Recorder&, int question) { return question * 2; });
        if (end == End::closed) {
            owner->close();
        } else if (end == End::gone) {
            owner.reset();
        }
        told("late");
        EXPECT_EQ(asked(21), end == End::none ? 42 : -1);
        if (end != End::gone) {
            EXPECT_EQ(*heard, end == End::none ? std::vector<std::string>{"late"}
                                               : std::vector<std::string>{});
        }
    }
}

// A callback that lets go of the last owner keeps it alive until it returns (under the address
// sanitizer, a write after the release would be reported), and no longer.
TEST(CallbackOwner, ACallbackThatEndsItsOwnerFinishesOnALiveObject) {
    auto owner = std::make_shared<Recorder>();
    const std::weak_ptr<Recorder> watched = owner;
    bool alive_during = false;
    const auto ends_it = owner->guarded([&](Recorder& self) {
        owner.reset();
        alive_during = !watched.expired();
        self.heard.push_back("still here");
    });
    ends_it();
    EXPECT_TRUE(alive_during);
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace fendrel::base
