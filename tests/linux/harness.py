"""What every run of the Linux shell on a test desktop needs, in one place for the smoke tests and
the end-to-end runs: bounded waits, a certificate for the local HTTPS server, the user's folders
of a run, and windows and keys as the user has them, on a virtual X screen (xdotool, wmctrl) or
on the headless Wayland desktop (swaymsg and a virtual keyboard;
tests/linux/on_wayland.sh)."""
import argparse
import http.server
import json
import os
import pathlib
import queue
import re
import ssl
import subprocess
import tempfile
import threading
import time

HOST = "127.0.0.1"


def wait_until(condition, timeout, what):
    """Polls condition until it returns a true value, which it returns; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.1)


class ShellLog:
    """The test build's log (FENDREL_TEST_LOG): one JSON object a line (window events, notices,
    scheme requests, the find bar, context menus)."""

    def __init__(self, path, timeout):
        self.path = pathlib.Path(path)
        self.timeout = timeout

    def entries(self):
        try:
            text = self.path.read_text(encoding="utf-8")
        except FileNotFoundError:
            return []
        return [json.loads(line) for line in text.splitlines() if line.strip()]

    def wait_for(self, predicate, what, timeout=None):
        """The entries that satisfy predicate, once there is one."""
        return wait_until(lambda: [e for e in self.entries() if predicate(e)],
                          self.timeout if timeout is None else timeout, what)


def make_certificate(directory, host=HOST):
    """A self-signed certificate for host, valid for a day, made with openssl: (cert, key)."""
    directory = pathlib.Path(directory)
    cert, key = directory / "server-cert.pem", directory / "server-key.pem"
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "1", "-subj", f"/CN={host}", "-keyout", str(key), "-out", str(cert),
         "-addext", f"subjectAltName=IP:{host},DNS:localhost"],
        check=True, capture_output=True)
    return cert, key


def https_server(handler, cert, key, port=0):
    """A threading HTTPS server on the loopback address with this certificate, not yet serving."""
    server = http.server.ThreadingHTTPServer((HOST, port), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


def report_server(cert, key, reports, pages, port=0):
    """An HTTPS server, serving in the background, of fixed pages ({path: HTML text}, never
    cached) that POST their reports as JSON to any path; each report goes to the queue."""
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path not in pages:
                self.send_error(404)
                return
            body = pages[self.path].encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Cache-Control", "no-store")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            self.send_response(204)
            self.end_headers()
            reports.put(json.loads(body))

        def log_message(self, *args):
            pass

    return serve_in_background(https_server(Handler, cert, key, port))


def serve_in_background(server):
    """Serves on a thread of its own until server.shutdown()."""
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def user_environment(home, base=None, downloads=None, **extra):
    """The environment of a run whose data, cache and configuration folders lie below home,
    made here; with `downloads`, the user's download folder is that one."""
    env = dict(os.environ if base is None else base)
    home = pathlib.Path(home)
    for kind in ("data", "cache", "config"):
        (home / kind).mkdir(parents=True, exist_ok=True)
        env[f"XDG_{kind.upper()}_HOME"] = str(home / kind)
    if downloads is not None:
        pathlib.Path(downloads).mkdir(parents=True, exist_ok=True)
        (home / "config" / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{downloads}"\n')
    env.update(extra)
    return env


def on_wayland():
    """Whether the test runs on a Wayland desktop rather than an X screen. The desktops' own
    modules (wayland_window, wayland_input, x11_window) are imported where they are used: they
    import this one."""
    return bool(os.environ.get("WAYLAND_DISPLAY")) and not os.environ.get("DISPLAY")


def windows_named(title, *, visible=True):
    """The windows whose title is exactly `title` (a literal text): X window ids, or on Wayland
    the compositor's container ids."""
    if on_wayland():
        import wayland_window
        return wayland_window.views_named(title, visible=visible)
    pattern = "^" + re.escape(title).replace("\\ ", " ") + "$"
    found = subprocess.run(["xdotool", "search", *(["--onlyvisible"] if visible else []),
                            "--name", pattern], capture_output=True, text=True)
    return found.stdout.split()


def xprop(window, *properties):
    """xprop's text of these properties of an X window."""
    return subprocess.run(["xprop", "-id", str(window), *properties], capture_output=True,
                          text=True).stdout


class Checks:
    """Collects failed checks, so one run shows every fault it can see."""

    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print(f"  {'ok  ' if ok else 'FAIL'} {what}", flush=True)
        if not ok:
            self.failures.append(what)
        return ok

    def expect(self, actual, expected, what):
        ok = actual == expected
        return self.check(ok, what if ok else f"{what}: got {actual!r}, expected {expected!r}")

    def summary(self, directory=None):
        """Prints the outcome of the run; its exit code."""
        if self.failures:
            where = f"; logs in {directory}" if directory else ""
            print(f"\n{len(self.failures)} check(s) failed{where}")
            for failure in self.failures:
                print("FAIL:", failure)
            return 1
        print("\nall checks passed")
        return 0


def test_main(run, *options):
    """The entry point of an engine test of the test shell: `--exe` (and each further option
    named, all required), a folder of the run's own with a certificate for the local server, and
    the list of checks; calls run(args, checks, folder, cert, key) and gives the exit code."""
    parser = argparse.ArgumentParser()
    for option in ("--exe", *options):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    checks = Checks()
    with tempfile.TemporaryDirectory() as temp:
        folder = pathlib.Path(temp)
        cert, key = make_certificate(folder)
        run(args, checks, folder, cert, key)
    return checks.summary()


def start_test_shell(exe, home, start_url, cert, **extra):
    """The test shell, its user folders below `home`, loading `start_url` and trusting `cert`
    for that address's host; its output is dropped."""
    env = user_environment(home, HOME=str(home), FENDREL_TEST_START_URL=start_url,
                           FENDREL_TEST_TRUST_CERT=str(cert), **extra)
    return subprocess.Popen([exe], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def press(window, keys):
    """Presses keys (xdotool's names, e.g. "ctrl+r") into the window, made active first."""
    if on_wayland():
        import wayland_window
        import wayland_input
        wayland_window.command(window, "focus")
        wayland_input.press(keys)
        return
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window), "key", keys], check=True)


