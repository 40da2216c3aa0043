/*
 * Checks the path from a window's configuration to flags, from flags to Windows style bits, and
 * from two sets of flags to a plan of changes. A plan depends on the old and the new set alone, so
 * the tests build two sets that differ in chosen flags and inspect the steps, without creating a
 * window. Creation leaves out visibility and maximising, which arrive later as flag changes. Order
 * matters when a plan is made: swapping the two sets describes the reverse change.
 */
#include "window/window_flags.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

using F = WindowFlag;
namespace ws = style_bits;
namespace ex = ex_style_bits;

// The main window's entry as the flags read it.
window::WindowConfig main_entry() {
    window::WindowConfig config;
    config.maximized = true;
    config.center = true;
    return config;
}

TEST(Styles, MainWindowIsCreatedWithTheStandardFrame) {
    const WindowStyles styles = styles_for(flags_at_creation(main_entry()));
    // The configuration asks for a maximised window, yet neither the maximize nor the visible bit
    // appears, because creation holds both back. The whole value is compared, so a surplus bit
    // fails as well.
    EXPECT_EQ(styles.style, ws::caption | ws::system_menu | ws::clip_siblings | ws::size_box |
                                ws::minimize_box | ws::maximize_box);
    EXPECT_EQ(styles.ex_style, ex::window_edge | ex::accept_files | ex::app_window);
}

