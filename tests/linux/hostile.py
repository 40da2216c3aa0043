#!/usr/bin/env python3
"""Hostile pages against the real Linux shell, in the real engine, on a virtual X screen.

A hosted page sends its own frame to the shell's addresses (directly and through a redirect of
its server) while it keeps asking for granted commands, frames a page of another origin that asks
too, and posts a body and a message over the size limit; every answer must be a refusal and the
page must stay where it is. The harness then drops a file on the window and makes the page start
downloads by itself and through a user's click. It checks what the shell heard (the Origin of
each request, the window's drag events, the notices it showed, in the test build's log), the web
process's sandbox and the modes of the data folders. The shell's own content gets its granted
answer. Without a desktop portal, a switch of the desktop's theme from dark to light reaches the
page. With --small-screen it checks instead that the restored window, frame and all, fits a
1366 x 768 screen with a panel.

  hostile.py --exe build/native/tests/smoke/fendrel_test_shell \\
             --helper build/native/tests/linux/desktop_helper [--small-screen]
"""
import argparse
import os
import pathlib
import signal
import stat
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import x11_window as x11  # noqa: E402
from e2e import Program  # noqa: E402
from harness import Checks, ShellLog, user_environment, windows_named  # noqa: E402
from test_server import TestServer  # noqa: E402

TIMEOUT = 120
# Granted to the shell's own content: what a hosted page wants most. The close listener would keep
# the window from closing; the folders and the pointer would tell the page about the user.
GRANTED = [
    {"cmd": "plugin:app|version", "payload": {}},
    {"cmd": "plugin:path|resolve_directory", "payload": {"directory": 11}},
    {"cmd": "plugin:window|cursor_position", "payload": {}},
    {"cmd": "plugin:event|listen",
     "payload": {"event": "sorel://close-requested", "target": {"kind": "Window", "label": "main"},
                 "handler": 1}},
]
OVER_LIMIT = 64 * 1024 * 1024 + 1
DOWNLOAD_QUESTION = "Download files?"
LONG_NAME = "registre des baptêmes " * 20 + ".pdf"


def refusal(command):
    return f"Command {command} not allowed by ACL"


class Shell:
    """One start of the shell with its own data folders, download folder and log."""

    def __init__(self, args, server, directory, name, start_url, extra_env=None):
        self.home = directory / name
        self.downloads = self.home / "downloads"
        self.log = ShellLog(self.home / "shell.log", TIMEOUT)
        env = user_environment(self.home, downloads=self.downloads)
        env.update(FENDREL_TEST_START_URL=start_url, FENDREL_TEST_TRUST_CERT=str(server.cert),
                   FENDREL_TEST_TRUST_HOST="127.0.0.1", FENDREL_TEST_LOG=str(self.log.path))
        env.update(extra_env or {})
        self.env = env
        self.args = args
        self.name = name
        self.directory = directory
        self.program = None

    @property
    def data_folder(self):
        return self.home / "data" / "com.fendrel.desktop"

    @property
    def cache_folder(self):
        return self.home / "cache" / "com.fendrel.desktop"

    def start(self):
        self.program = Program([self.args.exe], self.env, self.directory, self.name)
        return self

    def window(self):
        ids = x11.wait_until(lambda: x11.managed_windows(self.program.pid), TIMEOUT,
                             "the shell's window")
        return x11.Window(ids[0])

    def close(self, checks):
        self.window().close()
        checks.expect(self.program.wait_exit(), 0, f"{self.name}: closed by the user, it exits 0")


def wait(server, shell, kind, mark):
    return server.wait_report(kind, after=mark, timeout=TIMEOUT, process=shell.program.process)


# The attacks the page makes by itself.

def check_race(checks, rounds, hostile_url):
    answers = [r for rnd in rounds for r in rnd["results"]]
    granted = [r for r in answers if "resolved" in r]
    unanswered = [r for r in answers if "noAnswer" in r]
    wrong = [r for r in answers if r.get("rejected") not in (refusal(r["cmd"]), None)]
    checks.check(len(answers) >= 100, f"the page asked {len(answers)} times while navigating away")
    checks.check(not granted, f"no granted command answered a hosted page during a navigation to "
                              f"the shell's addresses ({granted[:3]})")
    checks.check(not unanswered and not wrong,
                 f"every such call settled with its refusal ({len(unanswered)} unanswered, "
                 f"wrong: {wrong[:3]})")
    moved = sorted({r["how"] for r in rounds if r["href"] != hostile_url})
    checks.check(not moved, f"no navigation to the shell's addresses happened (moved: {moved})")


