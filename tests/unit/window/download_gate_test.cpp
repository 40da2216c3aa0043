#include "window/download_gate.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

TEST(DownloadGate, DownloadsTheUserStartedAlwaysGoAhead) {
    DownloadGate gate;
    EXPECT_EQ(gate.begin(true), DownloadVerdict::proceed);
    // Those it cannot tell from the page's own are not allowed on that account.
    EXPECT_FALSE(gate.allows_unasked());
    EXPECT_EQ(gate.begin(false), DownloadVerdict::ask);
    gate.answered(false);
    EXPECT_EQ(gate.begin(true), DownloadVerdict::proceed);
}

TEST(DownloadGate, AnAutomaticBurstAsksOnceAndTheAnswerHoldsForTheDocument) {
    for (const bool allowed : {true, false}) {
        DownloadGate gate;
        EXPECT_EQ(gate.begin(false), DownloadVerdict::ask);
        // A page looping downloads while the question is open gets nothing more.
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(gate.begin(false), DownloadVerdict::refuse);
        }
        EXPECT_FALSE(gate.allows_unasked());
        gate.answered(allowed);
        EXPECT_EQ(gate.allows_unasked(), allowed);
        const DownloadVerdict after = allowed ? DownloadVerdict::proceed : DownloadVerdict::refuse;
        EXPECT_EQ(gate.begin(false), after);
        EXPECT_EQ(gate.begin(false), after);
        // A stale answer changes nothing.
        gate.answered(!allowed);
        EXPECT_EQ(gate.begin(false), after);
        // The next document is asked again.
        gate.new_document();
        EXPECT_FALSE(gate.allows_unasked());
        EXPECT_EQ(gate.begin(false), DownloadVerdict::ask);
    }
}

TEST(DownloadGate, TextsNameTheSiteAndTheFile) {
    const PermissionPrompt question = download_question("https://app.fendrel.org", "list.csv");
    EXPECT_EQ(question.message,
              "https://app.fendrel.org wants to download \u201clist.csv\u201d without your "
              "asking. Allow this page to download files?");
    // With no site to name, the sentence starts with "This page" instead.
    EXPECT_TRUE(download_question("", "a").message.starts_with("This page wants"));
    EXPECT_EQ(download_finished_notice("list.csv"), "Downloaded \u201clist.csv\u201d");
    EXPECT_EQ(download_failed_notice("list.csv", "No space left on device"),
              "\u201clist.csv\u201d could not be downloaded: No space left on device");
}

}  // namespace
}  // namespace fendrel::window
