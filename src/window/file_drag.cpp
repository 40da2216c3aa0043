/*
 * Turns a toolkit's scattered drag callbacks into ordered window events through one state machine.
 * Calls that can produce something return a Step with the events to send and whether to request
 * the data. A leave only sets a flag, which a later motion or drop clears and settle otherwise
 * turns into the end of the drag.
 */
#include "window/file_drag.hpp"

#include <utility>

namespace fendrel::window {

void FileDrag::reset() {
    state_ = State::idle;
    paths_.clear();
    data_requested_ = false;
    leave_pending_ = false;
}

FileDrag::Step FileDrag::motion(PhysicalPosition at) {
    position_ = at;
    leave_pending_ = false;
    switch (state_) {
        case State::idle:
            state_ = State::awaiting_data;
            data_requested_ = true;
            return {{}, true};
        case State::entered:
            return {{DragMoved{at}}, false};
        case State::awaiting_data:
        case State::dropping:
        case State::refused:
            return {};
    }
    return {};
}

FileDrag::Step FileDrag::data(std::vector<base::FilePath> paths) {
    if (paths.empty() && (state_ == State::awaiting_data || state_ == State::dropping)) {
        const bool dropped = state_ == State::dropping;
        // Leaves the state idle, which ends a drag already dropped; one still over the view is
        // then marked refused, so that further motion requests nothing again.
        reset();
        if (!dropped) {
            state_ = State::refused;
        }
        return {};
    }
    switch (state_) {
        case State::awaiting_data:
            state_ = State::entered;
            // Kept beyond this event, since drop reports the same files.
            paths_ = std::move(paths);
            return {{DragEntered{paths_, position_}}, false};
        case State::dropping: {
            // Dropped before the data came: the page hears of both, in order.
            Step step{{DragEntered{paths, position_}, DragDropped{paths, position_}}, false};
            reset();
            return step;
        }
        case State::idle:
        case State::entered:
        case State::refused:
            return {};
    }
    return {};
}

void FileDrag::leave() {
    if (state_ != State::idle) {
        leave_pending_ = true;
    }
}

FileDrag::Step FileDrag::settle() {
    // A drop still waiting for its data outlives a leave: data has yet to report it.
    if (!leave_pending_ || state_ == State::dropping) {
        return {};
    }
    // Read before reset puts the state back to idle.
    const bool entered = state_ == State::entered;
    reset();
    // A drag that never entered (its data never came) leaves without a word.
    return entered ? Step{{DragLeft{}}, false} : Step{};
}

FileDrag::Step FileDrag::drop(PhysicalPosition at) {
    position_ = at;
    leave_pending_ = false;
    if (state_ == State::refused) {
        reset();
        return {};
    }
    if (state_ == State::entered) {
        // The paths are copied into the step before reset empties them.
        Step step{{DragDropped{paths_, at}}, false};
        reset();
        return step;
    }
    state_ = State::dropping;
    // True only when no motion came first; a drop in awaiting_data waits for the request already
    // made.
    const bool ask = !data_requested_;
    data_requested_ = true;
    return {{}, ask};
}

}  // namespace fendrel::window
