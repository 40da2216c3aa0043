#!/usr/bin/python3
"""The Debian package as a user's machine gets it: checked, installed with apt, started from its
menu entry, closed, and removed.

Run by run_linux.sh, on a virtual X screen with a window manager and a session bus, as root (or
with sudo); it passes everything through the environment:

  DEB        the package built by the release preset
  EXE        the program it was made from
  VERSION    the project's version
  WORK_DIR   scratch folder
"""
import os
import pathlib
import re
import shlex
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "linux"))
import x11_window as x11  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEB = pathlib.Path(os.environ["DEB"])
EXE = pathlib.Path(os.environ["EXE"])
VERSION = os.environ["VERSION"]
WORK_DIR = pathlib.Path(os.environ["WORK_DIR"])

PACKAGE = "fendrel-desktop"
DESKTOP_ENTRY = "/usr/share/applications/com.fendrel.desktop.desktop"
METAINFO = "/usr/share/metainfo/com.fendrel.desktop.metainfo.xml"
NEWER_DESKTOP_KEY = "SingleMainWindow"
ICON_NAME = "com.fendrel.desktop"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# Libraries the program links directly, and the programs of the web processes' sandbox: each
# must be a dependency.
LINKED_PACKAGES = ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libglib2.0-0", "bubblewrap",
                   "xdg-dbus-proxy")
WAIT = 120  # seconds for the window or the exit on a loaded machine
SUDO = [] if os.geteuid() == 0 else ["sudo"]
APT = SUDO + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-y", "-q",
              "-o", "DPkg::Lock::Timeout=300"]


class Checks:
    """Collects failed checks, so one run shows every fault it can see."""

    def __init__(self):
        self.failures = []

    def check(self, ok, what, detail=""):
        print(f"  {'ok  ' if ok else 'FAIL'} {what}{'' if ok or not detail else ': ' + detail}",
              flush=True)
        if not ok:
            self.failures.append(what)
        return ok


def run(*args, check=True, **kwargs):
    return subprocess.run(args, check=check, capture_output=True, text=True, **kwargs)


def installed():
    status = run("dpkg-query", "-W", "-f=${Status}", PACKAGE, check=False).stdout
    return status.endswith(" installed")


def package_files(deb):
    """Paths of the regular files and links in the package, as installed."""
    paths = []
    for line in run("dpkg-deb", "-c", str(deb)).stdout.splitlines():
        mode, path = line.split()[0], line.split(None, 5)[5].split(" -> ")[0]
        if not mode.startswith("d"):
            paths.append(path.removeprefix("."))
    return paths


def section_names(binary):
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", run("readelf", "-SW", str(binary)).stdout,
                          re.M))


