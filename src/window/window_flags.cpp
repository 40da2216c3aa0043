/*
 * Works out window styles and state changes from sets of flags, without touching a window itself.
 * A configuration becomes the initial flags, a flag set maps to style bits, and a pair of old and
 * new sets becomes a plan of the steps needed to move between them. The plan takes its styles from
 * the same mapping, so a style rewrite always reflects the complete new set rather than a
 * difference.
 */
#include "window/window_flags.hpp"

namespace fendrel::window {

namespace {

bool changed(const WindowFlags& a, const WindowFlags& b, WindowFlag f) {
    return a.has(f) != b.has(f);
}

// Used where a step must be planned even if the flag is the same in both sets; it is skipped only
// when neither set has the flag.
bool either(const WindowFlags& a, const WindowFlags& b, WindowFlag f) {
    return a.has(f) || b.has(f);
}

// The flags whose changes have their own steps; any other change rewrites the styles.
WindowFlags without_own_steps(WindowFlags flags) {
    // Works on a by-value copy, so the caller's set is untouched. Toggling only always_on_top
    // leaves equal remainders and plans no style rewrite, although that flag also affects the
    // extended style.
    for (WindowFlag f :
         {WindowFlag::always_on_top, WindowFlag::always_on_bottom, WindowFlag::maximized,
          WindowFlag::minimized, WindowFlag::closable, WindowFlag::visible}) {
        flags.clear(f);
    }
    return flags;
}

}  // namespace

WindowStyles styles_for(const WindowFlags& flags) {
    using F = WindowFlag;
    WindowStyles s;
    s.style = style_bits::clip_siblings;
    if (flags.has(F::decorations)) {
        s.style |= style_bits::caption | style_bits::system_menu;
    }
    if (flags.has(F::resizable)) {
        s.style |= style_bits::size_box;
    }
    if (flags.has(F::minimizable)) {
        s.style |= style_bits::minimize_box;
    }
    if (flags.has(F::maximizable)) {
        s.style |= style_bits::maximize_box;
    }
    // Must follow the frame bits above, since it strips them again, and precede the state bits
    // below, which survive. Decorations, resizable, fullscreen and visible together leave just
    // clip_siblings and visible.
    if (flags.has(F::fullscreen)) {
        s.style &= ~(style_bits::caption | style_bits::system_menu | style_bits::size_box |
                     style_bits::minimize_box | style_bits::maximize_box);
    }
    if (flags.has(F::visible)) {
        s.style |= style_bits::visible;
    }
    if (flags.has(F::maximized)) {
        s.style |= style_bits::maximize;
    }
    if (flags.has(F::minimized)) {
        s.style |= style_bits::minimize;
    }
    if (flags.has(F::child)) {
        s.style |= style_bits::child;
    }
    if (flags.has(F::popup)) {
        s.style |= style_bits::popup;
    }

    s.ex_style = ex_style_bits::window_edge | ex_style_bits::accept_files;
    if (flags.has(F::on_taskbar)) {
        s.ex_style |= ex_style_bits::app_window;
    }
    if (flags.has(F::always_on_top)) {
        s.ex_style |= ex_style_bits::topmost;
    }
    if (!flags.has(F::focusable)) {
        s.ex_style |= ex_style_bits::no_activate;
    }
    // Both bits go together: on Windows, a layered window that is also transparent lets mouse
    // input pass through to what lies beneath.
    if (flags.has(F::ignore_cursor_events)) {
        s.ex_style |= ex_style_bits::layered | ex_style_bits::transparent;
    }
    if (flags.has(F::right_to_left_layout)) {
        s.ex_style |= ex_style_bits::layout_rtl;
    }
    return s;
}

// Visible, maximized and fullscreen are not taken from the configuration here, so the styles
// derived from this result alone describe a hidden, normal window. A window with a parent stays
// off the taskbar whatever skip_taskbar says.
WindowFlags flags_at_creation(const window::WindowConfig& config) {
    using F = WindowFlag;
    WindowFlags flags;
    flags.set(F::resizable, config.resizable)
        .set(F::maximizable, config.maximizable)
        .set(F::minimizable, config.minimizable)
        .set(F::decorations, config.decorations)
        .set(F::undecorated_shadow, config.shadow)
        .set(F::transparent, config.transparent)
        .set(F::always_on_top, config.always_on_top)
        .set(F::always_on_bottom, config.always_on_bottom)
        .set(F::focusable, config.focusable)
        .set(F::no_focus_on_show, !config.focus)
        .set(F::on_taskbar, !config.parent && !config.skip_taskbar)
        // A new window's close command is enabled; the entry's choice follows with visibility.
        .set(F::closable);
    return flags;
}

FlagChangePlan plan_flag_changes(const WindowFlags& old_flags, const WindowFlags& new_flags) {
    using F = WindowFlag;
    FlagChangePlan plan;
    const bool visible = new_flags.has(F::visible);

    // Z order.
    if (changed(old_flags, new_flags, F::always_on_top) ||
        changed(old_flags, new_flags, F::always_on_bottom)) {
        // On top wins when both flags are set, so turning on always_on_bottom for a topmost window
        // still plans top_most.
        plan.z_order = new_flags.has(F::always_on_top)      ? ZOrder::top_most
                       : new_flags.has(F::always_on_bottom) ? ZOrder::bottom
                                                            : ZOrder::normal;
    }
    // Maximised, for a window that is to be visible.
    if (visible && either(old_flags, new_flags, F::maximized)) {
        // Testing either set, not a change, matters when a hidden window is shown: going from
        // {maximized} to {maximized, visible} changes nothing in maximized, yet must plan
        // show_maximized.
        plan.maximize_show =
            new_flags.has(F::maximized) ? ShowCommand::show_maximized : ShowCommand::restore;
    }
    // Minimised.
    if (changed(old_flags, new_flags, F::minimized)) {
        plan.minimize_show =
            new_flags.has(F::minimized) ? ShowCommand::minimize : ShowCommand::restore;
    }
    // The close command follows closable.
    if (either(old_flags, new_flags, F::closable)) {
        plan.close_enabled = new_flags.has(F::closable);
    }
    // Hidden windows stay hidden, whatever the steps above showed.
    plan.hide = !visible;
    // Everything else is a matter of styles.
    if (without_own_steps(old_flags) != without_own_steps(new_flags)) {
        plan.styles = styles_for(new_flags);
        // While the window is to be minimized the styles are still computed, but the plan says not
        // to write them.
        plan.write_styles = !new_flags.has(F::minimized);
        plan.activate_on_frame_change = new_flags.has(F::fullscreen);
    }
    // Show a window that becomes visible. An already visible window is not shown again, which
    //    would activate it on unrelated changes.
    if (visible && !old_flags.has(F::visible)) {
        // Only the hidden-to-visible transition reaches this, and no_focus_on_show then picks the
        // variant that does not activate the window.
        plan.show =
            new_flags.has(F::no_focus_on_show) ? ShowCommand::show_no_activate : ShowCommand::show;
    }
    return plan;
}

}  // namespace fendrel::window
