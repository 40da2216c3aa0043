#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "window/permission_prompt.hpp"

// Downloads a page starts without the user: the first one of a document is put to the user, and
// the answer holds for the rest of that document, so that no page can fill the disk by starting
// downloads in a loop. Downloads the user started go ahead.
namespace fendrel::window {

enum class DownloadVerdict : std::uint8_t { proceed, ask, refuse };

class DownloadGate {
  public:
    // A download begins; `by_user` when a user's action started the navigation behind it.
    DownloadVerdict begin(bool by_user);
    // The user's answer to the question begin() asked for.
    void answered(bool allowed);
    // The view shows a new document: its downloads are asked about afresh.
    void new_document();
    // Whether a download the shell cannot tell from one the page started goes ahead without a
    // question: only once the user has allowed this document's downloads.
    bool allows_unasked() const { return state_ == State::allowed; }

  private:
    enum class State : std::uint8_t { unasked, asking, allowed, blocked };
    State state_ = State::unasked;
};

// What the user is asked and told.
PermissionPrompt download_question(std::string_view site, std::string_view file_name);
std::string download_finished_notice(std::string_view file_name);
std::string download_failed_notice(std::string_view file_name, std::string_view reason);

}  // namespace fendrel::window
