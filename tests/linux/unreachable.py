#!/usr/bin/env python3
"""A hosted page that cannot be loaded, in the Linux shell: the page shown in its place says what
went wrong and its "Try again" button (focused, so Enter presses it) loads the page once the
server answers. Cases: a server that refuses connections (it starts answering later) and a name
that does not resolve; the shell keeps running and ends with 0 when closed.

Then the network goes away and comes back for the shell: the test moves itself into a network
namespace of its own where only loopback is up (no default route: the system's network monitor
says offline), the shell shows the offline page, the test adds a default route (over a pair of
virtual links inside the namespace, so nothing leaves it) and the shell loads the page by itself,
no key pressed. That needs root; without it the case is skipped, and says so.

  unreachable.py --exe build/native/tests/smoke/fendrel_test_shell
Run on a virtual screen with a window manager (tests/linux/on_xvfb.sh) or on the headless
Wayland desktop (tests/linux/on_wayland.sh)."""
import ctypes
import json
import os
import queue
import socket
import subprocess
import sys

from harness import (close_window, press_until_report, start_test_shell, stop, test_main,
                     wait_until, windows_named)
from keys import WAIT, start_server


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


CLONE_NEWNET = 0x40000000


def enter_network_namespace():
    """Moves this process into a network namespace of its own, loopback up and nothing else; the
    programs it starts from here on are in it too. It goes with the last of them."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "unshare(CLONE_NEWNET) failed")
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


def network_comes_back():
    """A default route, over a pair of virtual links both ends of which are in the namespace."""
    for command in (["ip", "link", "add", "fendrel0", "type", "veth", "peer", "name", "fendrel1"],
                    ["ip", "link", "set", "fendrel0", "up"],
                    ["ip", "link", "set", "fendrel1", "up"],
                    ["ip", "route", "add", "default", "dev", "fendrel0"]):
        subprocess.run(command, check=True)


def logged(log, key):
    """The values of `key` in the test log's lines so far."""
    if not log.exists():
        return []
    lines = (json.loads(line) for line in log.read_text().splitlines() if line.strip())
    return [line[key] for line in lines if key in line]


def network_returns(args, checks, folder, cert, key):
    print("the network comes back", flush=True)
    if os.geteuid() != 0:
        print("  SKIPPED: a network namespace of the test's own needs root", flush=True)
        return
    enter_network_namespace()
    port = free_port()
    reports = queue.Queue()
    log = folder / "reconnect.log"
    shell = start_test_shell(args.exe, folder / "reconnect", f"https://127.0.0.1:{port}/first",
                             cert, FENDREL_TEST_LOG=str(log))
    server = None
    try:
        wait_until(lambda: windows_named("Fendrel"), WAIT, "the window")
        shown = wait_until(lambda: logged(log, "load_failure"), WAIT, "the page standing in")
        checks.expect(shown, ["You are offline"], "offline, the page says so")
        # The server answers from now on; only the network's return makes the shell ask it.
        server = start_server(cert, key, reports, port=port)
        network_comes_back()
        try:
            report = reports.get(timeout=WAIT)
        except queue.Empty:
            report = None
        checks.check(report is not None and report["page"] == "first",
                     "the network back, the page loads by itself")
        checks.check(shell.poll() is None, "the shell keeps running")
        close_window(shell, checks, timeout=WAIT)
    finally:
        stop(shell)
        if server is not None:
            server.shutdown()


def run_checks(args, checks, folder, cert, key):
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
    # Last: the test stays in its namespace from there on.
    network_returns(args, checks, folder, cert, key)


if __name__ == "__main__":
    sys.exit(test_main(run_checks))
