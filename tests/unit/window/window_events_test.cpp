/*
 * Checks the translation of window events into what a page receives: an event name and a JSON
 * payload. Events without data carry null, the theme is a bare string, and the rest are objects.
 * Both functions take the same event variant, so each row checks the pair together.
 */
#include "window/window_events.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

TEST(WindowEvents, HaveTheirPageEventNamesAndPayloads) {
    struct Case {
        WindowEvent event;
        std::string_view name;
        const char* payload;
    };
    const Case cases[] = {
        {Resized{{1280, 800}}, "sorel://resize", R"({"height":800,"width":1280})"},
        {Moved{{-8, 12}}, "sorel://move", R"({"x":-8,"y":12})"},
        {CloseRequested{}, "sorel://close-requested", "null"},
        {Destroyed{}, "sorel://destroyed", "null"},
        {Focused{}, "sorel://focus", "null"},
        {Unfocused{}, "sorel://blur", "null"},
        {ScaleFactorChanged{1.5, {1920, 1200}}, "sorel://scale-change",
         R"({"scaleFactor":1.5,"size":{"height":1200,"width":1920}})"},
        {ThemeChanged{Theme::dark}, "sorel://theme-changed", R"("dark")"},
        {ThemeChanged{Theme::light}, "sorel://theme-changed", R"("light")"},
        {DragEntered{{{"C:/records/baptisms.pdf"}}, {10, 20}}, "sorel://drag-enter",
         R"({"paths":["C:/records/baptisms.pdf"],"position":{"x":10,"y":20}})"},
        {DragMoved{{11, 21}}, "sorel://drag-over", R"({"position":{"x":11,"y":21}})"},
        {DragDropped{{{"a.txt"}, {"b.txt"}}, {1, 2}}, "sorel://drag-drop",
         R"({"paths":["a.txt","b.txt"],"position":{"x":1,"y":2}})"},
        {DragLeft{}, "sorel://drag-leave", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(page_event_name(c.event), c.name);
        // Compares the dumped text, so spacing and key order count: height comes before width
        // although the size is written width first. Numbers keep their sign, as in -8.
        EXPECT_EQ(page_event_payload(c.event).dump(), c.payload);
    }
}

TEST(WindowEvents, PathsTravelAsUtf8) {
    // The two escaped bytes are the UTF-8 form of one letter and must come out unchanged.
    const DragDropped dropped{{base::FilePath{"Taufbuch M\xC3\xBCller.pdf"}}, {0, 0}};
    EXPECT_EQ(page_event_payload(dropped)["paths"][0].get<std::string>(),
              "Taufbuch M\xC3\xBCller.pdf");
}

}  // namespace
}  // namespace fendrel::window
