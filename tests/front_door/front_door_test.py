#!/usr/bin/env python3
"""The README's commands as a newcomer types them, from the project root: each starts what it
says, shows its window, and ends as the user ends it.

  front_door_test.py linux     on an X screen with a window manager (tests/linux/on_xvfb.sh):
                               scripts/run.sh, fendrel --version and --help without a display,
                               scripts/run.sh --demo, scripts/screenshot.sh --linux
  front_door_test.py windows   on an X screen (xvfb-run), in the project's Wine prefix:
                               scripts/run.sh --windows, the same with --standin-runtime,
                               scripts/screenshot.sh
Each program runs with user folders of the test's own; outputs are shown when a check fails."""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "linux"))
from harness import Checks, user_environment, wait_until  # noqa: E402

# Seconds for a script to build nothing and show its window on a loaded machine, and to end.
SHOWN = 180
ENDED = 90
# The page's background in the light and the dark scheme.
PAGE_BACKGROUNDS = ("srgb(255,255,255)", "srgb(0,0,0)")
RUNTIME_MISSING_LINE = ("Failed to setup app: Could not find the webview runtime, make sure it "
                        "is installed")


class Started:
    """A command of the README, started from the project root, its output in the folder."""

    def __init__(self, folder, name, command, env):
        self.name = name
        self.output = folder / f"{name}.out"
        self.errors = folder / f"{name}.err"
        with open(self.output, "wb") as out, open(self.errors, "wb") as err:
            self.process = subprocess.Popen(command, cwd=ROOT, env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=err, start_new_session=True)

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=ENDED):
        """Its exit code, or None when it did not end in time (it is then ended)."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.stop()
            return None

    def stop(self):
        if self.running():
            os.killpg(self.process.pid, 9)
            self.process.wait()

    def stderr(self):
        return self.errors.read_text(errors="replace")

    def show(self):
        for path in (self.output, self.errors):
            text = path.read_text(errors="replace")
            if text.strip():
                print(f"--- {path.name}\n{text[-4000:]}")


def x11_windows_titled(title):
    listed = subprocess.run(["wmctrl", "-l", "-p"], capture_output=True, text=True).stdout
    windows = []
    for line in listed.splitlines():
        fields = line.split(None, 4)
        if len(fields) == 5 and fields[4] == title:
            windows.append((int(fields[0], 16), int(fields[2])))
    return windows


def picture(window):
    """A PNG of the window's client area as the screen shows it."""
    return subprocess.run(["import", "-window", str(window), "png:-"], capture_output=True,
                          check=True).stdout


def measure(png, expression):
    return subprocess.run(["convert", "png:-", "-format", expression, "info:"], input=png,
                          capture_output=True, check=True).stdout.decode()


def text_on_a_plain_page(png):
    """A page of one background colour with text drawn in its middle: the page the shell shows
    when the hosted server cannot be reached (a blank or unpainted view has no text)."""
    corner = measure(png, "%[pixel:p{8,8}]")
    # The middle of the window (40 % of its width, 30 % of its height): its darkest pixel and its
    # number of colours.
    middle = subprocess.run(["convert", "png:-", "-gravity", "center", "-crop", "40%x30%+0+0",
                             "+repage", "-format", "%[fx:minima.intensity] %k", "info:"],
                            input=png, capture_output=True, check=True).stdout.decode().split()
    darkest, colours = float(middle[0]), int(middle[1])
    return corner, darkest, colours


def until_closed(checks, folder, env, command, look=lambda window, pid: None):
    """Starts a README command whose window the user closes: the window shows, look() checks it,
    the window manager closes it, and the command ends with 0."""
    name = " ".join(command)
    started = Started(folder, command[-1].lstrip("-").replace("/", "-"), command, env)
    try:
        shown = wait_until(lambda: x11_windows_titled("Fendrel") or not started.running(), SHOWN,
                           f"the window of {name}")
        if checks.check(started.running() and shown, f"{name}: a window titled Fendrel shows"):
            look(*shown[0])
            subprocess.run(["wmctrl", "-c", "Fendrel"], check=True)
        checks.expect(started.wait(), 0, f"closed, {name} ends with 0")
    finally:
        started.stop()
    if checks.failures:
        started.show()


