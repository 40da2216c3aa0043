#!/usr/bin/python3
"""The shipped Windows artefacts, installed, upgraded and removed under Wine.

Each scenario gets a fresh Wine prefix of its own, so that what one install leaves behind can
never make another pass. Run by run_windows.sh, which builds the artefacts and starts the X
server; it passes everything through the environment:

  NEW_PACKAGES   folder with fendrel.exe, the setup and the MSI of the current version (signed)
  OLD_PACKAGES   the same for an older version, made from a different fendrel.exe
  NEW_VERSION, OLD_VERSION
  CA_CERT        the certificate the new packages are signed with
  DIALOG_PROBE   the test program that reads and confirms a dialog, or drives a wizard
  STANDIN_RUNTIME  folder of the stand-in WebView2 runtime
  UNSIGNED_PACKAGES  the release tree's own (unsigned) artefacts
  WORK_DIR       where the prefixes go
"""
import glob
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

NEW = os.environ["NEW_PACKAGES"]
OLD = os.environ["OLD_PACKAGES"]
NEW_VERSION = os.environ["NEW_VERSION"]
OLD_VERSION = os.environ["OLD_VERSION"]
CA_CERT = os.environ["CA_CERT"]
DIALOG_PROBE = os.environ["DIALOG_PROBE"]
STANDIN_RUNTIME = os.environ["STANDIN_RUNTIME"]
WORK_DIR = os.path.abspath(os.environ["WORK_DIR"])
UNSIGNED_PACKAGES = os.environ["UNSIGNED_PACKAGES"]
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

USER = pwd.getpwuid(os.getuid()).pw_name
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
DOWNLOAD_PAGE = "https://developer.microsoft.com/en-us/microsoft-edge/webview2"
# What the shell says when there is no runtime, without the dialog's link markup.
RUNTIME_MISSING = (
    "Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from "
    f"{DOWNLOAD_PAGE}\n\nYou may have it installed on another user account, but it is not "
    "available for this one.")
WAIT = 300  # seconds any one Wine step may take on a loaded machine


def setup_name(version):
    return f"Fendrel-{version}-x64-setup.exe"


def msi_name(version):
    return f"Fendrel-{version}-x64.msi"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def read(path):
    with open(path, "rb") as file:
        return file.read()