def type_text(window, text):
    """Types text into the window, made active first."""
    if on_wayland():
        import wayland_input
        import wayland_window
        wayland_window.command(window, "focus")
        wayland_input.type_text(text)
        return
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window), "type", "--delay", "20",
                    text], check=True)


def click(window, x, y, button=1, count=1):
    """Clicks the mouse button (1 left, 3 right) count times at (x, y) of the window's client
    area, in logical pixels."""
    if on_wayland():
        import wayland_input
        import wayland_window
        left, top = wayland_window.Window(window).origin()
        _, _, (layout_x, layout_y, width, height) = wayland_window.output()
        wayland_input.click(left + x - layout_x, top + y - layout_y, (width, height), button,
                            count)
        return
    import x11_window
    left, top, _, _ = x11_window.Window(window).geometry()
    subprocess.run(["xdotool", "mousemove", "--sync", str(left + x), str(top + y), "click",
                    "--repeat", str(count), str(button)], check=True)


def window_image(window, width, height):
    """A PNG image of the top left width x height of the window's client area, as the screen
    shows it."""
    if on_wayland():
        import wayland_window
        left, top = wayland_window.Window(window).origin()
        command = ["grim", "-g", f"{left},{top} {width}x{height}", "-"]
    else:
        command = ["import", "-window", str(window), "-crop", f"{width}x{height}+0+0", "+repage",
                   "png:-"]
    return subprocess.run(command, check=True, capture_output=True).stdout


def press_until_report(window, keys, reports, timeout, alive=lambda: True):
    """Presses keys again every half second until the report queue gives an entry, which it
    returns; None after timeout or once alive() is false. For a button that is focused only once
    its page shows: until then a press falls on nothing."""
    deadline = time.monotonic() + timeout
    while alive() and time.monotonic() < deadline:
        press(window, keys)
        try:
            return reports.get(timeout=0.5)
        except queue.Empty:
            pass
    return None


def close_window(shell, checks, title="Fendrel", timeout=90):
    """Closes the window as the user does (through the window manager); the shell must end
    with 0."""
    if on_wayland():
        import wayland_window
        windows = windows_named(title)
        if not windows:
            raise AssertionError(f"no window titled {title!r} to close")
        wayland_window.command(windows[0], "kill")
    else:
        subprocess.run(["wmctrl", "-c", title], check=True)
    try:
        code = shell.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        code = None
    checks.expect(code, 0, "closed, it ends with 0")


def stop(shell):
    """Ends the shell if it still runs (after a failed check)."""
    if shell is not None and shell.poll() is None:
        shell.kill()
        shell.wait()