def linux(checks, folder):
    env = user_environment(folder / "home", HOME=str(folder / "home"), NO_AT_BRIDGE="1")

    def hosted_address(window, pid):
        comm = subprocess.run(["ps", "-o", "comm=", "-p", str(pid)], capture_output=True,
                              text=True).stdout.strip()
        checks.expect(comm, "fendrel", "ps names the process")
        found = subprocess.run(["pgrep", "-x", "fendrel"], capture_output=True,
                               text=True).stdout.split()
        checks.check(str(pid) in found, f"pgrep -x fendrel finds it ({found})")
        # No network here: the shell's page for an unreachable server, once painted.
        measured = [None]

        def page_with_text():
            measured[0] = text_on_a_plain_page(picture(window))
            corner, darkest, colours = measured[0]
            return corner in PAGE_BACKGROUNDS and darkest < 0.3 and colours > 8

        try:
            wait_until(page_with_text, SHOWN, "text on a plain page")
        except AssertionError:
            pass
        checks.check(page_with_text(), "the page says the server cannot be reached: text in the "
                     "middle of a plain page (background, darkest pixel, colours: "
                     f"{measured[0]})")

    print("scripts/run.sh: the Linux program at the hosted address")
    until_closed(checks, folder, env, ["scripts/run.sh"], hosted_address)

    print("fendrel --version and --help, without a display")
    program = subprocess.run(["scripts/built.sh", "native", "fendrel"], cwd=ROOT,
                             capture_output=True, text=True, check=True).stdout.strip()
    bare = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for option, first_line in (("--version", "Fendrel 1.1.0"),
                               ("--help", "Usage: fendrel [--help | --version]")):
        answered = subprocess.run([program, option], env=bare, capture_output=True, text=True,
                                  timeout=ENDED)
        checks.check(answered.returncode == 0 and answered.stdout.splitlines()[:1] == [first_line]
                     and answered.stderr == "",
                     f"fendrel {option}: exit {answered.returncode}, "
                     f"{answered.stdout.splitlines()[:1]}, standard error {answered.stderr!r}")

    print("scripts/run.sh --demo: the Linux program at a local sign-in page")
    until_closed(checks, folder, env, ["scripts/run.sh", "--demo"])

    print("scripts/screenshot.sh --linux")
    screenshot_of(checks, folder, env, ["scripts/screenshot.sh", "--linux"])


def screenshot_of(checks, folder, env, command):
    out = folder / f"screenshot-{len(command)}.png"
    shot = Started(folder, f"screenshot-{len(command)}", [*command, str(out)], env)
    # Longer than the script's own waits, which end it with a line of their own.
    code = shot.wait(2 * SHOWN)
    saved = out.is_file() and int(measure(out.read_bytes(), "%k")) > 2
    checks.check(code == 0 and saved, f"{' '.join(command)} saves a picture of a window "
                 f"(exit {code}, {'saved' if saved else 'nothing saved'})")
    if code != 0 or not saved:
        shot.show()


def wine(*command, env):
    """Runs a program under Wine until it ends: (exit code, standard output). The output goes
    through a file: a Wine server or service that the program starts lives on and would hold a
    pipe open."""
    with tempfile.TemporaryFile() as out:
        code = subprocess.run([str(ROOT / "scripts" / "wine-run.sh"), *command], env=env,
                              stdout=out, stderr=subprocess.DEVNULL,
                              timeout=SHOWN + 60).returncode
        out.seek(0)
        return code, out.read().decode(errors="replace")


def windows(checks, folder):
    env = dict(os.environ, WINEPREFIX=os.environ.get("WINEPREFIX",
                                                     str(ROOT / "build" / "wine-prefix")))
    env.pop("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", None)
    built = lambda name: subprocess.run(["scripts/built.sh", "windows", name], cwd=ROOT,
                                        capture_output=True, text=True,
                                        check=True).stdout.strip()
    window_probe, dialog_probe = built("window_probe"), built("dialog_probe")

    print("scripts/run.sh --windows: no WebView2 runtime, as on a machine without one")
    run = Started(folder, "run-windows", ["scripts/run.sh", "--windows"], env)
    try:
        code, said = wine(window_probe, "--shown", env=env)
        checks.check(code == 0, f"its window shows: {said.strip()}")
        code, said = wine(dialog_probe, "Error", env=env)
        checks.check(code == 0 and "Could not find the WebView2 Runtime." in said,
                     "the runtime-missing dialog shows, and its OK is pressed")
        if code != 0:
            print(said)
        checks.expect(run.wait(), 101, "then scripts/run.sh --windows ends with 101")
        checks.check(RUNTIME_MISSING_LINE in run.stderr(), "and says why on standard error")
    finally:
        run.stop()
    if checks.failures:
        run.show()

    print("scripts/run.sh --windows --standin-runtime: the whole web view set-up")
    standin = Started(folder, "run-standin", ["scripts/run.sh", "--windows", "--standin-runtime"],
                      env)
    try:
        code, said = wine(window_probe, "--close", env=env)
        checks.check(code == 0, f"its window shows and is closed: {said.strip()}")
        checks.expect(standin.wait(), 0, "closed, it ends with 0")
        checks.check("Failed" not in standin.stderr(), "and reports no failure")
    finally:
        standin.stop()
    if checks.failures:
        standin.show()

    print("scripts/screenshot.sh")
    screenshot_of(checks, folder, env, ["scripts/screenshot.sh"])


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("linux", "windows"):
        print(__doc__)
        return 2
    checks = Checks()
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="fendrel-front-door-") as temp:
        (linux if sys.argv[1] == "linux" else windows)(checks, pathlib.Path(temp))
    print(f"({time.monotonic() - started:.0f} s)")
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
