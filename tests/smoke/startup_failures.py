#!/usr/bin/env python3
"""The Linux shell's start-up failures: exit code 101 and one report line on standard error,
nothing on standard output.

    startup_failures.py FENDREL FAILING_SETTINGS OVERFLOWING_SETTINGS
Run by tests/linux/on_xvfb.sh (an X server with a window manager), without a session bus."""

import os
import pathlib
import re
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "linux"))
from harness import user_environment, wait_until, windows_named  # noqa: E402

WAIT = 90
REPORT = re.compile(r"^thread '(\w+)' failed at \S+:\d+: (.*)$")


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
        no_bus = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        env = user_environment(temp, no_bus, HOME=temp)

        no_display = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # The report names the desktop it could not reach.
        for name, extra, text in (
                ("no display", {}, "cannot open the display"),
                ("no Wayland desktop", {"WAYLAND_DISPLAY": "fendrel-none"},
                 "cannot open the display WAYLAND_DISPLAY=fendrel-none")):
            expect_failure(name, subprocess.run([executable], env=dict(no_display, **extra),
                                                capture_output=True, timeout=WAIT),
                           ("main", f"Fendrel failed to start: {text}"))
        failing = subprocess.run([failing_settings], env=env, capture_output=True, timeout=WAIT)
        # The settings thread reports; the main thread adds one plain line, no second report.
        expect_failure("failing settings", failing, ("settings", "settings refused for the test"))
        if failing.stderr.decode(errors="replace").splitlines()[-1:] != [
                "the built-in settings failed during their creation"]:
            failures.append(f"failing settings: last line {failing.stderr[-200:]!r}")
        overflow = subprocess.run([overflowing_settings], env=env, capture_output=True,
                                  timeout=WAIT)
        if overflow.returncode != -signal.SIGSEGV or \
                b"thread 'settings' has overflowed its stack" not in overflow.stderr:
            failures.append(f"stack overflow: {overflow.returncode} {overflow.stderr[-300:]!r}")

        # Without a session bus nothing can bring the running window forward: the second start
        # stays away from the data folder the first one writes.
        first = subprocess.Popen([executable], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        try:
            wait_until(lambda: windows_named("Fendrel"), WAIT, "the first window")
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

    for failure in failures:
        print("FAIL:", failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
