/*
 * Feeds FileDrag the reports a toolkit makes during a drag and compares the window events that
 * come out, as short strings, together with how often it asked for the dragged data. The first
 * motion asks for the data, and nothing is reported until the paths arrive. A leave is held back
 * until settle, because a drop may follow and cancel it. Each case starts with a new FileDrag, so
 * state runs only through the steps of one case.
 */
#include "window/file_drag.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fendrel::window {
namespace {

// One step of a toolkit's report, and what the window says of it.
struct Input {
    // motion and drop use x, data uses paths, and leave and settle use neither, so the defaults
    // below let a row give just what its step needs.
    enum Kind { motion, data, leave, settle, drop } kind;
    std::int32_t x = 0;
    std::vector<base::FilePath> paths = {};
};

std::string describe(const WindowEvent& event) {
    if (const auto* entered = std::get_if<DragEntered>(&event)) {
        return "entered " + std::to_string(entered->paths.size()) + " at " +
               std::to_string(entered->position.x);
    }
    if (const auto* moved = std::get_if<DragMoved>(&event)) {
        return "moved to " + std::to_string(moved->position.x);
    }
    if (const auto* dropped = std::get_if<DragDropped>(&event)) {
        return "dropped " + std::to_string(dropped->paths.size()) + " at " +
               std::to_string(dropped->position.x);
    }
    if (std::holds_alternative<DragLeft>(event)) {
        return "left";
    }
    // No expected list holds this word, so an event of another type fails the comparison instead
    // of being passed over.
    return "other";
}

struct DragCase {
    std::string_view name;
    std::vector<Input> inputs;
    std::vector<std::string> events;
    int data_requests;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DragCase.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class FileDrags : public ::testing::TestWithParam<DragCase> {};

TEST_P(FileDrags, BecomeTheFourEventsInOrder) {
    FileDrag drag;
    std::vector<std::string> events;
    int requests = 0;
    for (const Input& input : GetParam().inputs) {
        // Made anew for each input, so a leave, which fills in no step, cannot count the events or
        // the request of the input before it again.
        FileDrag::Step step;
        switch (input.kind) {
            case Input::motion:
                step = drag.motion({input.x, 0});
                break;
            case Input::data:
                step = drag.data(input.paths);
                break;
            case Input::leave:
                drag.leave();
                break;
            case Input::settle:
                step = drag.settle();
                break;
            case Input::drop:
                step = drag.drop({input.x, 0});
                break;
        }
        requests += step.request_data ? 1 : 0;
        for (const WindowEvent& event : step.events) {
            events.push_back(describe(event));
        }
    }
    EXPECT_EQ(events, GetParam().events);
    EXPECT_EQ(requests, GetParam().data_requests);
}

const std::vector<base::FilePath> kTwo{{"/home/a/one.txt"}, {"/home/a/two.pdf"}};

// In "dropped before the data came" the drop at 6 has no paths yet, so settle stays silent and the
// data then brings both the entry and the drop, at 6. In "back in after a leave" settle ends the
// first drag, so the motion at 2 asks again and the count is 2. After an empty path list, a
// further motion does not ask again.
INSTANTIATE_TEST_SUITE_P(
    Toolkit, FileDrags,
    ::testing::Values(
        DragCase{"over and dropped (the toolkit leaves just before it drops)",
                 {{Input::motion, 5},
                  {Input::data, 0, kTwo},
                  {Input::motion, 7},
                  {Input::leave},
                  {Input::drop, 9},
                  {Input::settle}},
                 {"entered 2 at 5", "moved to 7", "dropped 2 at 9"},
                 1},
        DragCase{"over and away",
                 {{Input::motion, 5}, {Input::data, 0, kTwo}, {Input::leave}, {Input::settle}},
                 {"entered 2 at 5", "left"},
                 1},
        DragCase{
            "moves before the data came are not reported",
            {{Input::motion, 5}, {Input::motion, 6}, {Input::data, 0, kTwo}, {Input::motion, 8}},
            {"entered 2 at 6", "moved to 8"},
            1},
        DragCase{"dropped before the data came",
                 {{Input::motion, 5},
                  {Input::leave},
                  {Input::drop, 6},
                  {Input::settle},
                  {Input::data, 0, kTwo}},
                 {"entered 2 at 6", "dropped 2 at 6"},
                 1},
        DragCase{"back in after a leave",
                 {{Input::motion, 1},
                  {Input::data, 0, kTwo},
                  {Input::leave},
                  {Input::settle},
                  {Input::motion, 2},
                  {Input::data, 0, kTwo},
                  {Input::drop, 3}},
                 {"entered 2 at 1", "left", "entered 2 at 2", "dropped 2 at 3"},
                 2},
        DragCase{"a drag without files is refused and never reported",
                 {{Input::motion, 1},
                  {Input::data, 0, {}},
                  {Input::motion, 2},
                  {Input::drop, 3},
                  {Input::settle}},
                 {},
                 1},
        DragCase{"a leave before the data came says nothing",
                 {{Input::motion, 1}, {Input::leave}, {Input::settle}, {Input::data, 0, kTwo}},
                 {},
                 1}));

}  // namespace
}  // namespace fendrel::window
