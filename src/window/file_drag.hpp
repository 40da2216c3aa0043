#pragma once

#include <optional>
#include <vector>

#include "window/window_events.hpp"

// A drag of files from another program over a web view, as a toolkit reports it in pieces (the
// pointer's moves, the dragged data arriving later, a leave that may precede the drop), turned
// into the window's four drag events: entered, moved, dropped or left, each in its place.
namespace fendrel::window {

class FileDrag {
  public:
    struct Step {
        std::vector<WindowEvent> events;
        // The dragged data is needed and has not been asked for yet.
        bool request_data = false;
    };

    // The pointer is over the view at `at`.
    Step motion(PhysicalPosition at);
    // The dragged data arrived, with the paths of the files it names; a drag that names no file
    // is none of the shell's business and is refused until it leaves.
    Step data(std::vector<base::FilePath> paths);
    // The pointer left the view, or is about to drop: which one shows only later.
    void leave();
    // What is left of a leave once the toolkit has had its say: the drag left, unless it dropped.
    Step settle();
    // The files were dropped at `at`.
    Step drop(PhysicalPosition at);

    // Whether the drag over the view is one of files the shell takes.
    bool refused() const { return state_ == State::refused; }

  private:
    enum class State { idle, awaiting_data, entered, dropping, refused };

    void reset();

    State state_ = State::idle;
    PhysicalPosition position_;
    std::vector<base::FilePath> paths_;
    bool data_requested_ = false;
    bool leave_pending_ = false;
};

}  // namespace fendrel::window