def static_checks(checks):
    print("the package as built", flush=True)
    lintian = run("lintian", "--display-info", "--pedantic",
                  "--fail-on", "error,warning,info,pedantic", str(DEB), check=False)
    tags = [line for line in lintian.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
    checks.check(lintian.returncode == 0 and not tags, "lintian finds nothing, pedantic tags too",
                 "\n".join(tags) or lintian.stderr)

    fields = dict(re.findall(r"^(\S+): (.*)$", run("dpkg-deb", "-f", str(DEB)).stdout, re.M))
    depends = [d.split()[0] for d in fields.get("Depends", "").split(", ") if d]
    missing = [p for p in LINKED_PACKAGES if p not in depends]
    checks.check(not missing, "the libraries the program links and the sandbox programs are its dependencies",
                 f"Depends: {fields.get('Depends')!r}, missing {missing}")
    checks.check(fields.get("Version") == VERSION, "the package carries the project's version",
                 fields.get("Version", ""))

    extracted = WORK_DIR / "extracted"
    run("dpkg-deb", "-x", str(DEB), str(extracted))
    entry = extracted / DESKTOP_ENTRY.lstrip("/")
    validate = run("desktop-file-validate", str(entry), check=False)
    # Debian 12's validator predates the entry format's version 1.5, whose SingleMainWindow key
    # it calls unknown; anything else it says is a fault.
    said = [line for line in validate.stdout.splitlines()
            if line.strip() and f'key "{NEWER_DESKTOP_KEY}"' not in line]
    checks.check(not said, "desktop-file-validate accepts the menu entry", "\n".join(said))
    entry_keys = dict(re.findall(r"^([\w-]+)=(.*)$", entry.read_text(), re.M))
    checks.check(entry_keys.get(NEWER_DESKTOP_KEY) == "true" and
                 entry_keys.get("X-GNOME-SingleWindow") == "true",
                 "the menu entry says the program has one main window", str(entry_keys))

    metainfo = extracted / METAINFO.lstrip("/")
    validate = run("appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo),
                   check=False)
    said = [line for line in validate.stdout.splitlines() if re.match(r"^[EWIP]: ", line)]
    checks.check(validate.returncode == 0 and not said,
                 "appstreamcli validates the AppStream metadata, with nothing to say",
                 validate.stdout + validate.stderr)
    component = metainfo.read_text() if metainfo.is_file() else ""
    checks.check(f"<launchable type=\"desktop-id\">{pathlib.Path(DESKTOP_ENTRY).name}<" in component
                 and f'<release version="{VERSION}" ' in component,
                 "the metadata launches the menu entry and names this release",
                 component[-600:])
    suggests = fields.get("Suggests", "")
    checks.check("hunspell-dictionary" in suggests, "the package suggests spelling dictionaries",
                 suggests)

    sizes = {}
    for png in sorted((extracted / "usr/share/icons/hicolor").glob(f"*/apps/{ICON_NAME}.png")):
        drawn = run("identify", "-format", "%wx%h", str(png)).stdout
        sizes[png.parts[-3]] = drawn
    checks.check(sorted(sizes) == sorted(f"{s}x{s}" for s in ICON_SIZES)
                 and all(folder == drawn for folder, drawn in sizes.items()),
                 "an icon in each standard size, each as large as its folder says", str(sizes))

    copyright_text = (extracted / f"usr/share/doc/{PACKAGE}/copyright").read_text()
    checks.check("JSON for Modern C++" in copyright_text and "\nLicense: Expat\n" in copyright_text
                 and "Permission is hereby granted" in copyright_text,
                 "the copyright file carries the notice of the JSON library the program contains",
                 copyright_text[-400:])

    program = extracted / "usr/bin/fendrel"
    kept = section_names(program) & {".symtab", ".comment", ".note"}
    kept |= {s for s in section_names(program) if s.startswith(".debug")}
    checks.check(not kept, "the program is stripped", f"sections {sorted(kept)}")
    imported = run("objdump", "-T", str(program)).stdout
    hardening = {"stack canaries": "__stack_chk_fail" in imported,
                 "checked string and memory calls":
                     re.search(r"\s__\w+_chk$", imported, re.M) is not None,
                 "read-only relocations, bound at start":
                     "BIND_NOW" in run("readelf", "-dW", str(program)).stdout}
    checks.check(all(hardening.values()), "the program has the distribution's hardening",
                 str(hardening))

    # Packed again from the same program, in another folder: the same bytes.
    again = WORK_DIR / "again"
    epoch = str(int(run("git", "-C", str(ROOT), "log", "-1", "--format=%ct").stdout))
    made = []
    for name in ("first", "second"):
        run(str(ROOT / "packaging/linux/build_deb.sh"), str(EXE), VERSION, str(again / name),
            env=dict(os.environ, SOURCE_DATE_EPOCH=epoch))
        made.append((again / name / DEB.name).read_bytes())
    checks.check(made[0] == made[1], "packed twice with one time stamp, the same bytes")


def exec_command(entry):
    """The menu entry's command line, without field codes (none stands for an argument here)."""
    text = pathlib.Path(entry).read_text()
    line = re.search(r"^Exec=(.*)$", text, re.M).group(1)
    return [word for word in shlex.split(line) if not re.fullmatch(r"%[a-zA-Z]", word)]


def run_from_menu(checks):
    """Starts the program as the menu does, waits for its window, closes it like a user."""
    print("started from its menu entry", flush=True)
    command = exec_command(DESKTOP_ENTRY)
    checks.check(command == ["fendrel"], "the menu entry runs fendrel", str(command))
    home = WORK_DIR / "home"
    env = dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(home / "data"),
               XDG_CACHE_HOME=str(home / "cache"), XDG_CONFIG_HOME=str(home / "config"),
               PATH="/usr/local/bin:/usr/bin:/bin")
    # Without a network of its own the program cannot reach the hosted page (or anything else);
    # its window shows all the same, which is what is checked here.
    isolate = ["unshare", "--net", "--"] if run("unshare", "--net", "true", check=False) \
        .returncode == 0 else []
    if not isolate:
        print("  (no network namespace here: the program runs on the machine's network)")
    out, err = WORK_DIR / "fendrel.stdout", WORK_DIR / "fendrel.stderr"
    with open(out, "wb") as stdout, open(err, "wb") as stderr:
        program = subprocess.Popen(isolate + command, env=env, stdin=subprocess.DEVNULL,
                                   stdout=stdout, stderr=stderr, start_new_session=True)
    try:
        windows = x11.wait_until(
            lambda: x11.managed_windows(program.pid) or program.poll() is not None, WAIT,
            "the program's window")
        if program.poll() is not None:
            checks.check(False, "the window appears",
                         f"ended with {program.returncode}: {err.read_text(errors='replace')}")
            return
        window = x11.Window(windows[0])
        comm = run("ps", "-o", "comm=", "-p", str(program.pid), check=False).stdout.strip()
        checks.check(comm == "fendrel", "ps names the process fendrel", repr(comm))
        checks.check(window.title() == "Fendrel", "the window appears, titled Fendrel",
                     repr(window.title()))
        wm_class = re.findall(r'"([^"]*)"', window.prop("WM_CLASS"))
        wanted = re.search(r"^StartupWMClass=(.*)$", pathlib.Path(DESKTOP_ENTRY).read_text(),
                           re.M).group(1)
        checks.check(wanted in wm_class, "the menu entry's StartupWMClass names the window",
                     f"{wanted!r} not in {wm_class}")
        window.close()
        try:
            code = program.wait(WAIT)
        except subprocess.TimeoutExpired:
            code = None
        checks.check(code == 0, "closing the window ends the program with 0",
                     f"{code}: {err.read_text(errors='replace')}")
        checks.check(out.read_bytes() == b"", "nothing on standard output")
        checks.check((home / "data/com.fendrel.desktop").is_dir(),
                     "the data folder is where the manual page says")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        # The engine's helper processes end with the program.
        try:
            x11.wait_until(lambda: run("pgrep", "-s", str(program.pid), check=False)
                           .returncode == 1, 30, "the program's helper processes to end")
        except AssertionError as error:
            left = run("pgrep", "-s", str(program.pid), check=False).stdout.split()
            checks.check(False, "no process of the program is left", f"{error}: {left}")
            for pid in left:
                subprocess.run(["kill", "-KILL", pid], check=False)


