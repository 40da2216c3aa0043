#!/usr/bin/env python3
"""A page whose web process ends unexpectedly in the Linux shell: the test kills the shell's web
process, and the notice that stands in for the page must bring it back with its Reload button
(focused, so a press of Enter is a click); the shell keeps running and ends with 0 when closed.

  crash.py --exe build/native/tests/smoke/fendrel_test_shell
Run on a virtual screen with a window manager (tests/linux/on_xvfb.sh)."""
import argparse
import os
import pathlib
import queue
import signal
import subprocess
import sys
import tempfile
import time

from harness import make_certificate, user_environment, wait_until, windows_named
from keys import WAIT, start_server


def descendants(pid):
    """Process ids below `pid`, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                fields = pathlib.Path(f"/proc/{entry}/stat").read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, pending = [], [pid]
    while pending:
        for child in children.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def web_processes(pid):
    names = {}
    for child in descendants(pid):
        try:
            names[child] = pathlib.Path(f"/proc/{child}/comm").read_text().strip()
        except OSError:
            pass
    return [child for child, name in names.items() if name.startswith("WebKitWebProces")]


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
        reports = queue.Queue()
        server = start_server(cert, key, reports)
        start = f"https://127.0.0.1:{server.server_address[1]}/first"
        env = user_environment(folder, HOME=str(folder), FENDREL_TEST_START_URL=start,
                               FENDREL_TEST_TRUST_CERT=str(cert))
        shell = subprocess.Popen([args.exe], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            for page in ("first", "second"):
                expect(reports.get(timeout=WAIT)["page"] == page, f"the {page} page is shown")
            window = wait_until(lambda: windows_named("Fendrel"), WAIT, "the window")[0]
            killed = web_processes(shell.pid)
            expect(bool(killed), "the shell's web process is found")
            for pid in killed:
                os.kill(pid, signal.SIGKILL)
            # Enter clicks the notice's focused button once the notice is shown; until then it
            # falls on nothing.
            deadline = time.monotonic() + WAIT
            report = None
            while report is None and time.monotonic() < deadline:
                subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "Return"],
                               check=True)
                try:
                    report = reports.get(timeout=0.5)
                except queue.Empty:
                    pass
            expect(report is not None and report["page"] == "second",
                   f"the notice's Reload button brings the page back ({report})")
            expect(shell.poll() is None, "the shell keeps running")
            subprocess.run(["wmctrl", "-c", "Fendrel"], check=True)
            expect(shell.wait(timeout=WAIT) == 0, "closed, it ends with 0")
        finally:
            if shell.poll() is None:
                shell.kill()
                shell.wait()
            server.shutdown()
    for failure in failures:
        print("FAIL:", failure)
    print("all checks passed" if not failures else f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