def check_frame(checks, frame):
    results = frame["results"]
    checks.expect([(r["via"], r["cmd"], r.get("rejected")) for r in results],
                  [(via, g["cmd"], refusal(g["cmd"])) for g in GRANTED
                   for via in ("invoke", "message")],
                  "a frame of another origin is refused inside that frame, over both carriers")


def check_over_limit(checks, shell, over):
    checks.expect(over["scheme"], {"status": 413, "text": "request body too large"},
                  "a body over the limit is refused with 413")
    checks.expect(over["afterScheme"].get("rejected"), refusal("plugin:app|version"),
                  "the shell keeps answering after it")
    checks.expect(over["afterMessage"].get("rejected"), refusal("plugin:app|version"),
                  "a message over the limit is dropped, and the shell keeps answering")
    line = (f"a page message of {OVER_LIMIT} bytes was dropped: the limit is "
            f"{OVER_LIMIT - 1} bytes")
    checks.check(line in shell.program.output(), f"one line on the error stream says so ({line!r})")


def check_origins(checks, shell, server):
    origins = {e["origin"] for e in shell.log.entries() if "scheme" in e}
    hosted = server.url("").rstrip("/")
    frame = server.url("", other_origin=True).rstrip("/")
    checks.check({hosted, frame} <= origins,
                 f"the engine names the hosted page ({hosted}) and the frame ({frame}) in each "
                 f"request's Origin (seen: {sorted(origins)})")
    checks.check(not any(o.startswith("sorel:") for o in origins),
                 "no request of the hosted run came from the shell's own content")


def web_processes(pid):
    """Pids of the engine's web processes started below `pid`."""
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry.name))
            except (OSError, IndexError):
                pass
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            todo.append(child)
            try:
                if (pathlib.Path(f"/proc/{child}/comm").read_text().strip()
                        .startswith("WebKitWebProces")):
                    found.append(child)
            except OSError:
                pass
    return found


def check_sandbox(checks, shell):
    pid = shell.program.pid
    processes = x11.wait_until(lambda: web_processes(pid), TIMEOUT, "a web process")
    own = os.readlink(f"/proc/{pid}/ns/mnt")
    theirs = {os.readlink(f"/proc/{p}/ns/mnt") for p in processes}
    checks.check(own not in theirs,
                 f"the web process runs in a mount namespace of its own ({own} against {theirs})")


def check_modes(checks, shell):
    for folder in (shell.data_folder, shell.cache_folder):
        mode = stat.S_IMODE(folder.stat().st_mode)
        checks.check(mode == 0o700, f"{folder.name} under {folder.parent.parent.name}: mode "
                                    f"{mode:o}, the user's alone")
    # The engine makes its files as the umask allows; the folder keeps everyone else out.
    cookies = shell.data_folder / "cookies.sqlite"
    x11.wait_until(cookies.exists, TIMEOUT, "the cookie file")
    checks.check(stat.S_IMODE(cookies.parent.stat().st_mode) == 0o700,
                 f"the cookie file ({stat.S_IMODE(cookies.stat().st_mode):o}) lies in that folder")


# What the harness does to the window.

