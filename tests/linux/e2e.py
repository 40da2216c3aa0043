#!/usr/bin/env python3
"""End-to-end run of the real shell against a local stand-in of the hosted application.

The program under test loads /login from a local HTTPS server; the page asks the shell for every
granted command and a sample of others over both carriers and reports what it got. The harness
checks the answers, that a wrong invoke key gets none and that the key never shows in the
server's log or the program's output; that a cookie and a stored item survive a close through the
window manager and a restart; that new-window attempts open nothing; and, on X11 or a Wayland
desktop (sway), the window as another client or the compositor sees it, at the scale given. It
then prints the round trips, start-up, idle wake-ups and memory figures, next to the same page's
figures in the raw-engine program when one is given.

  e2e.py --exe build/native/tests/smoke/fendrel_test_shell [--raw-engine build/.../raw_engine]
  e2e.py --exe build/native/tests/smoke/fendrel_test_shell --windowing wayland --scale 2 --one-start
  e2e.py --exe fendrel.exe --start-url built-in --port 8443 --windowing win32 \
         --trust-command "certutil -addstore -f Root {cert}"
"""
import argparse
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import page_calls  # noqa: E402
from harness import Checks, user_environment, wait_until  # noqa: E402
from test_server import POPUP_PATHS, TestServer  # noqa: E402

REPORT_TIMEOUT = 120
EXIT_TIMEOUT = 30
RESTORED_SIZE = (1280, 800)
MINIMUM_SIZE = (1024, 640)
ICON_SIZES = {16, 24, 32, 48, 64, 256}
TITLE = "Fendrel"


class Program:
    """One start of the program under test, its output kept in files."""

    def __init__(self, command, env, directory, name):
        self.out_path = directory / f"{name}.stdout"
        self.err_path = directory / f"{name}.stderr"
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(command, env=env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL)
        self.pid = self.process.pid

    def output(self):
        return (self.out_path.read_text(errors="replace") +
                self.err_path.read_text(errors="replace"))

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


# Figures from /proc (Linux only).

