/*
 * Decides on a page's downloads with a small state machine per document, and words the messages
 * about them. A first unasked download opens the question, its answer settles the state, and a new
 * document starts over.
 */
#include "window/download_gate.hpp"

namespace fendrel::window {

DownloadVerdict DownloadGate::begin(bool by_user) {
    // Returns before the state is looked at, so a user's download neither uses up the question nor
    // is stopped by an earlier refusal.
    if (by_user) {
        return DownloadVerdict::proceed;
    }
    switch (state_) {
        case State::unasked:
            // The gate stays here, refusing the page's further downloads, until answered or
            // new_document is called.
            state_ = State::asking;
            return DownloadVerdict::ask;
        case State::allowed:
            return DownloadVerdict::proceed;
        case State::asking:  // one question at a time; the rest of a burst is refused
        case State::blocked:
            return DownloadVerdict::refuse;
    }
    return DownloadVerdict::refuse;
}

void DownloadGate::answered(bool allowed) {
    // Without an open question the answer is dropped, as when new_document has put the state back
    // to unasked meanwhile.
    if (state_ == State::asking) {
        state_ = allowed ? State::allowed : State::blocked;
    }
}

void DownloadGate::new_document() {
    state_ = State::unasked;
}

PermissionPrompt download_question(std::string_view site, std::string_view file_name) {
    const std::string who = site.empty() ? std::string("This page") : std::string(site);
    return {"Download files?",
            who + " wants to download \u201c" + std::string(file_name) +
                "\u201d without your asking. Allow this page to download files?"};
}

std::string download_finished_notice(std::string_view file_name) {
    return "Downloaded \u201c" + std::string(file_name) + "\u201d";
}

std::string download_failed_notice(std::string_view file_name, std::string_view reason) {
    return "\u201c" + std::string(file_name) +
           "\u201d could not be downloaded: " + std::string(reason);
}

}  // namespace fendrel::window
