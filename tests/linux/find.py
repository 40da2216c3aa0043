#!/usr/bin/env python3
"""The find bar and the context menu of the Linux shell, used as a user uses them (XTEST through
xdotool on X, a virtual keyboard and pointer on Wayland): Ctrl+F opens the bar, typing searches
the page and the bar tells the count, F3, Enter and Shift with them move from match to match,
Escape closes the bar and gives the keys back to the page, F3 opens it again on the same text; a
page that keeps Ctrl+F to itself keeps it. A right click on a link and on text shows the engine's
menu without the items that open a new window, download without the user's leave or inspect the
page. A megabyte pasted into the bar is searched as its start.

What the user sees of the bar and of each menu comes from the test build's log; the page reports
which match is selected and which keys it gets.

  find.py --exe build/native/tests/smoke/fendrel_test_shell
Run on a virtual screen with a window manager (tests/linux/on_xvfb.sh) or on the headless
Wayland desktop (tests/linux/on_wayland.sh)."""
import queue
import subprocess
import sys

from harness import (ShellLog, click, close_window, press, report_server, start_test_shell, stop,
                     test_main, type_text, wait_until, window_image, windows_named)

WAIT = 90  # seconds for anything the engine does
WORD = "parish"  # three times on the page, in three cases
ONCE = "baptism"
NOWHERE = "zeppelin"

# The link and the text lie where the test clicks. The page reports the element of the selected
# text as the selection changes, and every key it gets; with ?keep it keeps Ctrl+F to itself.
PAGE = """<!doctype html><meta charset="utf-8"><title>Fendrel</title>
<style>body { margin: 0; font: 16px sans-serif; }
#link, #text { position: absolute; left: 0; width: 400px; height: 60px; display: block; }
#link { top: 120px; } #text { top: 220px; } #matches { position: absolute; top: 320px; }</style>
<body><a id="link" href="/elsewhere">A link to another page of the register</a>
<p id="text">Plain words of the register, where nothing links at all.</p>
<p id="matches"><span id="m1">Parish</span> one, then a <span id="m2">parish</span> of a
<span id="m3">PARISH</span>, and a baptism.</p>
<textarea id="long" style="position: absolute; top: 400px"></textarea>
<script>
const report = (kind, data) => fetch('/report', {method: 'POST',
    body: JSON.stringify({kind, ...data})});
document.addEventListener('selectionchange', () => {
    const selection = getSelection();
    if (selection.rangeCount && selection.toString())
        report('selected', {id: selection.anchorNode.parentElement.id,
                            text: selection.toString()});
});
addEventListener('keydown', (event) => {
    if (location.search === '?keep' && event.ctrlKey && event.key === 'f') {
        event.preventDefault();
        report('kept', {});
        return;
    }
    if (location.search === '?keep' && event.key === 'l') {
        // A megabyte of text selected, for the user to copy and paste into the find bar.
        const long = document.getElementById('long');
        long.value = 'x'.repeat(1024 * 1024);
        long.focus();
        long.select();
        event.preventDefault();
        report('long', {});
        return;
    }
    report('key', {key: event.key});
});
addEventListener('load', () => report('ready', {}));
</script>"""


def start_server(cert, key, reports):
    return report_server(cert, key, reports, {"/find": PAGE, "/find?keep": PAGE})


class Page:
    """What the page reports, in order."""

    def __init__(self, reports):
        self.reports = reports

    def next(self, kind):
        """The next report of this kind; those of other kinds before it are passed over."""
        while True:
            try:
                report = self.reports.get(timeout=WAIT)
            except queue.Empty:
                raise AssertionError(f"the page reported no {kind}") from None
            if report["kind"] == kind:
                return report

    def drain(self):
        while not self.reports.empty():
            self.reports.get_nowait()


