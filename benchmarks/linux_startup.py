#!/usr/bin/env python3
"""Start-up of the Linux shell beside the raw engine program, measured the same way for both:
the two start in turn, several times each, from the same data state (each start with a fresh
data folder, then each with a folder a previous start of the same program filled), on the same
page; for each start the time from the process's start to its window's mapping, to the page's
load being committed and to the first answer to a page->native request. Prints medians and
spreads; passes or fails nothing. Run on a virtual screen with a window manager
(tests/linux/on_xvfb.sh).

  linux_startup.py --exe SHELL --raw-engine RAW [--starts N]
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "linux"))
from harness import user_environment  # noqa: E402
from test_server import TestServer  # noqa: E402

POINTS = (("window", "window mapped"), ("committed", "load committed"),
          ("answered", "first answer"))
TIMEOUT = 60


class ClientListWatch:
    """When windows appear: one `xprop -spy` of the root window's client list, which the window
    manager updates as it maps a window, so no polling delays the figure."""

    def __init__(self):
        # Line-buffered: xprop writes through stdio, which would hold changes back in a pipe.
        self._process = subprocess.Popen(["stdbuf", "-oL", "xprop", "-root", "-spy",
                                          "_NET_CLIENT_LIST"],
                                         stdout=subprocess.PIPE, text=True)
        self._changes = []
        self._changed = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self._process.stdout:
            ids = set(part.strip() for part in line.split("#", 1)[-1].split(",") if part.strip())
            with self._changed:
                self._changes.append((time.time() * 1000, ids))
                self._changed.notify_all()

    def _wait(self, found, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                result = found(self._changes)
                if result is not None:
                    return result
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise AssertionError(f"timed out waiting until {what}")
                self._changed.wait(remaining)

    def wait_until_none(self):
        """Waits until the window manager lists no window: the last program's is gone (window
        ids are reused, so a new one may carry the old one's)."""
        self._wait(lambda changes: True if changes and not changes[-1][1] else None,
                   "no window is listed")

    def first_window_after(self, after_ms):
        """The time at which a window was first listed after `after_ms`."""
        return self._wait(lambda changes: next(
            (at for at, ids in changes if at >= after_ms and ids), None), "a window is mapped")

    def close(self):
        self._process.kill()
        self._process.wait()


def one_start(command, env, server, windows):
    """The figures of one start, in milliseconds from the process's start."""
    mark = server.mark()
    windows.wait_until_none()
    started = time.time() * 1000
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        loaded = server.wait_report("loaded", after=mark, timeout=TIMEOUT, process=process)
        mapped = windows.first_window_after(started)
        # The page keeps its sign-in before it is closed, so that the next start finds it.
        server.wait_report("sign-in", after=mark, timeout=TIMEOUT, process=process)
        return {"window": mapped - started, "committed": loaded["committedAt"] - started,
                "answered": loaded["first"]["answered"] - started}
    finally:
        process.terminate()
        try:
            process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run(args, server, windows, directory):
    programs = {"shell": [args.exe],
                "raw engine": [args.raw_engine, server.login_url, str(server.cert)]}
    shell_env = {"FENDREL_TEST_START_URL": server.login_url,
                 "FENDREL_TEST_TRUST_CERT": str(server.cert)}
    figures = {}
    for state in ("fresh", "warm"):
        homes = {}
        if state == "warm":
            # One start each fills the folder the measured starts then reuse.
            for name, command in programs.items():
                homes[name] = directory / f"warm-{name.replace(' ', '-')}"
                one_start(command, user_environment(homes[name], **shell_env), server, windows)
        for n in range(args.starts):
            # Alternate which program goes first, so neither always follows the other.
            order = list(programs) if n % 2 == 0 else list(reversed(programs))
            for name in order:
                home = homes.get(name) or directory / f"fresh-{name.replace(' ', '-')}-{n}"
                sample = one_start(programs[name], user_environment(home, **shell_env), server,
                                   windows)
                figures.setdefault((state, name), []).append(sample)
    return figures


def print_table(figures, starts):
    print(f"\nstart-up, ms from the process's start: median (min-max) of {starts} starts each; "
          "shell and raw engine started in turn")
    print(f"  {'':24} {'shell':>20} {'raw engine':>20} {'ratio':>6}")
    for state in ("fresh", "warm"):
        for point, label in POINTS:
            cells, medians = [], []
            for name in ("shell", "raw engine"):
                values = [sample[point] for sample in figures[(state, name)]]
                medians.append(statistics.median(values))
                cells.append(f"{medians[-1]:.0f} ({min(values):.0f}-{max(values):.0f})")
            print(f"  {state + ', ' + label:24} {cells[0]:>20} {cells[1]:>20} "
                  f"{medians[0] / medians[1]:6.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True, help="the shell built with its test hooks")
    parser.add_argument("--raw-engine", required=True)
    parser.add_argument("--starts", type=int, default=5)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("linux_startup.py needs an X screen with a window manager")
    directory = pathlib.Path(tempfile.mkdtemp(prefix="fendrel-startup-"))
    # The page stops measuring after its first answer and sign-in: nothing else is needed.
    config = {"calls": [], "rounds": 1, "blocks": 1, "warmUp": 0}
    windows = ClientListWatch()
    try:
        with TestServer(directory, page_config=config) as server:
            figures = run(args, server, windows, directory)
    finally:
        windows.close()
    print_table(figures, args.starts)


if __name__ == "__main__":
    main()
