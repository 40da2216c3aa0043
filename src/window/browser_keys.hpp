#pragma once

// The browser's keyboard shortcuts that the shell keeps on every platform, as the embedded
// browser on Windows has them with its accelerator keys on: reload, history, print, find. Zoom
// keys are not among them: zoom is off.
namespace fendrel::window {

enum class BrowserKey { f3, f5, f, r, p, left, right, other };

struct KeyChord {
    BrowserKey key = BrowserKey::other;
    bool control = false;
    bool alt = false;
    bool shift = false;
};

enum class BrowserCommand { none, reload, back, forward, print, find, find_next, find_previous };

// The command a key press asks for; none for any other chord.
BrowserCommand browser_command(const KeyChord& chord);

// Whether the page sees the key first and may keep it (reload, print, find): as in the desktop
// browser, where these keys reach the browser only when the page leaves them unhandled, so that a
// web application with a search of its own may take Ctrl+F. A page that keeps them denies the
// user nothing but its own shortcut; once the find bar is open its keys are the bar's. The
// history keys go to the shell before the page, whose arrow keys would otherwise take them as
// scrolling.
bool page_may_keep(BrowserCommand command);

}  // namespace fendrel::window
