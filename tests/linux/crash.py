#!/usr/bin/env python3
"""A page whose web process ends unexpectedly in the Linux shell: the test kills the shell's web
process, and the notice that stands in for the page must bring it back with its Reload button
(focused, so a press of Enter is a click); the shell keeps running and ends with 0 when closed.

  crash.py --exe build/native/tests/smoke/fendrel_test_shell
Run on a virtual screen with a window manager (tests/linux/on_xvfb.sh) or on the headless
Wayland desktop (tests/linux/on_wayland.sh)."""
import os
import pathlib
import queue
import signal
import sys

from harness import (close_window, press_until_report, start_test_shell, stop, test_main,
                     wait_until, windows_named)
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


def run_checks(args, checks, folder, cert, key):
    reports = queue.Queue()
    server = start_server(cert, key, reports)
    start = f"https://127.0.0.1:{server.server_address[1]}/first"
    shell = start_test_shell(args.exe, folder, start, cert)
    try:
        for page in ("first", "second"):
            checks.check(reports.get(timeout=WAIT)["page"] == page,
                         f"the {page} page is shown")
        window = wait_until(lambda: windows_named("Fendrel"), WAIT, "the window")[0]
        killed = web_processes(shell.pid)
        checks.check(bool(killed), "the shell's web process is found")
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        report = press_until_report(window, "Return", reports, WAIT)
        checks.check(report is not None and report["page"] == "second",
                     f"the notice's Reload button brings the page back ({report})")
        checks.check(shell.poll() is None, "the shell keeps running")
        close_window(shell, checks, timeout=WAIT)
    finally:
        stop(shell)
        server.shutdown()


if __name__ == "__main__":
    sys.exit(test_main(run_checks))