class Bar:
    """The find bar as the log tells it: each time it shows, hides or changes its count."""

    def __init__(self, log):
        self.log = log
        self.seen = 0

    def states(self):
        return [(e["find"]["shown"], e["find"]["status"]) for e in self.log.entries()
                if "find" in e]

    def wait(self, shown, status, what):
        """Waits for the bar to tell this after what it told before; the states in between."""
        def reached():
            states = self.states()[self.seen:]
            return states if (shown, status) in states else None
        states = wait_until(reached, WAIT, what)
        self.seen += states.index((shown, status)) + 1
        return states

    def new_states(self):
        return self.states()[self.seen:]


def top_shows_the_page(window, rows=40):
    """Whether the window's top rows show the page's own white and nothing over it (the page has
    nothing there)."""
    # One colour, and that white, whether the image came as grey or as colour.
    shot = subprocess.run(["convert", "png:-", "-format", "%k %[fx:mean==1]", "info:"],
                          input=window_image(window, 800, rows), capture_output=True)
    return shot.stdout.decode().strip() == "1 1"


def check_find(checks, window, page, bar):
    press(window, "ctrl+f")
    bar.wait(True, "", "the find bar to show")
    checks.check(True, "Ctrl+F opens the find bar")

    type_text(window, WORD)
    bar.wait(True, "3 matches", "the count of the word")
    checks.check(True, "typing searches the page as one types, in any case: the bar says "
                       "\"3 matches\"")
    first = page.next("selected")
    checks.expect((first["id"], first["text"].lower()), ("m1", WORD),
                  "the first match is selected")

    moves = []
    for keys in ("F3", "Return", "F3", "shift+F3", "shift+Return", "shift+Return"):
        press(window, keys)
        moves.append(page.next("selected")["id"])
    checks.expect(moves, ["m2", "m3", "m1", "m3", "m2", "m1"],
                  "F3 and Enter go to the next match, round from the last to the first; Shift "
                  "with them to the one before")
    checks.expect(bar.new_states(), [], "moving leaves the count as it is")

    press(window, "ctrl+a")
    type_text(window, ONCE)
    bar.wait(True, "1 match", "the count of a word that is there once")
    checks.check(True, "a word on the page once: \"1 match\"")
    press(window, "ctrl+a")
    type_text(window, NOWHERE)
    bar.wait(True, "No matches", "the count of a word that is nowhere")
    checks.check(True, "a word that is nowhere: \"No matches\"")
    press(window, "ctrl+a")
    type_text(window, WORD.upper())
    bar.wait(True, "3 matches", "the count of the word again")

    page.drain()
    press(window, "Escape")
    bar.wait(False, "", "the find bar to close")
    checks.check(True, "Escape closes the find bar")
    try:
        wait_until(lambda: top_shows_the_page(window), WAIT, "the page's top rows")
        checks.check(True, "closed, the bar leaves nothing over the top of the page")
    except AssertionError as error:
        checks.check(False, f"closed, the bar leaves nothing over the top of the page ({error})")
    press(window, "q")
    checks.expect(page.next("key")["key"], "q", "a key typed then reaches the page")

    press(window, "F3")
    bar.wait(True, "3 matches", "the find bar to show again")
    checks.check(True, "F3 with the bar closed opens it on the text last searched for")
    press(window, "Escape")
    bar.wait(False, "", "the find bar to close again")


def menu_after(log, seen, what):
    entries = wait_until(lambda: [e["menu"] for e in log.entries() if "menu" in e][seen:] or None,
                         WAIT, what)
    return entries[0]


def tidy(items):
    return (bool(items) and items[0] != "separator" and items[-1] != "separator" and
            all(not (a == b == "separator") for a, b in zip(items, items[1:])))


