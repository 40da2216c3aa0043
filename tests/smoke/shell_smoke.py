#!/usr/bin/env python3
"""Starts the Linux shell (built with its test hooks) under the X server and window manager it is
given, at an HTTPS page of a local server whose certificate the shell trusts, and checks what a
user and the page see: the window, one refused call over each carrier, a clean exit and no output.

    shell_smoke.py FENDREL_EXECUTABLE FAKE_PORTAL
Run by tests/linux/on_xvfb.sh (an X server with a window manager) with a session bus
(dbus-run-session)."""

import http.server
import json
import pathlib
import queue
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "linux"))
from harness import (https_server, make_certificate, serve_in_background,  # noqa: E402
                     user_environment, wait_until, windows_named, xprop)

WAIT = 90  # seconds, for anything the engine does; a loaded machine is slow, never this slow


def wait_for(what, check):
    return wait_until(check, WAIT, what)


CSV = b"name,date\nAnna,1901-02-03\n"


def start_server(cert, key, reports):
    page = (HERE / "login.html").read_bytes()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path == "/records.csv":
                self.send_response(200)
                self.send_header("Content-Type", "text/csv")
                self.send_header("Content-Disposition", 'attachment; filename="records.csv"')
                self.send_header("Content-Length", str(len(CSV)))
                self.end_headers()
                self.wfile.write(CSV)
                return
            if self.path != "/login":
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            self.send_response(204)
            self.end_headers()
            reports.put((self.path, json.loads(body)))

        def log_message(self, *args):
            pass

    return serve_in_background(https_server(Handler, cert, key))


def main():
    executable, fake_portal = sys.argv[1], sys.argv[2]
    failures = []

    def expect(condition, message):
        if not condition:
            failures.append(message)

    with tempfile.TemporaryDirectory() as temp:
        folder = pathlib.Path(temp)
        cert, key = make_certificate(folder)
        reports = queue.Queue()
        server = start_server(cert, key, reports)
        address = f"https://127.0.0.1:{server.server_address[1]}/login"
        downloads = folder / "Downloads"
        env = user_environment(folder, downloads=downloads, HOME=str(folder),
                               FENDREL_TEST_START_URL=address,
                               FENDREL_TEST_TRUST_CERT=str(cert))
        (downloads / "records.csv").write_bytes(b"kept")

        # The desktop prefers dark; the toolkit is left at its light default.
        portal = subprocess.Popen([fake_portal, "1"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        expect(portal.stdout.readline() == b"ready\n", "the portal stand-in did not start")
        shell = subprocess.Popen([executable], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        try:
            def next_report(path):
                if shell.poll() is not None:
                    raise AssertionError(f"the shell ended early with {shell.returncode}: "
                                         f"{shell.stderr.read().decode(errors='replace')}")
                try:
                    return reports.get_nowait()
                except queue.Empty:
                    return None

            path, report = wait_for("the page's report", lambda: next_report("/report"))
            expect(path == "/report", f"first report was {path}")
            refused = "Command {} not allowed by ACL"
            expect(report.get("bridge") is True, f"page bridge missing: {report}")
            expect(report.get("dark") is True, "the page does not prefer dark like the desktop")
            expect(report.get("message") == {"error": refused.format("plugin:app|version")},
                   f"message carrier: {report.get('message')}")
            # The channel's fetch passes the key check and reaches the channel, which wants its
            # header: proof that the HTTPS page's cross-origin POST arrived whole.
            expect(report.get("scheme") == {"error": "missing channel id header"},
                   f"request scheme carrier: {report.get('scheme')}")
            expect(report.get("large") == {"error": "missing channel id header"},
                   f"request scheme carrier, large body: {report.get('large')}")

            window = wait_for("the window", lambda: windows_named("Fendrel"))[0]
            state = wait_for("the maximised state", lambda: (
                s := xprop(window, "_NET_WM_STATE")) and "MAXIMIZED_HORZ" in s and s)
            expect("_NET_WM_STATE_MAXIMIZED_VERT" in state, f"not maximised: {state}")
            expect("_NET_WM_ICON(CARDINAL)" in xprop(window, "_NET_WM_ICON"), "no window icon")
            hints = xprop(window, "WM_NORMAL_HINTS")
            expect("minimum size: 1024 by 640" in hints, f"minimum size: {hints}")

            # The question is dismissed, which refuses the permission (PERMISSION_DENIED is 1).
            wait_for("the permission question", lambda: windows_named("Permission request"))
            subprocess.run(["wmctrl", "-c", "Permission request"], check=True)
            path, answer = wait_for("the page's permission report", lambda: next_report(None))
            expect((path, answer) == ("/permission", 1), f"permission: {path} {answer}")

            # Then the page's download, which no user started: the question is answered allow.
            question = wait_for("the download question",
                                lambda: windows_named("Download files?"))[0]
            subprocess.run(["xdotool", "windowactivate", "--sync", str(question), "key", "alt+a"],
                           check=True)

            # The desktop turns light; the page's preferred colour scheme follows.
            portal.stdin.write(b"2\n")
            portal.stdin.flush()
            path, dark = wait_for("the page's theme report", lambda: next_report(None))
            expect((path, dark) == ("/theme", False), f"theme: {path} {dark}")

            # The download went next to the file of the same name, which is left alone.
            copy = downloads / "records (2).csv"
            wait_for("the download", lambda: copy.exists() and copy.read_bytes() == CSV)
            expect((downloads / "records.csv").read_bytes() == b"kept", "a file was overwritten")

            # A second start brings the running window forward and leaves at once.
            second = subprocess.run([executable], env=env, capture_output=True, timeout=WAIT)
            expect(second.returncode == 0, f"second start ended with {second.returncode}: "
                   f"{second.stderr.decode(errors='replace')}")
            expect(shell.poll() is None, "the first start ended with the second")

            # Closed as a user closes it, through the window manager.
            subprocess.run(["wmctrl", "-c", "Fendrel"], check=True)
            code = shell.wait(timeout=WAIT)
            expect(code == 0, f"exit code {code}")
            out, err = shell.communicate()
            expect(out == b"", f"standard output not empty: {out[:200]!r}")
            expect((folder / "data" / "com.fendrel.desktop" / "cookies.sqlite").exists(),
                   "no cookie store in the data folder")
        finally:
            if shell.poll() is None:
                shell.kill()
                shell.wait()
            portal.kill()
            portal.wait()
            server.shutdown()

    for failure in failures:
        print("FAIL:", failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