def main():
    WORK_DIR.mkdir(parents=True, exist_ok=True)
    checks = Checks()
    static_checks(checks)

    files = package_files(DEB)
    if installed():  # left by an interrupted run
        run(*APT, "purge", PACKAGE)
    print("installed with apt", flush=True)
    try:
        install = run(*APT, "install", str(DEB.resolve()), check=False)
        if not checks.check(install.returncode == 0 and installed(), "apt installs the package",
                            install.stdout[-2000:] + install.stderr[-2000:]):
            return checks
        missing = [f for f in files if not os.path.lexists(f)]
        checks.check(not missing, "every file of the package is in place", str(missing))
        verify = run(*SUDO, "dpkg", "--verify", PACKAGE, check=False)
        checks.check(verify.returncode == 0 and not verify.stdout,
                     "the installed files match the package's checksums", verify.stdout)
        checks.check(run("sh", "-c", "command -v fendrel", env={"PATH": "/usr/bin:/bin"})
                     .stdout.strip() == "/usr/bin/fendrel", "fendrel is on the path")
        # Without a display, as in a terminal of a remote login.
        answered = run("/usr/bin/fendrel", "--version", check=False, env={"PATH": "/usr/bin:/bin"})
        checks.check(answered.returncode == 0 and answered.stdout == f"Fendrel {VERSION}\n",
                     "fendrel --version answers without a display",
                     f"{answered.returncode}: {answered.stdout!r} {answered.stderr!r}")
        run_from_menu(checks)
    finally:
        if installed():
            print("removed with apt (purge)", flush=True)
            remove = run(*APT, "purge", PACKAGE, check=False)
            checks.check(remove.returncode == 0 and not installed(), "apt purges the package",
                         remove.stdout[-2000:] + remove.stderr[-2000:])
            left = [f for f in files if os.path.lexists(f)]
            left += [d for d in ("/usr/share/doc/" + PACKAGE,) if os.path.lexists(d)]
            checks.check(not left, "every file of the package is gone", str(left))
    return checks


if __name__ == "__main__":
    result = main()
    if result.failures:
        print(f"{len(result.failures)} check(s) failed:", *result.failures, sep="\n  ")
        sys.exit(1)
    print("the Debian package: every check passed")