TEST(Styles, FollowTheFlags) {
    struct Case {
        const char* name;
        WindowFlags flags;
        std::uint32_t style;
        std::uint32_t ex_style;
    };
    // These two bits are present in every row, whatever the flags are.
    const std::uint32_t base_ex = ex::window_edge | ex::accept_files;
    // A frame comes from decorations, and fullscreen removes it: that row sets the flags for the
    // caption, border and buttons but keeps just the sibling clipping and visibility. An empty set
    // of flags lacks focusable, which is why it gains the no-activate bit.
    const Case cases[] = {
        {"bare", {F::focusable}, ws::clip_siblings, base_ex},
        {"not_resizable",
         {F::decorations, F::focusable, F::minimizable},
         ws::clip_siblings | ws::caption | ws::system_menu | ws::minimize_box,
         base_ex},
        {"visible_maximized",
         {F::visible, F::maximized, F::focusable},
         ws::clip_siblings | ws::visible | ws::maximize,
         base_ex},
        {"minimized", {F::minimized, F::focusable}, ws::clip_siblings | ws::minimize, base_ex},
        {"fullscreen_drops_frame",
         {F::decorations, F::resizable, F::minimizable, F::maximizable, F::fullscreen, F::visible,
          F::focusable},
         ws::clip_siblings | ws::visible,
         base_ex},
        {"topmost_taskbar",
         {F::always_on_top, F::on_taskbar, F::focusable},
         ws::clip_siblings,
         base_ex | ex::topmost | ex::app_window},
        {"not_focusable", {}, ws::clip_siblings, base_ex | ex::no_activate},
        {"ignores_cursor",
         {F::ignore_cursor_events, F::focusable},
         ws::clip_siblings,
         base_ex | ex::layered | ex::transparent},
        {"child_popup_rtl",
         {F::child, F::popup, F::right_to_left_layout, F::focusable},
         ws::clip_siblings | ws::child | ws::popup,
         base_ex | ex::layout_rtl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowStyles styles = styles_for(c.flags);
        EXPECT_EQ(styles.style, c.style);
        EXPECT_EQ(styles.ex_style, c.ex_style);
    }
}

TEST(CreationFlags, LeaveVisibilityClosableAndMaximisedForLater) {
    const WindowFlags flags = flags_at_creation(main_entry());
    EXPECT_FALSE(flags.has(F::visible));
    EXPECT_TRUE(flags.has(F::closable));  // as the system creates it
    EXPECT_FALSE(flags.has(F::maximized));
    EXPECT_TRUE(flags.has(F::on_taskbar));
    EXPECT_TRUE(flags.has(F::focusable));
    EXPECT_FALSE(flags.has(F::no_focus_on_show));

    window::WindowConfig config = main_entry();
    config.skip_taskbar = true;
    EXPECT_FALSE(flags_at_creation(config).has(F::on_taskbar));
    // Put back to false so that the next check depends on the parent alone; having a parent is
    // enough to keep the window off the taskbar.
    config.skip_taskbar = false;
    config.parent = "other";
    EXPECT_FALSE(flags_at_creation(config).has(F::on_taskbar));
}

// The main window's life: created hidden, shown with closable, then maximised.
TEST(FlagChanges, AnEntryThatIsNotClosableGreysTheCloseCommandOnceShown) {
    const WindowFlags created = flags_at_creation(main_entry());
    WindowFlags shown = created;
    // Clearing closable in the same step as showing makes the plan carry an explicit false for the
    // close command.
    shown.set(F::visible).set(F::closable, false);
    EXPECT_EQ(plan_flag_changes(created, shown).close_enabled, false);
}

TEST(FlagChanges, StartUpShowsThenMaximises) {
    const WindowFlags created = flags_at_creation(main_entry());
    WindowFlags shown = created;
    shown.set(F::visible).set(F::closable);

    const FlagChangePlan show_plan = plan_flag_changes(created, shown);
    EXPECT_EQ(show_plan.show, ShowCommand::show);
    EXPECT_EQ(show_plan.close_enabled, true);
    EXPECT_FALSE(show_plan.hide);
    EXPECT_FALSE(show_plan.maximize_show);
    EXPECT_FALSE(show_plan.styles);  // visibility is not a style rewrite

    // Starts from the shown set, not the created one, so that maximising is the single difference
    // between the two.
    WindowFlags maximized = shown;
    maximized.set(F::maximized);
    const FlagChangePlan max_plan = plan_flag_changes(shown, maximized);
    EXPECT_EQ(max_plan.maximize_show, ShowCommand::show_maximized);
    EXPECT_FALSE(max_plan.show);  // already visible: no second activation
    EXPECT_FALSE(max_plan.styles);
    EXPECT_FALSE(max_plan.z_order);

    // The same two sets in reverse order: leaving the maximised state asks for a restore.
    const FlagChangePlan restore_plan = plan_flag_changes(maximized, shown);
    EXPECT_EQ(restore_plan.maximize_show, ShowCommand::restore);
}

TEST(FlagChanges, NothingChangedDoesNothingVisible) {
    WindowFlags flags = flags_at_creation(main_entry());
    flags.set(F::visible).set(F::closable);
    FlagChangePlan expected;
    expected.close_enabled = true;  // re-asserted whenever either set is closable
    // Compares the entire plan, so an unexpected extra step fails here even if no other test looks
    // for it.
    EXPECT_EQ(plan_flag_changes(flags, flags), expected);
}

TEST(FlagChanges, EachDifferenceHasItsOwnStep) {
    WindowFlags base = flags_at_creation(main_entry());
    base.set(F::visible).set(F::closable);

    // Changes one flag on a fresh copy, so the differences tested below do not build up from one
    // check to the next.
    auto with = [&](WindowFlag f, bool on) {
        WindowFlags copy = base;
        copy.set(f, on);
        return copy;
    };

    EXPECT_EQ(plan_flag_changes(base, with(F::always_on_top, true)).z_order, ZOrder::top_most);
    // Taking the flag away needs its own step back to the normal order; an empty step would leave
    // the window on top.
    EXPECT_EQ(plan_flag_changes(with(F::always_on_top, true), base).z_order, ZOrder::normal);
    EXPECT_EQ(plan_flag_changes(base, with(F::always_on_bottom, true)).z_order, ZOrder::bottom);

    EXPECT_EQ(plan_flag_changes(base, with(F::minimized, true)).minimize_show,
              ShowCommand::minimize);
    EXPECT_EQ(plan_flag_changes(with(F::minimized, true), base).minimize_show,
              ShowCommand::restore);

    EXPECT_EQ(plan_flag_changes(base, with(F::closable, false)).close_enabled, false);
    WindowFlags never_closable = with(F::closable, false);
    // Neither set is closable, so there is nothing to re-assert. In the check before it the old
    // set was closable, and the change has to be reported.
    EXPECT_FALSE(plan_flag_changes(never_closable, never_closable).close_enabled);

    const FlagChangePlan hidden = plan_flag_changes(base, with(F::visible, false));
    EXPECT_TRUE(hidden.hide);
    EXPECT_FALSE(hidden.show);

    const FlagChangePlan not_resizable = plan_flag_changes(base, with(F::resizable, false));
    ASSERT_TRUE(not_resizable.styles);
    // Looks at the one bit that should have gone and leaves the others to the style tests.
    EXPECT_EQ(not_resizable.styles->style & ws::size_box, 0U);
    EXPECT_TRUE(not_resizable.write_styles);
    EXPECT_FALSE(not_resizable.activate_on_frame_change);
}

TEST(FlagChanges, FullscreenRewritesStylesAndActivates) {
    WindowFlags base = flags_at_creation(main_entry());
    // Maximised stays set on both sides, so entering fullscreen is the only difference.
    base.set(F::visible).set(F::closable).set(F::maximized);
    WindowFlags fullscreen = base;
    fullscreen.set(F::fullscreen);
    const FlagChangePlan plan = plan_flag_changes(base, fullscreen);
    ASSERT_TRUE(plan.styles);
    EXPECT_EQ(plan.styles->style & (ws::caption | ws::size_box), 0U);
    EXPECT_TRUE(plan.activate_on_frame_change);
    const FlagChangePlan back = plan_flag_changes(fullscreen, base);
    ASSERT_TRUE(back.styles);
    EXPECT_EQ(back.styles->style & ws::caption, ws::caption);
    // Activation belongs to entering fullscreen; leaving it restores the caption without
    // activating the window.
    EXPECT_FALSE(back.activate_on_frame_change);
}

TEST(FlagChanges, StylesAreNotWrittenWhileMinimised) {
    WindowFlags base = flags_at_creation(main_entry());
    base.set(F::visible).set(F::minimized);
    WindowFlags changed = base;
    // Changes a flag that affects the style while both sets are minimised. The plan still carries
    // the new styles but says not to write them yet.
    changed.clear(F::maximizable);
    const FlagChangePlan plan = plan_flag_changes(base, changed);
    ASSERT_TRUE(plan.styles);
    EXPECT_FALSE(plan.write_styles);
}

TEST(FlagChanges, ShowingWithoutFocusDoesNotActivate) {
    WindowFlags hidden = flags_at_creation(main_entry());
    // Set in the old and the new state alike, so visibility is the one difference and this flag
    // merely selects how the window is shown.
    hidden.set(F::no_focus_on_show);
    WindowFlags shown = hidden;
    shown.set(F::visible);
    EXPECT_EQ(plan_flag_changes(hidden, shown).show, ShowCommand::show_no_activate);
}

}  // namespace
}  // namespace fendrel::window