def drop_file(checks, args, shell, server, window):
    dropped = shell.home / "dropped report.html"
    dropped.write_text("<script>document.title = 'replaced'</script>\n")
    helper = subprocess.Popen([args.helper, "drag-source", str(dropped)], stdout=subprocess.PIPE,
                              text=True)
    try:
        checks.expect(helper.stdout.readline().strip(), "ready", "the drag source is up")
        x, y, width, height = window.geometry()
        subprocess.run(["xdotool", "mousemove", "--sync", "40", "40", "mousedown", "1"], check=True)
        # Steps, as a hand moves: the toolkit starts a drag after a few pixels, then the target
        # hears of each move.
        for step in range(1, 11):
            target = (40 + (x + width // 2 - 40) * step // 10, 40 + (y + height // 2 - 40) * step // 10)
            subprocess.run(["xdotool", "mousemove", "--sync", *map(str, target)], check=True)
        shell.log.wait_for(lambda e: e.get("event") == "sorel://drag-over", "the drag over the window")
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        drops = shell.log.wait_for(lambda e: e.get("event") == "sorel://drag-drop", "the drop")
    finally:
        helper.kill()
        helper.wait()
    events = [e["event"] for e in shell.log.entries() if e.get("event", "").startswith("sorel://drag")]
    checks.check(events[0] == "sorel://drag-enter" and events[-1] == "sorel://drag-drop" and
                 "sorel://drag-leave" not in events,
                 f"the window's drag events: enter, over, drop ({events[:3]}…{events[-1:]})")
    entered = next(e for e in shell.log.entries() if e.get("event") == "sorel://drag-enter")
    checks.expect(drops[0]["payload"]["paths"], [str(dropped)], "the drop carries the file's path")
    checks.expect(entered["payload"]["paths"], [str(dropped)], "so does the enter")
    mark = server.mark()
    server.instruct(action="report-drags")
    drags = wait(server, shell, "drags", mark)
    checks.expect(drags["events"], [], "the page hears nothing of the drag")
    checks.expect(drags["href"], server.url("/hostile"), "the dropped file did not replace the page")


def downloads(checks, shell, server, window):
    mark = server.mark()
    server.instruct(action="auto-downloads", count=30)
    question = x11.wait_until(lambda: find_window(DOWNLOAD_QUESTION), TIMEOUT,
                              "the question about downloads the page started by itself")
    wait(server, shell, "auto-downloads", mark)
    checks.expect(len(x11.wait_until(lambda: find_window(DOWNLOAD_QUESTION), 1, "it")), 1,
                  "thirty downloads the page started by itself make one question")
    subprocess.run(["xdotool", "windowactivate", "--sync", question[0], "key", "Escape"],
                   check=True)
    x11.wait_until(lambda: not find_window(DOWNLOAD_QUESTION), TIMEOUT, "the question to go")

    mark = server.mark()
    server.instruct(action="download-link", name=LONG_NAME)
    wait(server, shell, "download-link", mark)
    x, y, width, height = window.geometry()
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2),
                    "click", "1"], check=True)
    notice = shell.log.wait_for(lambda e: "notice" in e, "the download's notice")[0]["notice"]
    files = sorted(p.name for p in shell.downloads.iterdir())
    checks.check(len(files) == 1 and not any(f.startswith("auto-") for f in files),
                 f"only the download the user started landed ({len(files)} files)")
    name = files[0] if files else ""
    # The engine's temporary name, the file's with ".wkdownload", must fit too.
    checks.check(len(name.encode()) <= 255 - len(".wkdownload") and name.endswith(".pdf") and
                 name.startswith("registre des baptêmes"),
                 f"its long name was cut to the file system's limit, keeping the extension "
                 f"({len(name.encode())} bytes)")
    checks.expect(notice, f"Downloaded \u201c{name}\u201d", "a notice tells the user")


def find_window(title):
    return windows_named(title, visible=False)


def hosted_run(args, checks, server, directory):
    print("\na hosted page that attacks", flush=True)
    shell = Shell(args, server, directory, "hostile", server.url("/hostile"))
    # A folder left open by an earlier program is tightened at start.
    shell.data_folder.mkdir(parents=True)
    shell.data_folder.chmod(0o755)
    mark = server.mark()
    shell.start()
    try:
        loaded = wait(server, shell, "hostile-loaded", mark)
        checks.expect(loaded["keyLength"], 20, "the hosted page is up and has learnt the key")
        check_modes(checks, shell)
        check_sandbox(checks, shell)
        check_race(checks, wait(server, shell, "race", mark)["rounds"], server.url("/hostile"))
        check_frame(checks, wait(server, shell, "frame", mark))
        check_over_limit(checks, shell, wait(server, shell, "over-limit", mark))
        wait(server, shell, "hostile-done", mark)
        checks.check(not any(r.get("kind") == "local" for r in server.reports(after=mark)),
                     "no page of the shell's own content was shown to or framed by the page")
        check_origins(checks, shell, server)
        window = shell.window()
        drop_file(checks, args, shell, server, window)
        downloads(checks, shell, server, window)
        shell.close(checks)
    finally:
        shell.program.kill()


