/*
 * Pins down how answers too large for a script are parked under an id and taken out once. It
 * covers ChannelDataQueue itself, the "fetch" command of ChannelModule, and the script from
 * channel_send_script. Tests that need known ids draw them from scripted(), which also serves as a
 * failing source once it runs dry; the others use the queue's own source. Module answers are read
 * through capture(), whose box outlives the consumed responder.
 */
#include "bridge/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <set>
#include <thread>

#include "unit/bridge/answers.hpp"

namespace fendrel::bridge {
namespace {

using testing::capture;

// An id source that hands out the ids given, then fails.
ChannelDataQueue::IdSource scripted(std::deque<std::uint32_t> ids) {
    // Mutable, because each draw shortens the captured list. An empty list makes the very first
    // draw fail.
    return [ids = std::move(ids)]() mutable -> base::Result<std::uint32_t> {
        if (ids.empty()) {
            return std::unexpected(base::Error("no more ids"));
        }
        const std::uint32_t id = ids.front();
        ids.pop_front();
        return id;
    };
}

TEST(ChannelDataQueue, CollidingIdsAreDrawnAgain) {
    // The first park uses one 5. The second draws 5 twice, both still held by the first entry, and
    // settles on 9.
    ChannelDataQueue queue(scripted({5, 5, 5, 9}));
    EXPECT_EQ(queue.park("main", JsonAnswer{"[1]"}), 5u);
    EXPECT_EQ(queue.park("main", JsonAnswer{"[2]"}), 9u);
    EXPECT_EQ(queue.size(), 2u);
}

TEST(ChannelDataQueue, FailedParkLeavesTheDataWithTheCaller) {
    ChannelDataQueue queue(scripted({}));
    ChannelData data = BytesAnswer{{1, 2, 3}};
    EXPECT_FALSE(queue.park("main", std::move(data)));
    // Reading data after std::move is intended: a failed park must not have moved from it, so the
    // caller can still send the bytes another way.
    EXPECT_EQ(std::get<BytesAnswer>(data).bytes, (base::Bytes{1, 2, 3}));
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ChannelDataQueue, EntriesBelongToTheirWebview) {
    ChannelDataQueue queue(scripted({42}));
    ASSERT_TRUE(queue.park("main", JsonAnswer{"[1]"}));
    EXPECT_FALSE(queue.take(42, "other"));
    EXPECT_FALSE(queue.take(43, "main"));
    EXPECT_EQ(queue.size(), 1u);  // a stranger's attempt does not discard it
    auto taken = queue.take(42, "main");
    ASSERT_TRUE(taken);
    EXPECT_EQ(std::get<JsonAnswer>(*taken).text, "[1]");
    EXPECT_FALSE(queue.take(42, "main"));
}

TEST(ChannelDataQueue, RandomIdsDoNotRepeat) {
    ChannelDataQueue queue;
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        auto id = queue.park("main", JsonAnswer{"[]"});
        ASSERT_TRUE(id);
        EXPECT_TRUE(seen.insert(*id).second);
    }
    // Not counting up from a fixed start, as a guessable source would.
    EXPECT_GT(*seen.rbegin() - *seen.begin(), 1000000u);
}

TEST(ChannelDataQueue, ParkAndTakeFromManyThreads) {
    ChannelDataQueue queue;
    std::vector<std::thread> threads;
    std::atomic<int> taken{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                auto id = queue.park("main", BytesAnswer{{1}});
                // Each thread takes only the id it has just parked, so all 4 * 250 rounds must
                // succeed in any interleaving.
                if (id && queue.take(*id, "main")) {
                    ++taken;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(taken.load(), 1000);
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ChannelModule, Fetch) {
    auto queue = std::make_shared<ChannelDataQueue>(scripted({7, 8}));
    ASSERT_TRUE(queue->park("main", JsonAnswer{R"({"a":1})"}));
    ASSERT_TRUE(queue->park("main", BytesAnswer{{9, 9}}));
    ChannelModule module(queue);
    EXPECT_EQ(module.name(), "__SOREL_CHANNEL__");

    auto fetch = [&](std::optional<std::string> header, std::string webview = "main") {
        InvokeRequest request;
        request.command = "fetch";
        if (header) {
            request.headers.append("Sorel-Channel-Id", *header);
        }
        auto [responder, box] = capture();
        module.handle(std::move(request), std::move(responder), Invocation{"main", webview, {}});
        return box;
    };
    EXPECT_EQ(fetch(std::nullopt)->error_text(), "missing channel id header");
    EXPECT_EQ(fetch("abc")->error_text(), "missing channel id header");
    // 4294967296 is 2^32, one more than a 32-bit id holds; it must be refused, not wrapped to 0.
    EXPECT_EQ(fetch("4294967296")->error_text(), "missing channel id header");
    EXPECT_EQ(fetch("\xC3\xA9")->error_text(), "missing channel id header");
    EXPECT_EQ(fetch("99")->error_text(), "data not found");
    // Another web view gets the same text as for an unknown id, and entry 7 must survive the
    // attempt for the next line to find it.
    EXPECT_EQ(fetch("7", "other")->error_text(), "data not found");
    EXPECT_EQ(fetch("7")->json_text(), R"({"a":1})");
    EXPECT_EQ(fetch("7")->error_text(), "data not found");
    // A leading plus sign is accepted, so this reads as id 8.
    auto bytes = fetch("+8");
    ASSERT_TRUE(bytes->answer);
    EXPECT_EQ(std::get<BytesAnswer>(*bytes->answer).bytes, (base::Bytes{9, 9}));

    InvokeRequest other;
    other.command = "push";
    auto [responder, box] = capture();
    // An unknown command hands the responder back unused instead of answering it.
    EXPECT_TRUE(std::holds_alternative<Declined>(
        module.handle(std::move(other), std::move(responder), Invocation{})));
}

TEST(ChannelSendScript, FallsBackToADirectAnswerWhenNothingCanBeParked) {
    ChannelDataQueue queue(scripted({}));
    // These 9002 bytes stay below the size at which answer_value wraps text in JSON.parse, so the
    // digits appear literally in the script.
    const std::string script =
        channel_send_script(queue, "main", 3, JsonAnswer{"[" + std::string(9000, '1') + "]"});
    EXPECT_TRUE(script.starts_with("window.__SOREL_INTERNALS__.runCallback(3, [111"))
        << script.substr(0, 60);
}

TEST(Responder, AnswersOnceAndDroppingSendsNothing) {
    int calls = 0;
    Responder responder([&](InvokeAnswer) { ++calls; });
    Responder moved = std::move(responder);
    std::move(moved)(json_answer(1));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(static_cast<bool>(moved));
    std::move(moved)(json_answer(2));  // consumed: nothing more reaches the carrier
    EXPECT_EQ(calls, 1);
    {
        Responder dropped([&](InvokeAnswer) { ++calls; });
    }
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace fendrel::bridge