def thread_switches(pid):
    """{(tid, name): context switches so far} for every thread of the process."""
    counts = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            name = pathlib.Path(f"/proc/{pid}/task/{tid}/comm").read_text().strip()
            status = pathlib.Path(f"/proc/{pid}/task/{tid}/status").read_text()
        except OSError:
            continue  # the thread ended meanwhile
        total = sum(int(line.split()[1]) for line in status.splitlines()
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        counts[(int(tid), name)] = total
    return counts


def idle_wakeups(pid, seconds):
    """Wake-ups per minute of each thread over an idle window of the given length."""
    before = thread_switches(pid)
    time.sleep(seconds)  # the measuring window itself, not a wait for a state
    after = thread_switches(pid)
    scale = 60.0 / seconds
    return {thread: (after[thread] - before.get(thread, 0)) * scale for thread in after}


def peak_memory_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return None


# The checks.

def check_loaded(checks, loaded, server):
    checks.expect(loaded["href"], server.login_url, "the window shows the sign-in page")
    checks.check(loaded["ipcFrozen"] and loaded["ipcMembers"] == ["postMessage"],
                 "window.ipc is frozen, with only postMessage, before the page's scripts run")
    checks.check(loaded["isSorel"] and loaded["labels"] == ["main", "main"],
                 "the bridge is there, in window and web view \"main\"")
    first = loaded["first"]
    checks.expect((first["how"], first["value"]),
                  ("rejected", page_calls.refusal("plugin:app|version")),
                  "the page's first request is refused with the exact text")


def check_calls(checks, results):
    expected = {(cmd, json.dumps(headers, sort_keys=True)): text
                for cmd, headers, text in page_calls.calls()}
    checks.expect(len(results), len(expected), "the page made every call")
    faults = []
    for result in results:
        text = expected.get((result["cmd"], json.dumps(result["headers"], sort_keys=True)))
        scheme, message, invoke = result["scheme"], result["message"], result["invoke"]
        body = None
        try:
            body = json.loads(scheme.get("body", ""))
        except ValueError:
            pass
        got_scheme = (scheme.get("status"), scheme.get("sorelResponse"),
                      (scheme.get("contentType") or "").split(";")[0], body)
        if got_scheme != (200, "error", "application/json", text):
            faults.append(f"{result['cmd']} over the scheme: {scheme}")
        if message != {"callback": "error", "value": text}:
            faults.append(f"{result['cmd']} over the message channel: {message}")
        if invoke != {"rejected": text}:
            faults.append(f"{result['cmd']} through invoke: {invoke}")
    for fault in faults[:20]:
        print(f"       {fault}")
    checks.check(not faults, f"every call is answered with its exact refusal text "
                             f"({len(faults)} wrong answers)")


def check_wrong_key(checks, report):
    state = report["state"]
    checks.check(state["scheme"].startswith("no answer"),
                 f"a scheme request with a wrong key gets no answer ({state['scheme']})")
    checks.expect(state["message"], "no answer",
                  "a message with a wrong key gets no answer")
    refusal = page_calls.refusal("plugin:window|title")
    followed = report["followUps"]
    checks.check(json.loads(followed["scheme"].get("body", "null")) == refusal and
                 followed["message"] == {"callback": "error", "value": refusal},
                 "requests with the right key sent after them are answered")


def device(size, scale):
    return tuple(round(length * scale) for length in size)


def check_window_x11(checks, program, server, timeout, scale=1):
    """The window as another X client sees it; sizes are the X server's pixels, the logical ones
    times the scale factor."""
    import x11_window as x11
    restored_size, minimum_size = device(RESTORED_SIZE, scale), device(MINIMUM_SIZE, scale)
    windows = x11.wait_until(lambda: x11.managed_windows(program.pid), timeout,
                             "the program's window")
    checks.expect(len(windows), 1, "the program shows one top-level window")
    window = x11.Window(windows[0])
    checks.expect(window.title(), TITLE, "the caption")
    sizes = {w for w, h in window.icon_sizes() if w == h}
    checks.check(ICON_SIZES <= sizes,
                 f"the icon comes in every size of the product icon (has {sorted(sizes)})")
    checks.check(_settles(lambda: window.maximized(), timeout), "the window starts maximised")
    checks.expect(window.min_size_hint(), minimum_size, "the minimum size hint")

    # A user's click on a link that asks for a new window; its handler tries window.open too.
    mark = server.mark()
    window.click(100, 100)
    clicked = server.wait_report("clicked", after=mark, timeout=timeout, process=program.process)
    print(f"       window.open returned {'a window' if clicked['openReturned'] else 'null'}")

    window.restore()
    restored = _settles(lambda: not window.maximized() and
                        window.geometry()[2:] == restored_size, timeout)
    x, y, width, height = window.geometry()
    checks.check(restored, f"restoring gives a {restored_size[0]}x{restored_size[1]} client area "
                           f"(got {width}x{height})")
    area_x, area_y, area_width, area_height = x11.root_work_area()
    left, right, top, bottom = window.frame_extents()
    # The framed window less its bottom border is centred; positions are whole logical pixels,
    # so each half of the difference may be off by one of them.
    dx = (x - left + (left + width + right) / 2) - (area_x + area_width / 2)
    dy = (y - top + (top + height) / 2) - (area_y + area_height / 2)
    checks.check(abs(dx) <= scale + 0.5 and abs(dy) <= scale + 0.5,
                 f"the restored window is centred on the work area (off by {dx:+.1f}, {dy:+.1f}; "
                 f"frame {left}, {right}, {top}, {bottom})")

    window.request_size(300, 200)
    shrunk = _settles(lambda: window.geometry()[2:] == minimum_size, timeout)
    checks.check(shrunk, f"a smaller size stops at the minimum {minimum_size[0]}x"
                         f"{minimum_size[1]} (got {'x'.join(map(str, window.geometry()[2:]))})")
    checks.expect(len(x11.managed_windows(program.pid)), 1,
                  "no other window was opened meanwhile")
    return window


def asked_maximised_before_showing(output):
    """Whether the protocol log (WAYLAND_DEBUG) has the window ask for the maximised state before
    its first buffer, so that it never shows at another size first."""
    asked = re.search(r"-> xdg_toplevel@\d+\.set_maximized\(\)", output)
    shown = re.search(r"-> wl_surface@\d+\.attach\(", output)
    return asked is not None and (shown is None or asked.start() < shown.start())


def last_request(output, pattern):
    """The arguments of the program's last protocol request of this form, as numbers."""
    found = re.findall(rf"-> {pattern}\(([-\d, ]*)\)", output)
    return tuple(int(v) for v in found[-1].split(",")) if found else None


def committed_size(program):
    """The logical size the window last gave its contents (xdg_surface.set_window_geometry): the
    client's own answer to the compositor's sizes, where a minimum size is kept."""
    geometry = last_request(program.output(), r"xdg_surface@\d+\.set_window_geometry")
    return geometry[2:] if geometry else None


def check_window_wayland(checks, program, timeout, scale=1):
    """The window as the compositor sees it, in logical pixels at any scale. Sway tiles windows
    and ignores a request to maximise: alone on its workspace a resizable window covers it (and,
    as GTK 3 speaks the first xdg-shell, which has no tiled states, is told it is maximised);
    taken out of the tiling it takes the size it asked for."""
    import wayland_window as wl
    ids = wl.wait_until(lambda: wl.program_windows(program.pid), timeout, "the program's window")
    checks.expect(len(ids), 1, "the program shows one top-level window")
    window = wl.Window(ids[0])
    environment = pathlib.Path(f"/proc/{program.pid}/environ").read_bytes().split(b"\0")
    checks.check(not any(v.startswith(b"DISPLAY=") for v in environment) and
                 window.shell() == "xdg_shell",
                 f"it is a native Wayland window, with no X display to fall back to "
                 f"({window.shell()})")
    name, output_scale, _ = wl.output()
    checks.expect(output_scale, scale, f"the compositor's output {name} is at the scale given")
    checks.expect(window.title(), TITLE, "the caption")
    checks.check(asked_maximised_before_showing(program.output()),
                 "the window asks to be maximised before it first shows")
    checks.check(_settles(window.fills_workspace, timeout), "it covers the whole workspace")
    # A surface that never sets its buffers' scale has them at 1.
    buffer_scale = last_request(program.output(), r"wl_surface@\d+\.set_buffer_scale") or (1,)
    checks.expect(buffer_scale, (scale,), "it draws at the output's scale (its buffers' scale)")

    # Sizes as both sides see them: sway's layout, and what the window then commits.
    window.float()
    restored = _settles(lambda: window.floating() and window.size() == RESTORED_SIZE and
                        committed_size(program) == RESTORED_SIZE, timeout)
    checks.check(restored, f"out of the tiling it has a {RESTORED_SIZE[0]}x{RESTORED_SIZE[1]} "
                           f"client area (sway {window.size()}, window {committed_size(program)})")
    # Sway passes any size on; the window keeps its minimum in what it commits.
    window.request_size(300, 200)
    shrunk = _settles(lambda: committed_size(program) == MINIMUM_SIZE, timeout)
    checks.check(shrunk, f"a smaller size stops at the minimum {MINIMUM_SIZE[0]}x"
                         f"{MINIMUM_SIZE[1]} (got {committed_size(program)})")
    checks.expect(len(wl.program_windows(program.pid)), 1, "no other window was opened meanwhile")
    return window


def _settles(condition, timeout):
    try:
        return bool(wait_until(condition, timeout, "the window's state"))
    except AssertionError:
        return False


def check_second_start(args, checks, server, data_home, directory, running):
    """A second start with the same data folder while one runs: it either hands over and ends
    without loading anything, or runs alongside; the data folder's survival shows at the next
    start."""
    from x11_window import wait_until
    logins = len(server.requests("/login"))
    mark = server.mark()
    second = start(args, server, data_home, directory, "second-copy")
    try:
        wait_until(lambda: second.process.poll() is not None or
                   len(server.requests("/login")) > logins, args.timeout,
                   "the second copy to end or load the sign-in page")
        if second.process.poll() is not None:
            checks.expect(len(server.requests("/login")), logins,
                          f"a second start ends without loading anything "
                          f"(exit code {second.process.returncode})")
        else:
            server.wait_report("done", after=mark, timeout=args.timeout, process=second.process)
            find_and_close(args, second)
            checks.expect(second.wait_exit(), 0, "a second start runs alongside and exits 0")
    finally:
        second.kill()
    checks.check(running.process.poll() is None, "the running copy keeps running")
    return second


def close_win32(timeout):
    """Posts WM_CLOSE to the main window, as its close button does."""
    import ctypes
    user32 = ctypes.windll.user32
    deadline = time.monotonic() + timeout
    while not (hwnd := user32.FindWindowW(None, TITLE)):
        if time.monotonic() > deadline:
            raise AssertionError(f"no window titled {TITLE!r} within {timeout} s")
        time.sleep(0.1)
    user32.PostMessageW(hwnd, 0x0010, 0, 0)


def find_and_close(args, program, window=None):
    if args.windowing == "x11":
        import x11_window as x11
        if window is None:
            ids = x11.wait_until(lambda: x11.managed_windows(program.pid), args.timeout,
                                 "the program's window")
            window = x11.Window(ids[0])
        window.close()
    elif args.windowing == "wayland":
        import wayland_window as wl
        if window is None:
            ids = wl.wait_until(lambda: wl.program_windows(program.pid), args.timeout,
                                "the program's window")
            window = wl.Window(ids[0])
        window.close()
    elif args.windowing == "win32":
        close_win32(args.timeout)
    else:
        program.process.terminate()


# The runs.

def start(args, server, data_home, directory, name, *, raw=False):
    env = user_environment(data_home)
    if raw:
        command = [args.raw_engine, server.login_url, str(server.cert)]
    else:
        command = shlex.split(args.launcher) + [args.exe]
        if args.start_url == "env":
            env.update(FENDREL_TEST_START_URL=server.login_url,
                       FENDREL_TEST_TRUST_CERT=str(server.cert))
        if args.windowing == "wayland":
            # The client's side of the protocol, for what the window asked the compositor.
            env["WAYLAND_DEBUG"] = "client"
    return Program(command, env, directory, name)


def page_run(args, checks, server, program, *, first_run):
    """Waits for the page's reports of one start and checks them; returns the figures."""
    wait = lambda kind: server.wait_report(kind, after=mark, timeout=args.timeout,
                                           process=program.process)
    mark = server.mark_at_start
    loaded = wait("loaded")
    figures = {}
    if args.proc:
        figures["peak_kib"] = peak_memory_kib(program.pid)
    check_loaded(checks, loaded, server)
    sign_in = wait("sign-in")
    cookie = f"fendrel_e2e={server.token}"
    login_requests = server.requests("/login")
    sent_cookie = login_requests[-1][2].get("Cookie") or ""
    if first_run:
        checks.check(sign_in["stored"] is None and cookie not in sign_in["cookie"] and
                     cookie not in sent_cookie, "a fresh data folder holds no sign-in")
    else:
        checks.check(cookie in sent_cookie.split("; "),
                     f"the cookie kept by the last run comes with the request for /login "
                     f"(Cookie: {sent_cookie!r})")
        checks.expect(sign_in["stored"], server.token, "the stored item kept by the last run")
    key = "".join(map(chr, wait("key")["codes"]))
    checks.check(len(key) == 20, "the page learnt a 20-character invoke key")
    checks_calls = wait("calls")
    check_calls(checks, checks_calls["results"])
    check_wrong_key(checks, wait("wrong-key"))
    figures["benchmark"] = wait("benchmark")
    done = wait("done")
    if args.scale is not None:
        checks.expect(done.get("devicePixelRatio"), args.scale,
                      "the page renders at the scale factor (window.devicePixelRatio)")
    return key, figures


def run_shell(args, checks, server, data_home, directory):
    figures = {}
    keys = []
    programs = []
    runs = (("first start", True), ("second start", False))
    for run, first_run in runs[:1] if args.one_start else runs:
        print(f"\n{run}", flush=True)
        server.mark_at_start = server.mark()
        program = start(args, server, data_home, directory, run.replace(" ", "-"))
        programs.append(program)
        try:
            key, run_figures = page_run(args, checks, server, program, first_run=first_run)
            keys.append(key)
            window = None
            if first_run and args.windowing == "x11":
                window = check_window_x11(checks, program, server, args.timeout,
                                          args.scale or 1)
            if first_run and args.windowing == "wayland":
                window = check_window_wayland(checks, program, args.timeout, args.scale or 1)
            # Windows lets a second copy run alongside by design; the check is for Linux.
            if first_run and args.windowing == "x11" and not args.one_start:
                programs.append(check_second_start(args, checks, server, data_home, directory,
                                                   program))
            if not first_run:
                figures = dict(run_figures, pid=program.pid)
                if args.proc:
                    figures["idle"] = idle_wakeups(program.pid, args.idle_seconds)
            find_and_close(args, program, window)
            checks.expect(program.wait_exit(), 0, "closed as a user closes it, it exits 0")
        finally:
            program.kill()
    checks.check(len(set(keys)) == len(keys), "each start draws its own invoke key")
    log = server.log_text()
    output = "".join(p.output() for p in programs)
    checks.check(not any(k in log for k in keys), "the invoke key is not in the server's log")
    checks.check(not any(k in output for k in keys), "the invoke key is not in the program's output")
    popups = [r for path in POPUP_PATHS for r in server.requests(path)]
    checks.check(not popups, "no new window loaded anything")
    return figures


def run_raw_engine(args, server, data_home, directory):
    print("\nraw engine", flush=True)
    mark = server.mark()
    program = start(args, server, data_home / "raw", directory, "raw-engine", raw=True)
    try:
        wait = lambda kind: server.wait_report(kind, after=mark, timeout=args.timeout,
                                               process=program.process)
        wait("loaded")
        figures = {"peak_kib": peak_memory_kib(program.pid), "pid": program.pid}
        figures["benchmark"] = wait("benchmark")
        wait("done")
        figures["idle"] = idle_wakeups(program.pid, args.idle_seconds)
        find_and_close(args, program)
        program.wait_exit()
        return figures
    finally:
        program.kill()


def print_figures(shell, raw, args):
    print("\nfigures (one run; shared machine, so they vary from run to run)")
    rows = []
    for carrier, name in (("scheme", "request scheme"), ("message", "message channel")):
        rows.append((f"IPC round trip, {name}, best block (us)",
                     lambda f, c=carrier: f["benchmark"][c]["microseconds"]))
        rows.append((f"IPC round trip, {name}, all blocks (us)",
                     lambda f, c=carrier: f["benchmark"][c]["meanMicroseconds"]))
    # Start-up is compared fairly (several starts each, same data state) by
    # benchmarks/linux_startup.py.
    if args.proc:
        rows.append(("UI process peak memory after sign-in page (MiB)",
                     lambda f: f["peak_kib"] / 1024))
        rows.append(("idle wake-ups per minute, main thread (GTK loop)",
                     lambda f: sum(v for (tid, _), v in f["idle"].items() if tid == f["pid"])))
        rows.append(("idle wake-ups per minute, all threads of the UI process",
                     lambda f: sum(f["idle"].values())))
    print(f"  {'':58} {'shell':>10} {'raw engine':>11} {'ratio':>6}")
    for name, get in rows:
        a = get(shell) if shell else None
        b = get(raw) if raw else None
        ratio = f"{a / b:6.2f}" if a is not None and b else ""
        print(f"  {name:58} {_fmt(a):>10} {_fmt(b):>11} {ratio:>6}")
    for label, figures in (("shell", shell), ("raw engine", raw)):
        if figures and "idle" in figures:
            busy = sorted(figures["idle"].items(), key=lambda item: -item[1])
            listed = ", ".join(f"{name}[{tid}] {v:.0f}" for (tid, name), v in busy if v > 0)
            print(f"  idle wake-ups per minute by thread, {label}: {listed or 'none'}")
    if args.proc:
        print(f"  (idle window {args.idle_seconds} s, scaled to a minute; round trips in "
              f"{args.blocks} blocks of {args.rounds} after {args.warm_up} warm-up ones)")


def _fmt(value):
    return "" if value is None else f"{value:.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", required=True, help="the program under test")
    parser.add_argument("--launcher", default="", help="command that starts it, e.g. 'wine'")
    parser.add_argument("--start-url", choices=("env", "built-in"), default="env",
                        help="env: the test-hooks build's FENDREL_TEST_START_URL and "
                             "FENDREL_TEST_TRUST_CERT; built-in: the program was built with "
                             "https://127.0.0.1:PORT/login and trusts the certificate through "
                             "--trust-command")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--trust-command", default="",
                        help="run before the first start, {cert} replaced by the certificate")
    parser.add_argument("--windowing", choices=("x11", "wayland", "win32", "none"),
                        default="x11" if os.environ.get("DISPLAY") else
                        "wayland" if os.environ.get("WAYLAND_DISPLAY") else "none")
    parser.add_argument("--scale", type=float,
                        help="the desktop's scale factor: the page's devicePixelRatio, and the "
                             "X window's sizes in the X server's pixels")
    parser.add_argument("--one-start", action="store_true",
                        help="one start only, with the page's and the window's checks and the "
                             "close: no restart, second copy or figures")
    parser.add_argument("--raw-engine", help="the raw-engine program, for its figures")
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--rounds", type=int, default=200, help="round trips per block")
    parser.add_argument("--blocks", type=int, default=5)
    parser.add_argument("--warm-up", type=int, default=20)
    parser.add_argument("--timeout", type=float, default=REPORT_TIMEOUT)
    parser.add_argument("--work-dir", help="where certificates, logs and data folders go")
    args = parser.parse_args()
    # Thread and memory figures come from /proc, and only for a program started directly.
    args.proc = sys.platform.startswith("linux") and not args.launcher

    directory = pathlib.Path(args.work_dir or tempfile.mkdtemp(prefix="fendrel-e2e-"))
    directory.mkdir(parents=True, exist_ok=True)
    data_home = directory / "home"
    config = {"calls": [{"cmd": c, "headers": h} for c, h, _ in page_calls.calls()],
              "rounds": args.rounds, "blocks": args.blocks, "warmUp": args.warm_up}
    checks = Checks()
    with TestServer(directory, port=args.port, page_config=config) as server:
        print(f"test server at {server.login_url}; logs in {directory}", flush=True)
        if args.trust_command:
            subprocess.run(args.trust_command.replace("{cert}", str(server.cert)), shell=True,
                           check=True)
        shell = raw = None
        try:
            shell = run_shell(args, checks, server, data_home, directory)
        except AssertionError as error:
            checks.check(False, str(error))
        if args.raw_engine:
            try:
                raw = run_raw_engine(args, server, data_home, directory)
            except AssertionError as error:
                checks.check(False, f"raw engine: {error}")
        if (shell and "benchmark" in shell) or raw:
            print_figures(shell if shell and "benchmark" in shell else None, raw, args)
    return checks.summary(directory)


if __name__ == "__main__":
    sys.exit(main())
