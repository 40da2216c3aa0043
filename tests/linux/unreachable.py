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
import subprocess
import sys
import tempfile
import time

from harness import make_certificate, user_environment, wait_until, windows_named
from keys import WAIT, start_server


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    failures = []

    def expect(ok, what):
        print(f"  {'ok  ' if ok else 'FAIL'} {what}", flush=True)
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as temp:
        folder = pathlib.Path(temp)
        cert, key = make_certificate(folder)
        port = free_port()
        reports = queue.Queue()
        for what, address in (
                ("a name that does not resolve", "https://fendrel-test.invalid/first"),
                ("a server that refuses connections", f"https://127.0.0.1:{port}/first")):
            print(what, flush=True)
            env = user_environment(folder / what.split()[-1], HOME=str(folder),
                                   FENDREL_TEST_START_URL=address,
                                   FENDREL_TEST_TRUST_CERT=str(cert))
            shell = subprocess.Popen([args.exe], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            server = None
            try:
                window = wait_until(lambda: windows_named("Fendrel"), WAIT, "the window")[0]
                if "refuses" in what:
                    # The server starts answering on that port: "Try again" now loads the page.
                    server = start_server(cert, key, reports, port=port)
                    report = None
                    deadline = time.monotonic() + WAIT
                    while report is None and shell.poll() is None and \
                            time.monotonic() < deadline:
                        subprocess.run(["xdotool", "windowactivate", "--sync", window, "key",
                                        "Return"], check=True)
                        try:
                            report = reports.get(timeout=0.5)
                        except queue.Empty:
                            pass
                    expect(report is not None and report["page"] == "first",
                           "Try again loads the page once the server answers")
                expect(shell.poll() is None, "the shell keeps running")
                subprocess.run(["wmctrl", "-c", "Fendrel"], check=True)
                expect(shell.wait(timeout=WAIT) == 0, "closed, it ends with 0")
            finally:
                if shell.poll() is None:
                    shell.kill()
                    shell.wait()
                if server is not None:
                    server.shutdown()
    for failure in failures:
        print("FAIL:", failure)
    print("all checks passed" if not failures else f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
