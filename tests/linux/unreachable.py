#!/usr/bin/env python3
"""A hosted page that cannot be loaded, in the Linux shell: the page shown in its place says what
went wrong and its "Try again" button (focused, so Enter presses it) loads the page once the
server answers. Cases: a server that refuses connections (it starts answering later) and a name
that does not resolve; the shell keeps running and ends with 0 when closed.

  unreachable.py --exe build/native/tests/smoke/fendrel_test_shell
Run on a virtual screen with a window manager (tests/linux/on_xvfb.sh)."""
import argparse
import pathlib
import queue
import socket
import sys
import tempfile

from harness import (Checks, close_window, make_certificate, press_until_report,
                     start_test_shell, stop, wait_until, windows_named)
from keys import WAIT, start_server


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    checks = Checks()
    with tempfile.TemporaryDirectory() as temp:
        folder = pathlib.Path(temp)
        cert, key = make_certificate(folder)
        port = free_port()
        reports = queue.Queue()
        for what, address in (
                ("a name that does not resolve", "https://fendrel-test.invalid/first"),
                ("a server that refuses connections", f"https://127.0.0.1:{port}/first")):
            print(what, flush=True)
            shell = start_test_shell(args.exe, folder / what.split()[-1], address, cert)
            server = None
            try:
                window = wait_until(lambda: windows_named("Fendrel"), WAIT, "the window")[0]
                if "refuses" in what:
                    # The server starts answering on that port: "Try again" now loads the page.
                    server = start_server(cert, key, reports, port=port)
                    report = press_until_report(window, "Return", reports, WAIT,
                                                alive=lambda: shell.poll() is None)
                    checks.check(report is not None and report["page"] == "first",
                                 "Try again loads the page once the server answers")
                checks.check(shell.poll() is None, "the shell keeps running")
                close_window(shell, checks, timeout=WAIT)
            finally:
                stop(shell)
                if server is not None:
                    server.shutdown()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