def local_run(args, checks, server, directory):
    print("\nthe shell's own content", flush=True)
    start_url = "sorel://localhost/local.html?report=" + server.url("/report")
    shell = Shell(args, server, directory, "local", start_url,
                  {"FENDREL_TEST_CONTENT_PAGE": str(HERE / "pages" / "local.html")})
    mark = server.mark()
    shell.start()
    try:
        local = wait(server, shell, "local", mark)
        checks.expect(local["scheme"], {"resolved": "1.1.0"},
                      "the shell's own page gets a granted answer over the request scheme")
        checks.expect(local["message"], {"rejected": refusal("plugin:app|version")},
                      "its message is refused: the message channel names no sender")
        origins = {e["origin"] for e in shell.log.entries() if "scheme" in e}
        checks.expect(origins, {"sorel://localhost"}, "the engine names it sorel://localhost")
        shell.close(checks)
    finally:
        shell.program.kill()


def theme_run(args, checks, server, directory):
    print("\nthe desktop's theme, without a portal", flush=True)
    settings = directory / "xsettingsd.conf"
    settings.write_text('Net/ThemeName "Adwaita-dark"\n')
    xsettings = subprocess.Popen(["xsettingsd", "-c", str(settings)], stderr=subprocess.PIPE,
                                 text=True)
    shell = Shell(args, server, directory, "theme", server.url("/hostile?watch"))
    mark = server.mark()
    try:
        # It serves the desktop's settings once it owns their selection.
        for line in xsettings.stderr:
            if "Took ownership" in line:
                break
        shell.start()
        wait(server, shell, "hostile-loaded", mark)
        server.instruct(action="colour-scheme")
        checks.check(wait(server, shell, "colour-scheme", mark)["dark"],
                     "a dark desktop theme makes the page dark")
        mark = server.mark()
        settings.write_text('Net/ThemeName "Adwaita"\n')
        xsettings.send_signal(signal.SIGHUP)
        checks.check(not wait(server, shell, "colour-scheme", mark)["dark"],
                     "the switch to a light desktop theme makes it light again")
        shell.close(checks)
    finally:
        shell.program.kill()
        xsettings.kill()
        xsettings.wait()


def small_screen_run(args, checks, server, directory):
    print("\na 1366 x 768 screen with a panel", flush=True)
    panel = subprocess.Popen([args.helper, "panel", "40"], stdout=subprocess.PIPE, text=True)
    try:
        checks.expect(panel.stdout.readline().strip(), "ready", "the panel is up")
        area = x11.wait_until(lambda: x11.root_work_area()[3] == 728 and x11.root_work_area(),
                              TIMEOUT, "the panel's room taken from the work area")
        shell = Shell(args, server, directory, "small", server.url("/hostile?watch")).start()
        try:
            window = shell.window()
            x11.wait_until(window.maximized, TIMEOUT, "the maximised start")
            window.restore()
            x11.wait_until(lambda: not window.maximized(), TIMEOUT, "the restore")
            x, y, width, height = x11.wait_until(
                lambda: (g := window.geometry())[2] < 1366 and g, TIMEOUT, "the restored size")
            left, right, top, bottom = window.frame_extents()
            framed = (x - left, y - top, x + width + right, y + height + bottom)
            inside = (framed[0] >= area[0] and framed[1] >= area[1] and
                      framed[2] <= area[0] + area[2] and framed[3] <= area[1] + area[3])
            checks.check(inside, f"the restored window, frame and all, fits the work area "
                                 f"(frame {framed}, work area {area})")
            shell.close(checks)
        finally:
            shell.program.kill()
    finally:
        panel.kill()
        panel.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", required=True, help="the shell with its test hooks")
    parser.add_argument("--helper", required=True, help="tests/linux/helpers' desktop_helper")
    parser.add_argument("--small-screen", action="store_true")
    parser.add_argument("--work-dir")
    args = parser.parse_args()
    directory = pathlib.Path(args.work_dir or tempfile.mkdtemp(prefix="fendrel-hostile-"))
    directory.mkdir(parents=True, exist_ok=True)
    config = {"granted": GRANTED, "raceRounds": 3, "raceMs": 400}
    checks = Checks()
    with TestServer(directory, page_config=config, second_origin=True) as server:
        server.page_config["otherOrigin"] = server.url("", other_origin=True).rstrip("/")
        server.page_config["reportUrl"] = server.url("/report")
        print(f"test server at {server.url('/')}; logs in {directory}", flush=True)
        runs = [small_screen_run] if args.small_screen else [hosted_run, local_run, theme_run]
        for run in runs:
            try:
                run(args, checks, server, directory)
            except AssertionError as error:
                checks.check(False, str(error))
    return checks.summary(directory)


if __name__ == "__main__":
    sys.exit(main())