def run_to_files(command, env):
    """Runs a program to its end with its output in files: a Wine server it starts outlives it
    and would hold pipes open."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(command, env=env, timeout=WAIT, stdout=out, stderr=err).returncode
        out.seek(0)
        err.seek(0)
        def text(file):
            return file.read().decode("utf-8", "replace").replace("\r\n", "\n")
        return subprocess.CompletedProcess(command, code, text(out), text(err))


# Wine's own processes, which the prefix's server keeps running from one program to the next.
WINE_SERVICES = {"services.exe", "explorer.exe", "winedevice.exe", "plugplay.exe", "svchost.exe",
                 "rpcss.exe"}


def programs_in(prefix_path):
    """Process ids of the programs running in a Wine prefix, Wine's own services left out: each
    runs as a process of its own whose environment names the prefix."""
    marker = b"\0WINEPREFIX=" + os.fsencode(prefix_path) + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as file:
                environment = b"\0" + file.read()
            with open(f"/proc/{entry}/comm", encoding="utf-8", errors="replace") as file:
                name = file.read().strip()
        except OSError:
            continue  # ended meanwhile, or not ours to read
        if marker in environment and name not in WINE_SERVICES and \
                not name.startswith("wineserver"):
            found.append(int(entry))
    return found


class Prefix:
    """A fresh Wine prefix and the programs run in it. Its server stays up, with Wine's own
    services, until the prefix is closed: a server that ends after each program costs a
    shutdown and a start of every service per program."""

    def __init__(self, name):
        self.path = tempfile.mkdtemp(prefix=name + "-", dir=WORK_DIR)
        # Wine links the user's desktop to HOME and copies shortcuts into the host's menus:
        # neither may reach the machine running the tests.
        home = self.path + "-home"
        os.makedirs(home)
        self.env = dict(os.environ, WINEPREFIX=self.path, HOME=home, WINEARCH="win64",
                        WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d")
        self.env.pop("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", None)
        # Starts in the background and stays until killed.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=WAIT)
        self.wine(["wineboot", "-i"], program=None)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=WAIT)
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.path + "-home", ignore_errors=True)

    def wine(self, args, program="wine", env=None):
        """Runs a program and waits until every process of the prefix has ended (an
        uninstaller hands its work to a copy of itself and returns at once)."""
        command = [program, *args] if program else args
        result = run_to_files(command, dict(self.env, **(env or {})))
        self.settle()
        return result

    def settle(self):
        """Waits until no program of the prefix runs any longer."""
        deadline = time.monotonic() + WAIT
        while programs_in(self.path):
            if time.monotonic() > deadline:
                raise AssertionError(f"programs still running in {self.path} after {WAIT} s")
            time.sleep(0.1)

    def end_programs(self):
        """Ends every program of the prefix at once, Wine's services left running."""
        for pid in programs_in(self.path):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.settle()

    def start(self, args, env=None):
        return subprocess.Popen(["wine", *args], env=dict(self.env, **(env or {})),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def probe(self, caption, *buttons, env=None):
        """Reads a dialog and presses its OK, or drives a wizard: each button pressed on the
        next page that shows it (see pages())."""
        return run_to_files(["wine", DIALOG_PROBE, caption, *(buttons or ("OK",))],
                            dict(self.env, **(env or {})))

    def drive_c(self, *parts):
        return os.path.join(self.path, "drive_c", *parts)

    def local_app_data(self, *parts):
        return self.drive_c("users", USER, "AppData", "Local", *parts)

    def user_programs_menu(self, *parts):
        return self.drive_c("users", USER, "AppData", "Roaming", "Microsoft", "Windows",
                            "Start Menu", "Programs", *parts)

    def registry(self, key):
        """The values of a key as {name: text}, or None when there is no such key."""
        result = self.wine(["reg", "query", key])
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            match = re.match(r"^\s{4}(\S.*?)\s{4}(REG_\w+)\s{4}(.*)$", line)
            if match:
                values[match.group(1)] = match.group(3)
        return values


class ShellRun:
    """One run of an installed fendrel.exe against the stand-in runtime, closing its window."""

    def __init__(self, prefix, exe_windows_path):
        with tempfile.TemporaryDirectory(dir=WORK_DIR) as folder:
            log = os.path.join(folder, "calls.jsonl")
            events = os.path.join(folder, "events.jsonl")
            with open(events, "w", encoding="utf-8") as file:
                file.write(json.dumps({"event": "CloseWindow"}) + "\n")
            result = prefix.wine([exe_windows_path], env={
                "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": windows_path(STANDIN_RUNTIME),
                "FAKE_WEBVIEW2_LOG": windows_path(log),
                "FAKE_WEBVIEW2_EVENTS": windows_path(events)})
            self.exit_code = result.returncode
            self.stderr = result.stderr
            with open(log, encoding="utf-8") as file:
                self.calls = [json.loads(line) for line in file if line.strip()]


def shell_without_runtime(prefix, exe_windows_path):
    """Runs fendrel.exe with no runtime: its exit code and what its dialog said."""
    shell = prefix.start([exe_windows_path])
    probe = prefix.probe("Error")
    shell.wait(timeout=WAIT)
    prefix.settle()
    return shell.returncode, probe


# What the program contains, each of which the shipped notices must name.
THIRD_PARTIES = ("JSON for Modern C++", "MinGW-w64", "winpthreads", "GCC Runtime Library Exception")


def notices_in(folder):
    """The third parties the notices file in an install folder names."""
    path = os.path.join(folder, "THIRD-PARTY-NOTICES.txt")
    if not os.path.exists(path):
        return ()
    with open(path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    return tuple(party for party in THIRD_PARTIES if party in text)


def pages(probe):
    """The pages the probe pressed a button on, each its "class: text" lines. Its text-mode
    output doubles the carriage return of a control's line breaks: none is kept."""
    return re.split(r"^dialog: .*\n", probe.stdout.replace("\r", ""), flags=re.MULTILINE)[1:]


def buttons_on(page):
    """The labels of a page's buttons as the user reads them, accelerator marks left out."""
    return [label.replace("&", "") for label in re.findall(r"^Button: (.*)$", page, re.MULTILINE)]


# What the Linux menu entry says of the program too.
DESCRIPTION = "Desktop access to your parish's church records"


def shortcut_description(path):
    """The description a shortcut (.lnk) carries, or None: the first of the counted strings
    after the header and its optional blocks, there when the header's HasName flag is set."""
    data = read(path)
    assert int.from_bytes(data[0:4], "little") == 0x4C, f"{path} is no shortcut"
    flags = int.from_bytes(data[20:24], "little")
    offset = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList: the list, after its size
        offset += 2 + int.from_bytes(data[offset:offset + 2], "little")
    if flags & 0x2:  # HasLinkInfo: a block whose size counts itself
        offset += int.from_bytes(data[offset:offset + 4], "little")
    if not flags & 0x4:
        return None
    count = int.from_bytes(data[offset:offset + 2], "little")
    if flags & 0x80:  # IsUnicode
        text = data[offset + 2:offset + 2 + 2 * count].decode("utf-16-le")
    else:
        text = data[offset + 2:offset + 2 + count].decode("latin-1")
    # Wine counts a closing NUL too, Windows does not.
    return text.split("\0")[0]


def without_link_markup(text):
    return re.sub(r'<A href="([^"]*)">\1</A>', r"\1", text)


class PerUserSetup(unittest.TestCase):
    """The NSIS setup: an older version, the new one over it, runs, removal with and without
    the user's data."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix("setup")
        p = cls.prefix
        cls.install_dir = p.local_app_data("Programs", "Fendrel")
        cls.windows_install_dir = rf"C:\users\{USER}\AppData\Local\Programs\Fendrel"
        cls.key = rf"HKCU\{UNINSTALL}\com.fendrel.desktop"
        cls.data_dir = p.local_app_data("com.fendrel.desktop")

        cls.old_install = p.wine([os.path.join(OLD, setup_name(OLD_VERSION)), "/S"])
        cls.old_exe = read(os.path.join(cls.install_dir, "fendrel.exe"))
        cls.old_values = p.registry(cls.key)
        # What a run of the program leaves in the user's data folder.
        os.makedirs(os.path.join(cls.data_dir, "EBWebView"), exist_ok=True)
        with open(os.path.join(cls.data_dir, "EBWebView", "Cookies"), "w") as file:
            file.write("signed in")

        cls.new_install = p.wine([os.path.join(NEW, setup_name(NEW_VERSION)), "/S"])
        cls.new_exe = read(os.path.join(cls.install_dir, "fendrel.exe"))
        cls.notices = notices_in(cls.install_dir)
        cls.new_values = p.registry(cls.key)
        cls.uninstaller_present = os.path.exists(os.path.join(cls.install_dir, "uninstall.exe"))
        if cls.uninstaller_present:
            cls.uninstaller_check = subprocess.run(
                ["osslsigncode", "verify", "-CAfile", CA_CERT, "-in",
                 os.path.join(cls.install_dir, "uninstall.exe")],
                capture_output=True, text=True, errors="replace")
        cls.shortcut_present = os.path.exists(p.user_programs_menu("Fendrel.lnk"))
        cls.descriptions = {}
        if cls.shortcut_present:
            cls.descriptions["start menu"] = shortcut_description(
                p.user_programs_menu("Fendrel.lnk"))
        cls.exe = cls.windows_install_dir + r"\fendrel.exe"
        cls.run_with_runtime = ShellRun(p, cls.exe)
        cls.missing_exit_code, cls.missing_probe = shell_without_runtime(p, cls.exe)

        cls.uninstall = p.wine([cls.windows_install_dir + r"\uninstall.exe", "/S"])
        cls.after_uninstall = {
            "files": os.path.exists(cls.install_dir),
            "shortcut": os.path.exists(p.user_programs_menu("Fendrel.lnk")),
            "registration": p.registry(cls.key) is not None,
            "data": os.path.exists(os.path.join(cls.data_dir, "EBWebView", "Cookies")),
        }

        p.wine([os.path.join(NEW, setup_name(NEW_VERSION)), "/S", "/DESKTOPSHORTCUT"])
        desktop_shortcut = p.drive_c("users", USER, "Desktop", "Fendrel.lnk")
        cls.desktop_shortcut = os.path.exists(desktop_shortcut)
        if cls.desktop_shortcut:
            cls.descriptions["desktop"] = shortcut_description(desktop_shortcut)
        cls.remove_all = p.wine([cls.windows_install_dir + r"\uninstall.exe", "/S", "/REMOVEDATA"])
        cls.after_remove_all = {
            "files": os.path.exists(cls.install_dir),
            "desktop shortcut": os.path.exists(p.drive_c("users", USER, "Desktop", "Fendrel.lnk")),
            "registration": p.registry(cls.key) is not None,
            "data": os.path.exists(cls.data_dir),
        }

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()

    def test_silent_installs_succeed(self):
        self.assertEqual(self.old_install.returncode, 0, self.old_install.stderr)
        self.assertEqual(self.new_install.returncode, 0, self.new_install.stderr)

    def test_upgrade_replaces_the_program_and_its_registration(self):
        self.assertEqual(self.old_exe, read(os.path.join(OLD, "fendrel.exe")))
        self.assertEqual(self.new_exe, read(os.path.join(NEW, "fendrel.exe")))
        self.assertNotEqual(self.old_exe, self.new_exe)
        self.assertEqual(self.old_values["DisplayVersion"], OLD_VERSION)

    def test_registration_describes_the_install(self):
        expected = {
            "DisplayName": "Fendrel",
            "DisplayVersion": NEW_VERSION,
            "Publisher": "fendrel",
            "DisplayIcon": self.windows_install_dir + r"\fendrel.exe,0",
            "InstallLocation": self.windows_install_dir,
            "UninstallString": f'"{self.windows_install_dir}\\uninstall.exe"',
            "QuietUninstallString": f'"{self.windows_install_dir}\\uninstall.exe" /S',
            "NoModify": "0x1",
            "NoRepair": "0x1",
        }
        for name, value in expected.items():
            with self.subTest(value=name):
                self.assertEqual(self.new_values.get(name), value)
        # Kilobytes, as the list of programs shows them: at least the program itself.
        self.assertGreaterEqual(int(self.new_values["EstimatedSize"], 16) * 1024,
                                len(self.new_exe))

    def test_the_third_party_notices_are_installed(self):
        self.assertEqual(self.notices, THIRD_PARTIES)

    def test_start_menu_shortcut_and_signed_uninstaller_are_installed(self):
        self.assertTrue(self.shortcut_present)
        self.assertTrue(self.uninstaller_present)
        self.assertEqual(self.uninstaller_check.returncode, 0, self.uninstaller_check.stdout)

    def test_the_shortcuts_describe_the_program(self):
        self.assertEqual(self.descriptions,
                         {"start menu": DESCRIPTION, "desktop": DESCRIPTION})

    def test_installed_program_uses_the_users_data_folder(self):
        run = self.run_with_runtime
        self.assertEqual(run.exit_code, 0, run.stderr)
        [created] = [c for c in run.calls
                     if c["call"] == "CreateWebViewEnvironmentWithOptionsInternal"]
        self.assertEqual(created["userDataFolder"],
                         rf"C:\users\{USER}\AppData\Local\com.fendrel.desktop")

    def test_installed_program_without_runtime_explains_and_ends_with_101(self):
        self.assertEqual(self.missing_probe.returncode, 0, self.missing_probe.stdout)
        self.assertIn(RUNTIME_MISSING, without_link_markup(self.missing_probe.stdout))
        self.assertEqual(self.missing_exit_code, 101)

    def test_uninstall_removes_the_program_and_keeps_the_data(self):
        self.assertEqual(self.uninstall.returncode, 0, self.uninstall.stderr)
        self.assertEqual(self.after_uninstall, {
            "files": False, "shortcut": False, "registration": False, "data": True})

    def test_uninstall_asked_to_remove_data_removes_it_too(self):
        self.assertTrue(self.desktop_shortcut)
        self.assertEqual(self.remove_all.returncode, 0, self.remove_all.stderr)
        self.assertEqual(self.after_remove_all, {
            "files": False, "desktop shortcut": False, "registration": False, "data": False})


class Wizard:
    """One interactive run of the new setup, its pages driven as a user would. The stand-in
    runtime is there (so no runtime page), and the program the finish page starts closes its
    window at once."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.folder = tempfile.mkdtemp(dir=WORK_DIR)
        self.log = os.path.join(self.folder, "calls.jsonl")
        events = os.path.join(self.folder, "events.jsonl")
        with open(events, "w", encoding="utf-8") as file:
            file.write(json.dumps({"event": "CloseWindow"}) + "\n")
        self.env = {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": windows_path(STANDIN_RUNTIME),
                    "FAKE_WEBVIEW2_LOG": windows_path(self.log),
                    "FAKE_WEBVIEW2_EVENTS": windows_path(events)}
        self.setup = prefix.start([os.path.join(NEW, setup_name(NEW_VERSION))], env=self.env)
        self.probes = []

    def press(self, *buttons):
        """Presses each button on the next page that shows it: the pages pressed on."""
        probe = self.prefix.probe("Fendrel Setup", *buttons, env=self.env)
        self.probes.append(probe)
        return pages(probe)

    def end(self):
        """Waits for the setup and what it started to end (ends them when a press failed):
        the setup's exit code. Then `program_ran` tells whether the installed program ran and
        set up its web view."""
        if any(probe.returncode != 0 for probe in self.probes):
            self.prefix.end_programs()
        code = self.setup.wait(timeout=WAIT)
        self.prefix.settle()
        calls = []
        if os.path.exists(self.log):
            with open(self.log, encoding="utf-8") as file:
                calls = [json.loads(line)["call"] for line in file if line.strip()]
        self.program_ran = "CreateWebViewEnvironmentWithOptionsInternal" in calls
        shutil.rmtree(self.folder, ignore_errors=True)
        return code


def bitmap_size(data):
    """Width and height of a BMP file's picture."""
    assert data[:2] == b"BM", "no BMP file"
    return (int.from_bytes(data[18:22], "little", signed=True),
            abs(int.from_bytes(data[22:26], "little", signed=True)))


class SetupWizard(unittest.TestCase):
    """The setup run by a user: a fresh install, whose directory page starts it with "Install";
    in another prefix, an upgrade over the older version, whose welcome says what is installed
    where and what it becomes, and whose components page starts it with "Upgrade"; in a third,
    the same version again, which says so and starts with "Install". They show the picture made
    from the product's icon."""

    @classmethod
    def setUpClass(cls):
        cls.windows_install_dir = rf"C:\users\{USER}\AppData\Local\Programs\Fendrel"
        key = rf"HKCU\{UNINSTALL}\com.fendrel.desktop"
        cls.prefixes = [Prefix("wizard"), Prefix("upgrade-wizard"), Prefix("reinstall-wizard")]
        fresh, upgrade, reinstall = cls.prefixes

        def shown_pictures(prefix):
            # Where the wizard puts its picture while it runs: its plug-ins folder, in the
            # user's temporary folder (which Wine keeps elsewhere than Windows does).
            pattern = prefix.drive_c("users", USER, "**", "ns*.tmp", "modern-wizard.bmp")
            return [read(path) for path in glob.glob(pattern, recursive=True)]

        wizard = Wizard(fresh)
        cls.fresh_pages = wizard.press("Next >", "Next >", "Install")
        cls.fresh_pictures = shown_pictures(fresh)
        cls.fresh_pages += wizard.press("Finish")
        cls.fresh_probes = wizard.probes
        cls.fresh_exit_code = wizard.end()
        cls.fresh_version = (fresh.registry(key) or {}).get("DisplayVersion")

        upgrade.wine([os.path.join(OLD, setup_name(OLD_VERSION)), "/S"])
        wizard = Wizard(upgrade)
        cls.upgrade_pages = wizard.press("Next >", "Upgrade")
        cls.upgrade_pictures = shown_pictures(upgrade)
        cls.upgrade_pages += wizard.press("Finish")
        cls.upgrade_probes = wizard.probes
        cls.upgrade_exit_code = wizard.end()
        cls.upgrade_program_ran = wizard.program_ran
        cls.upgraded_version = (upgrade.registry(key) or {}).get("DisplayVersion")
        cls.upgraded_exe = read(upgrade.local_app_data("Programs", "Fendrel", "fendrel.exe"))

        # The same version again, as a user who runs the setup a second time.
        reinstall.wine([os.path.join(NEW, setup_name(NEW_VERSION)), "/S"])
        wizard = Wizard(reinstall)
        cls.reinstall_pages = wizard.press("Next >", "Install", "Finish")
        cls.reinstall_probes = wizard.probes
        cls.reinstall_exit_code = wizard.end()

        with tempfile.TemporaryDirectory(dir=WORK_DIR) as folder:
            picture = os.path.join(folder, "wizard.bmp")
            subprocess.run([os.path.join(ROOT, "packaging", "windows", "wizard_bitmap.sh"),
                            os.path.join(ROOT, "icons", "icon.ico"), picture], check=True)
            cls.icon_picture = read(picture)

    @classmethod
    def tearDownClass(cls):
        for prefix in cls.prefixes:
            prefix.close()

    def assert_driven(self, probes, pages, count):
        for probe in probes:
            self.assertEqual(probe.returncode, 0, probe.stdout)
        self.assertEqual(len(pages), count)

    def assert_starts_the_installation(self, page, word):
        labels = buttons_on(page)
        self.assertIn(word, labels, page)
        self.assertFalse([label for label in labels if "Next" in label], page)

    def test_a_fresh_install_says_what_it_installs_and_starts_with_install(self):
        self.assert_driven(self.fresh_probes, self.fresh_pages, 4)
        welcome, components, directory, finish = self.fresh_pages
        self.assertIn(f"This setup installs Fendrel {NEW_VERSION}", welcome)
        self.assertNotIn("upgrade", welcome.lower())
        # Only the page right before the installation starts it.
        self.assertIn("Next >", buttons_on(components))
        self.assert_starts_the_installation(directory, "Install")
        self.assertIn(f"Fendrel {NEW_VERSION} has been installed", finish)
        self.assertEqual(self.fresh_exit_code, 0)
        self.assertEqual(self.fresh_version, NEW_VERSION)

    def test_an_upgrade_names_both_versions_and_starts_with_upgrade(self):
        self.assert_driven(self.upgrade_probes, self.upgrade_pages, 3)
        welcome, components, finish = self.upgrade_pages
        self.assertIn(f"Fendrel {OLD_VERSION} is installed in {self.windows_install_dir}.",
                      welcome)
        self.assertIn(f"This setup upgrades it to Fendrel {NEW_VERSION}.", welcome)
        self.assert_starts_the_installation(components, "Upgrade")
        self.assertIn("Click Upgrade to start the upgrade.", components)
        self.assertIn(f"Fendrel has been upgraded to {NEW_VERSION}.", finish)

    def test_the_same_version_again_says_so_and_starts_with_install(self):
        self.assert_driven(self.reinstall_probes, self.reinstall_pages, 3)
        welcome, components, finish = self.reinstall_pages
        self.assertIn(f"Fendrel {NEW_VERSION} is already installed in "
                      f"{self.windows_install_dir}.", welcome)
        self.assertIn("This setup installs it again.", welcome)
        self.assertNotIn("upgrade", welcome.lower())
        self.assert_starts_the_installation(components, "Install")
        self.assertIn(f"Fendrel {NEW_VERSION} has been installed again.", finish)
        self.assertEqual(self.reinstall_exit_code, 0)

    def test_pressing_upgrade_upgrades_and_the_finish_page_starts_the_program(self):
        self.assertEqual(self.upgrade_exit_code, 0)
        self.assertEqual(self.upgraded_version, NEW_VERSION)
        self.assertEqual(self.upgraded_exe, read(os.path.join(NEW, "fendrel.exe")))
        self.assertTrue(self.upgrade_program_ran)

    def test_the_wizard_shows_the_picture_made_from_the_icon(self):
        self.assertEqual(bitmap_size(self.icon_picture), (164, 314))
        for run, shown in (("fresh", self.fresh_pictures), ("upgrade", self.upgrade_pictures)):
            with self.subTest(run=run):
                self.assertEqual(len(shown), 1)
                self.assertTrue(shown[0] == self.icon_picture,
                                "the wizard shows another picture than the icon's")


def wait_for_window(title, env):
    """Waits (bounded) until a visible X window has this title: the program is up."""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               env=env, capture_output=True, text=True)
        if found.stdout.strip():
            return
        time.sleep(0.2)
    raise AssertionError(f"no window titled {title!r} within {WAIT} s")


class WhileTheProgramRuns(unittest.TestCase):
    """A silent upgrade or removal while the installed Fendrel runs changes nothing and says so
    with exit code 3; once it is closed, the upgrade goes through."""

    PROGRAM_RUNNING = 3

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix("running")
        p = cls.prefix
        install_dir = p.local_app_data("Programs", "Fendrel")
        windows_install_dir = rf"C:\users\{USER}\AppData\Local\Programs\Fendrel"
        key = rf"HKCU\{UNINSTALL}\com.fendrel.desktop"
        p.wine([os.path.join(OLD, setup_name(OLD_VERSION)), "/S"])

        # Without a runtime the program shows its error and runs until that is confirmed.
        shell = p.start([windows_install_dir + r"\fendrel.exe"])
        try:
            wait_for_window("Error", p.env)
            # Neither may wait for the whole prefix: the program is part of it.
            cls.upgrade = run_to_files(
                ["wine", os.path.join(NEW, setup_name(NEW_VERSION)), "/S"], p.env)
            cls.removal = run_to_files(
                ["wine", windows_install_dir + r"\uninstall.exe", "/S",
                 "_?=" + windows_install_dir], p.env)
            cls.while_running = {
                "program": read(os.path.join(install_dir, "fendrel.exe")),
                "uninstaller": os.path.exists(os.path.join(install_dir, "uninstall.exe")),
            }
        finally:
            p.probe("Error")
            shell.wait(timeout=WAIT)
            p.settle()
        # Read once the program is gone: a registry query waits for the whole prefix.
        cls.while_running["version"] = (p.registry(key) or {}).get("DisplayVersion")
        cls.after_close = p.wine([os.path.join(NEW, setup_name(NEW_VERSION)), "/S"])
        cls.upgraded = read(os.path.join(install_dir, "fendrel.exe"))

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()

    def test_upgrade_and_removal_change_nothing_and_fail(self):
        self.assertEqual(self.upgrade.returncode, self.PROGRAM_RUNNING, self.upgrade.stderr)
        self.assertEqual(self.removal.returncode, self.PROGRAM_RUNNING, self.removal.stderr)
        self.assertEqual(self.while_running, {
            "program": read(os.path.join(OLD, "fendrel.exe")), "uninstaller": True,
            "version": OLD_VERSION})

    def test_once_closed_the_upgrade_goes_through(self):
        self.assertEqual(self.after_close.returncode, 0, self.after_close.stderr)
        self.assertEqual(self.upgraded, read(os.path.join(NEW, "fendrel.exe")))


class OnePackageAtATime(unittest.TestCase):
    """The setup and the MSI would share the user's data folder and show two entries: each
    refuses while the other is installed, silently with a non-zero exit code."""

    OTHER_PACKAGE = 4

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix("both")
        p = cls.prefix
        setup = os.path.join(NEW, setup_name(NEW_VERSION))
        msi = os.path.join(NEW, msi_name(NEW_VERSION))
        per_user = p.local_app_data("Programs", "Fendrel", "fendrel.exe")
        per_machine = p.drive_c("Program Files", "Fendrel", "fendrel.exe")
        windows_install_dir = rf"C:\users\{USER}\AppData\Local\Programs\Fendrel"

        p.wine([setup, "/S"])
        cls.msi_over_setup = p.wine(["msiexec", "/i", msi, "/qn"])
        cls.msi_installed_anyway = os.path.exists(per_machine)
        p.wine([windows_install_dir + r"\uninstall.exe", "/S"])

        cls.msi_alone = p.wine(["msiexec", "/i", msi, "/qn"])
        cls.setup_over_msi = p.wine([setup, "/S"])
        cls.setup_installed_anyway = os.path.exists(per_user)

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()

    def test_the_msi_refuses_while_the_setup_is_installed(self):
        self.assertNotEqual(self.msi_over_setup.returncode, 0)
        self.assertFalse(self.msi_installed_anyway)

    def test_the_setup_refuses_while_the_msi_is_installed(self):
        self.assertEqual(self.msi_alone.returncode, 0, self.msi_alone.stderr)
        self.assertEqual(self.setup_over_msi.returncode, self.OTHER_PACKAGE)
        self.assertFalse(self.setup_installed_anyway)


def product_code(package):
    properties = subprocess.run(["msiinfo", "export", package, "Property"], check=True,
                                capture_output=True, text=True).stdout
    [code] = re.findall(r"^ProductCode\t(\{[0-9A-F-]+\})", properties, re.MULTILINE)
    return code


def package_code(package):
    summary = subprocess.run(["msiinfo", "suminfo", package], check=True, capture_output=True,
                             text=True).stdout
    [code] = re.findall(r"^Revision number \(UUID\): (\{[0-9A-F-]+\})", summary, re.MULTILINE)
    return code


class MsiPackageCode(unittest.TestCase):
    """Windows Installer takes two packages with one package code for the same bytes: any input
    that changes the package changes its code, and the same inputs give the same code."""

    def test_the_package_code_follows_every_input(self):
        exe = os.path.join(UNSIGNED_PACKAGES, "fendrel.exe")
        script = os.path.join(ROOT, "packaging", "windows", "build_packages.sh")
        with tempfile.TemporaryDirectory(dir=WORK_DIR) as folder:
            def code(name, epoch, program=exe):
                env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
                env.pop("FENDREL_SIGN_PKCS12", None)
                subprocess.run([script, program, NEW_VERSION, os.path.join(folder, name)],
                               env=env, check=True, capture_output=True)
                return package_code(os.path.join(folder, name, msi_name(NEW_VERSION)))

            changed_program = os.path.join(folder, "changed.exe")
            shutil.copyfile(exe, changed_program)
            with open(changed_program, "ab") as file:
                file.write(b"another build")
            first = code("first", 1700000000)
            self.assertEqual(code("again", 1700000000), first)
            self.assertNotEqual(code("later", 1700000001), first)
            self.assertNotEqual(code("changed", 1700000000, changed_program), first)


class PerMachinePackage(unittest.TestCase):
    """The MSI through Wine's msiexec: an older version, the new one over it, removal."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix("msi")
        p = cls.prefix
        cls.install_dir = p.drive_c("Program Files", "Fendrel")
        cls.data_dir = p.local_app_data("com.fendrel.desktop")

        cls.old_install = p.wine(["msiexec", "/i", os.path.join(OLD, msi_name(OLD_VERSION)),
                                  "/qn"])
        cls.old_exe = read(os.path.join(cls.install_dir, "fendrel.exe"))
        cls.old_products = cls.products()
        os.makedirs(cls.data_dir, exist_ok=True)
        with open(os.path.join(cls.data_dir, "Cookies"), "w") as file:
            file.write("signed in")

        cls.new_install = p.wine(["msiexec", "/i", os.path.join(NEW, msi_name(NEW_VERSION)),
                                  "/qn"])
        cls.new_exe = read(os.path.join(cls.install_dir, "fendrel.exe"))
        cls.notices = notices_in(cls.install_dir)
        cls.new_products = cls.products()
        # Wine's msiexec may put even per-machine shortcuts into the user's menu: the one found
        # is the one removal must take.
        menus = [p.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                           "Fendrel.lnk"), p.user_programs_menu("Fendrel.lnk")]
        cls.shortcut = next((menu for menu in menus if os.path.exists(menu)), None)
        cls.shortcut_present = cls.shortcut is not None

        cls.uninstall = p.wine(["msiexec", "/x", os.path.join(NEW, msi_name(NEW_VERSION)),
                                "/qn"])
        cls.after_uninstall = {
            "files": os.path.exists(os.path.join(cls.install_dir, "fendrel.exe")),
            "shortcut": any(os.path.exists(menu) for menu in menus),
            "registration": cls.products() != {},
            "data": os.path.exists(os.path.join(cls.data_dir, "Cookies")),
        }

    @classmethod
    def products(cls):
        """The list-of-programs entries of the old and the new package that exist, by key."""
        found = {}
        for package in (os.path.join(OLD, msi_name(OLD_VERSION)),
                        os.path.join(NEW, msi_name(NEW_VERSION))):
            key = rf"HKLM\{UNINSTALL}\{product_code(package)}"
            values = cls.prefix.registry(key)
            if values is not None:
                found[key] = values
        return found

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()

    def test_installs_succeed(self):
        self.assertEqual(self.old_install.returncode, 0, self.old_install.stderr)
        self.assertEqual(self.new_install.returncode, 0, self.new_install.stderr)

    def test_upgrade_replaces_the_older_version_in_place(self):
        self.assertEqual(self.old_exe, read(os.path.join(OLD, "fendrel.exe")))
        self.assertEqual(self.new_exe, read(os.path.join(NEW, "fendrel.exe")))
        [old_key] = self.old_products
        [new_key] = self.new_products
        self.assertNotEqual(old_key, new_key)
        self.assertEqual(self.old_products[old_key]["DisplayVersion"], OLD_VERSION)

    def test_registration_describes_the_product(self):
        [values] = self.new_products.values()
        expected = {"DisplayName": "Fendrel", "DisplayVersion": NEW_VERSION, "Publisher": "fendrel",
                    "NoModify": "0x1", "NoRepair": "0x1",
                    "InstallLocation": "C:\\Program Files\\Fendrel\\"}
        for name, value in expected.items():
            with self.subTest(value=name):
                self.assertEqual(values.get(name), value)
        self.assertTrue(self.shortcut_present)

    def test_removal_takes_the_program_and_keeps_the_data(self):
        self.assertEqual(self.uninstall.returncode, 0, self.uninstall.stderr)
        self.assertEqual(self.after_uninstall, {
            "files": False, "shortcut": False, "registration": False, "data": True})

    def test_the_third_party_notices_are_installed(self):
        self.assertEqual(self.notices, THIRD_PARTIES)


if __name__ == "__main__":
    unittest.main(verbosity=2)