def check_menu(checks, window, page, log):
    removed = {"open-link-in-new-window", "open-image-in-new-window", "open-frame-in-new-window",
               "open-video-in-new-window", "open-audio-in-new-window", "download-link-to-disk",
               "download-image-to-disk", "download-video-to-disk", "download-audio-to-disk",
               "inspect-element"}
    seen = 0
    for what, (x, y), wanted in (
            ("a link", (40, 140), {"open-link", "copy-link-to-clipboard"}),
            ("plain text", (300, 240), {"go-back", "reload"})):
        page.drain()
        click(window, x, y, button=3)
        items = menu_after(log, seen, f"the menu of {what}")
        seen += 1
        checks.check(wanted <= set(items) and not removed & set(items),
                     f"the menu of {what} keeps {sorted(wanted)} and has no new-window, "
                     f"download or inspect item: {items}")
        checks.check(tidy(items), f"no separator leads, trails or doubles in it: {items}")
        press(window, "Escape")
        # The menu holds the keyboard while it shows: a key reaches the page once it is gone.
        press(window, "q")
        checks.expect(page.next("key")["key"], "q", f"Escape closes the menu of {what}")

    # A word selected, as a double click selects it: the menu copies it.
    click(window, 30, 240, count=2)
    page.next("selected")
    click(window, 30, 240, button=3)
    items = menu_after(log, seen, "the menu of selected text")
    checks.check("copy" in items and tidy(items), f"the menu of selected text copies it: {items}")
    press(window, "Escape")
    press(window, "q")
    page.next("key")


def check_kept_ctrl_f(checks, window, page, bar):
    """A page that keeps Ctrl+F: as in the desktop browser, the bar does not open; F3, which the
    page leaves, still opens it."""
    page.drain()
    press(window, "ctrl+f")
    page.next("kept")
    # Keys reach the page in order, each once the shell is done with the one before.
    press(window, "q")
    page.next("key")
    checks.expect(bar.new_states(), [], "a page that keeps Ctrl+F to itself keeps it")
    press(window, "F3")
    bar.wait(True, "", "the find bar to show on F3")
    checks.check(True, "F3, which that page leaves, opens the find bar")
    type_text(window, WORD)
    bar.wait(True, "3 matches", "the count on that page")
    # In the bar the keys are the bar's: the page sees no Ctrl+F there.
    page.drain()
    press(window, "ctrl+f")
    press(window, "Escape")
    bar.wait(False, "", "the find bar to close")
    press(window, "q")
    checks.expect(page.next("key")["key"], "q",
                  "Ctrl+F in the bar stays the bar's; Escape gives the keys back to the page")

    # A paste of a megabyte: the bar searches its start and answers.
    press(window, "l")
    page.next("long")
    press(window, "ctrl+c")
    press(window, "F3")
    bar.wait(True, "3 matches", "the find bar to show on F3")
    press(window, "ctrl+a")
    press(window, "ctrl+v")
    bar.wait(True, "More than 1000 matches", "the count of the pasted text")
    checks.check(True, "a megabyte pasted into the bar is searched as its first 256 characters "
                       "(4096 matches of the text, past the count's limit)")
    press(window, "Escape")
    bar.wait(False, "", "the find bar to close")


def run(exe, folder, page_path, cert, key, checks, body):
    """One start of the shell on the page, its own server and folders, for body's checks."""
    reports = queue.Queue()
    server = start_server(cert, key, reports)
    home = folder / page_path.strip("/").replace("?", "-")
    log = ShellLog(home / "shell.log", WAIT)
    start = f"https://127.0.0.1:{server.server_address[1]}{page_path}"
    shell = start_test_shell(exe, home, start, cert, FENDREL_TEST_LOG=str(log.path))
    try:
        page = Page(reports)
        page.next("ready")
        window = wait_until(lambda: windows_named("Fendrel"), WAIT, "the window")[0]
        body(window, page, log)
        close_window(shell, checks, timeout=WAIT)
    finally:
        stop(shell)
        server.shutdown()


def run_checks(args, checks, folder, cert, key):

    def find_and_menu(window, page, log):
        check_find(checks, window, page, Bar(log))
        check_menu(checks, window, page, log)

    run(args.exe, folder, "/find", cert, key, checks, find_and_menu)
    run(args.exe, folder, "/find?keep", cert, key, checks,
        lambda window, page, log: check_kept_ctrl_f(checks, window, page, Bar(log)))


if __name__ == "__main__":
    sys.exit(test_main(run_checks))
