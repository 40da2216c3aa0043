#!/usr/bin/env python3
"""The browser's keyboard shortcuts in the Linux shell, pressed as a user presses them (into the
focused window: XTEST through xdotool on X, a virtual keyboard on Wayland): Alt+Left and
Alt+Right go back and forward, F5 and Ctrl+R reload, Ctrl+P opens the print dialog (a window of
its own, closed with Escape); a key the page handles itself stays the page's.

  keys.py --exe build/native/tests/smoke/fendrel_test_shell
Run on a virtual screen with a window manager (tests/linux/on_xvfb.sh) or on the headless
Wayland desktop (tests/linux/on_wayland.sh)."""
import queue
import subprocess
import sys

from harness import (close_window, on_wayland, press, report_server, start_test_shell, stop,
                     test_main, wait_until, windows_named)

WAIT = 90  # seconds for anything the engine does

# Each page reports every showing (a load, a reload, or a return through the history); the first
# page moves on to the second once, and keeps F5 to itself, reporting that it did. The key Z makes
# a page report its scale (zoom changes both the pixel ratio and the width in CSS pixels).
PAGE = """<!doctype html><meta charset="utf-8"><title>{name}</title>
<body><p>{name}</p><script>
const report = (kind, data) => fetch('/report', {{method: 'POST',
    body: JSON.stringify({{kind, page: '{name}', ...data}})}});
addEventListener('pageshow', (event) => {{
    const entry = performance.getEntriesByType('navigation')[0];
    // Moves on only once the report is in: a navigation would cancel it.
    report('shown', {{type: event.persisted ? 'history' : entry.type}}).then(() => {{
        if ('{name}' === 'first' && !sessionStorage.getItem('moved')) {{
            sessionStorage.setItem('moved', '1');
            location.href = '/second';
        }}
    }});
}});
addEventListener('keydown', (event) => {{
    if ('{name}' === 'first' && event.key === 'F5') {{
        event.preventDefault();
        report('kept', {{}});
    }}
    if (event.key === 'z')
        report('scale', {{ratio: devicePixelRatio, width: innerWidth}});
}});
</script>"""


def start_server(cert, key, reports, port=0):
    pages = {f"/{name}": PAGE.format(name=name) for name in ("first", "second")}
    return report_server(cert, key, reports, pages, port)


def run_checks(args, checks, folder, cert, key):
    reports = queue.Queue()
    server = start_server(cert, key, reports)
    start = f"https://127.0.0.1:{server.server_address[1]}/first"
    shell = start_test_shell(args.exe, folder, start, cert)
    try:
        def shown():
            try:
                report = reports.get(timeout=WAIT)
            except queue.Empty:
                raise AssertionError("the page reported nothing") from None
            return (report["page"], report.get("type", report["kind"]))

        checks.check(shown() == ("first", "navigate"), "the first page is shown")
        checks.check(shown() == ("second", "navigate"), "then the second")
        window = wait_until(lambda: windows_named("Fendrel"), WAIT, "the window")[0]

        press(window, "alt+Left")
        checks.check(shown()[0] == "first", "Alt+Left goes back")
        press(window, "F5")
        checks.check(shown() == ("first", "kept"), "a page that handles F5 itself keeps it")
        press(window, "alt+Right")
        checks.check(shown()[0] == "second",
                     "Alt+Right goes forward (and F5 did not reload)")
        press(window, "F5")
        checks.check(shown() == ("second", "reload"), "F5 reloads")
        press(window, "ctrl+r")
        checks.check(shown() == ("second", "reload"), "Ctrl+R reloads")
        press(window, "z")
        unzoomed = reports.get(timeout=WAIT)
        for keys in ("ctrl+equal", "ctrl+shift+equal", "ctrl+minus", "ctrl+0"):
            press(window, keys)
        if not on_wayland():
            # The wheel turned with Ctrl held, as a user zooms in a browser.
            subprocess.run(["xdotool", "windowactivate", "--sync", str(window), "keydown", "ctrl",
                            "click", "--repeat", "3", "4", "keyup", "ctrl"], check=True)
        press(window, "z")
        scale = reports.get(timeout=WAIT)
        checks.check(unzoomed["kind"] == scale["kind"] == "scale" and
                     (scale["ratio"], scale["width"]) == (unzoomed["ratio"], unzoomed["width"]),
                     "Ctrl with plus, minus, 0" + ("" if on_wayland() else " or the wheel") +
                     f" does not zoom ({unzoomed} then {scale})")
        press(window, "ctrl+p")
        dialog = wait_until(lambda: windows_named("Print"), WAIT, "the print dialog")[0]
        checks.check(True, "Ctrl+P opens the print dialog")
        press(dialog, "Escape")
        wait_until(lambda: not windows_named("Print"), WAIT, "the print dialog to close")
        close_window(shell, checks, timeout=WAIT)
    finally:
        stop(shell)
        server.shutdown()


if __name__ == "__main__":
    sys.exit(test_main(run_checks))
