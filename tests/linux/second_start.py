#!/usr/bin/env python3
"""A second start of the Linux shell, as a desktop's launcher starts it with a startup
notification id, while the first runs on a session bus of the test's own: the second ends with 0,
the first one's window comes forward (active, above the program that had the focus) with the
launcher's id passed on to it, and the launcher hears that the start is complete. Cases: the id
of an X11 launcher (DESKTOP_STARTUP_ID) and the token of a Wayland one (XDG_ACTIVATION_TOKEN,
which the shell hands on to the toolkit as its startup id). The first ends with 0 when closed.

  second_start.py --exe build/native/tests/smoke/fendrel_test_shell \\
      --helper build/native/tests/linux/desktop_helper
Run on a virtual screen with a window manager (tests/linux/on_xvfb.sh)."""
import os
import queue
import re
import subprocess
import sys
import threading
import time

from harness import (HOST, close_window, start_test_shell, stop, test_main, wait_until,
                     windows_named, xprop)
from keys import WAIT, start_server

LAUNCHER_VARIABLES = ("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN")

# A session bus of the test's own that starts no service: the desktop's (the accessibility bus)
# would outlive the test.
BUS_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def holds(condition, timeout):
    """Whether condition becomes true within timeout (polled, as wait_until)."""
    try:
        wait_until(condition, timeout, "")
        return True
    except AssertionError:
        return False


def active_window():
    found = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
    return found.stdout.strip()


def stacking_order():
    """The managed windows, bottom first, as decimal ids."""
    text = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True,
                          text=True).stdout
    return [str(int(w, 16)) for w in re.findall(r"0x[0-9a-f]+", text)]


def startup_id_of(window):
    """The startup id the toolkit set on the window's group leader, where it keeps it."""
    leader = re.search(r"0x[0-9a-f]+", xprop(window, "WM_CLIENT_LEADER"))
    text = xprop(leader.group(0), "_NET_STARTUP_ID") if leader else ""
    found = re.search(r'= "(.*)"', text)
    return found.group(1) if found else None


def x_server_time():
    """A launch time as the X server would give a click now: the virtual screen's clock is the
    monotonic clock in milliseconds."""
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000) & 0xFFFFFFFF


def lines_of(process):
    """A queue that gets each line the process prints."""
    lines = queue.Queue()

    def read():
        for line in process.stdout:
            lines.put(line.rstrip("\n"))
    threading.Thread(target=read, daemon=True).start()
    return lines


def helper(path, *arguments):
    """The desktop helper, once it has said it is ready; with the queue of its further lines."""
    process = subprocess.Popen([path, *arguments], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = lines_of(process)
    if lines.get(timeout=WAIT) != "ready":
        raise AssertionError(f"desktop_helper {' '.join(arguments)} did not start")
    return process, lines


def heard(lines, expected, timeout):
    """Whether the line comes from the queue within timeout."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if lines.get(timeout=max(0.0, deadline - time.monotonic())) == expected:
                return True
        except queue.Empty:
            break
    return False


def run_checks(args, checks, folder, cert, key):
    # Only the launcher of each case names a start.
    for variable in LAUNCHER_VARIABLES:
        os.environ.pop(variable, None)
    started = []
    reports = queue.Queue()
    server = start_server(cert, key, reports)
    shell = None
    try:
        config = folder / "bus.conf"
        config.write_text(BUS_CONFIG.format(folder=folder))
        bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork",
                                "--print-address=1"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        started.append(bus)
        session = {"DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().strip()}
        address = f"https://{HOST}:{server.server_address[1]}/first"
        home = folder / "home"
        shell = start_test_shell(args.exe, home, address, cert, **session)
        report = reports.get(timeout=WAIT)
        checks.check(report["page"] == "first", "the first start shows its page")
        window = wait_until(lambda: windows_named("Fendrel"), WAIT, "the window")[0]
        watch, notices = helper(args.helper, "startup-watch")
        other, _ = helper(args.helper, "window", "another program")
        started += [watch, other]
        other_window = wait_until(lambda: windows_named("another program"), WAIT,
                                  "the other program's window")[0]
        for number, variable in enumerate(LAUNCHER_VARIABLES, start=1):
            print(f"a second start with {variable}", flush=True)
            subprocess.run(["xdotool", "windowactivate", "--sync", other_window], check=True)
            wait_until(lambda: active_window() == other_window, WAIT,
                       "the other program's window to be active")
            startup_id = f"fendrel-test-{number}_TIME{x_server_time()}"
            second = start_test_shell(args.exe, home, address, cert, **session,
                                      **{variable: startup_id})
            try:
                code = second.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                code = None
            finally:
                stop(second)
            checks.expect(code, 0, "the second start ends with 0")
            checks.check(holds(lambda: active_window() == window, WAIT),
                         "the first one's window becomes the active one")
            order = stacking_order()
            raised = (window in order and other_window in order and
                      order.index(window) > order.index(other_window))
            checks.check(raised, "it is raised above the window that had the focus" + (
                "" if raised else f" (bottom first: {order}; it is {window})"))
            checks.expect(startup_id_of(window), startup_id,
                          "the launcher's id is passed on to the window")
            checks.check(heard(notices, f'remove: ID="{startup_id}"', WAIT),
                         "the launcher hears that the start is complete")
        checks.check(shell.poll() is None, "the first keeps running")
        close_window(shell, checks, timeout=WAIT)
    finally:
        stop(shell)
        for process in reversed(started):
            stop(process)
        server.shutdown()


if __name__ == "__main__":
    sys.exit(test_main(run_checks, "--helper"))
