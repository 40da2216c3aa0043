#!/usr/bin/env python3
"""The Linux shell's start-up failures: exit code 101 and one report line on standard error,
nothing on standard output.

    startup_failures.py FENDREL FAILING_SETTINGS OVERFLOWING_SETTINGS
Run inside an X server (xvfb-run), without a session bus."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

WAIT = 90
REPORT = re.compile(r"^thread '(\w+)' failed at \S+:\d+: (.*)$")


def wait_for(what, check, limit=WAIT):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def main():
    executable, failing_settings, overflowing_settings = sys.argv[1:4]
    failures = []

    def expect_failure(name, result, *expected, code=101):
        """`expected`: (thread, text in its message) for each report line, in order."""
        lines = result.stderr.decode(errors="replace").splitlines()
        reports = [m.groups() for line in lines if (m := REPORT.match(line))]
        if result.returncode != code:
            failures.append(f"{name}: exit code {result.returncode}")
        if result.stdout:
            failures.append(f"{name}: standard output {result.stdout[:200]!r}")
        if len(reports) != len(expected) or any(
                thread != want_thread or text not in message
                for (thread, message), (want_thread, text) in zip(reports, expected)):
            failures.append(f"{name}: report lines {lines}")

    with tempfile.TemporaryDirectory() as temp:
        env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        env.update(XDG_DATA_HOME=f"{temp}/data", XDG_CACHE_HOME=f"{temp}/cache", HOME=temp,
                   XDG_CONFIG_HOME=f"{temp}/config")

        no_display = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        expect_failure("no display", subprocess.run([executable], env=no_display,
                                                    capture_output=True, timeout=WAIT),
                       ("main", "Fendrel failed to start: cannot open the display"))
        expect_failure("failing settings", subprocess.run([failing_settings], env=env,
                                                          capture_output=True, timeout=WAIT),
                       ("settings", "settings refused for the test"),
                       ("main", "the built-in settings failed during their creation"))
        overflow = subprocess.run([overflowing_settings], env=env, capture_output=True,
                                  timeout=WAIT)
        if overflow.returncode != -signal.SIGSEGV or \
                b"thread 'settings' has overflowed its stack" not in overflow.stderr:
            failures.append(f"stack overflow: {overflow.returncode} {overflow.stderr[-300:]!r}")

        # Without a session bus nothing can bring the running window forward: the second start
        # stays away from the data folder the first one writes.
        window_manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        # Closing and maximising go through the window manager: it must be up first.
        wait_for("the window manager", lambda: subprocess.run(
            ["wmctrl", "-m"], capture_output=True).returncode == 0)
        first = subprocess.Popen([executable], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        try:
            wait_for("the first window", lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^Fendrel$"],
                capture_output=True).stdout.strip())
            expect_failure("second start", subprocess.run([executable], env=env,
                                                          capture_output=True, timeout=WAIT),
                           ("main", "Fendrel is already running with the data folder"))
            if first.poll() is not None:
                failures.append("the first start ended with the second")
            subprocess.run(["wmctrl", "-c", "Fendrel"], check=True)
            if first.wait(timeout=WAIT) != 0:
                failures.append(f"first start: exit code {first.returncode}")
        finally:
            if first.poll() is None:
                first.kill()
                first.wait()
            window_manager.terminate()
            window_manager.wait()

    for failure in failures:
        print("FAIL:", failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
