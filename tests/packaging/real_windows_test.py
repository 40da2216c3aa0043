#!/usr/bin/env python3
"""The setup and the MSI on a real Windows machine with the WebView2 runtime (the Windows-runner
workflow): each installs silently, the installed program starts, shows its window and ends with
0 when it is closed, an upgrade replaces the older version (for the setup: not while the program
runs, which ends a silent upgrade with 3), and removal takes the program. Needs administrator rights for the MSI (hosted runners have them).

  real_windows_test.py <folder of the new packages> <folder of the old packages>
"""
import ctypes
import ctypes.wintypes
import glob
import os
import subprocess
import sys
import time
import unittest
import winreg

NEW, OLD = (os.path.abspath(folder) for folder in sys.argv[1:3])
del sys.argv[1:3]
WAIT = 120  # seconds for any one step
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
user32 = ctypes.WinDLL("user32", use_last_error=True)


def package(folder, pattern):
    [path] = glob.glob(os.path.join(folder, pattern))
    return path


def version_of(path):
    return os.path.basename(path).split("-")[1]


OLD_VERSION = version_of(package(OLD, "*-setup.exe"))
NEW_VERSION = version_of(package(NEW, "*-setup.exe"))


def wait_until(condition, what):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.25)
    raise AssertionError(f"timed out waiting for {what}")


def registered(root, key):
    """The values of a key, or None when there is none."""
    try:
        with winreg.OpenKey(root, key, 0, winreg.KEY_READ | winreg.KEY_WOW64_64KEY) as opened:
            values, index = {}, 0
            while True:
                try:
                    name, data, _ = winreg.EnumValue(opened, index)
                except OSError:
                    return values
                values[name] = data
                index += 1
    except FileNotFoundError:
        return None


def main_window_of(pid):
    """The visible top-level window titled "Fendrel" of the process, or None."""
    found = []

    @ctypes.WINFUNCTYPE(ctypes.wintypes.BOOL, ctypes.wintypes.HWND, ctypes.wintypes.LPARAM)
    def visit(hwnd, _):
        owner = ctypes.wintypes.DWORD()
        user32.GetWindowThreadProcessId(hwnd, ctypes.byref(owner))
        title = ctypes.create_unicode_buffer(64)
        user32.GetWindowTextW(hwnd, title, 64)
        if owner.value == pid and user32.IsWindowVisible(hwnd) and title.value == "Fendrel":
            found.append(hwnd)
        return True

    user32.EnumWindows(visit, 0)
    return found[0] if found else None


class RunningProgram:
    """The installed program, started as a user would, with its window shown."""

    def __init__(self, exe):
        self.process = subprocess.Popen([exe])
        self.window = None

        def shown():
            self.window = main_window_of(self.process.pid)
            return self.window is not None or self.process.poll() is not None
        wait_until(shown, "the program's window")
        if self.window is None:
            raise AssertionError(f"the program ended with {self.process.returncode} "
                                 "without showing its window")

    def close(self):
        """Closes the window as its close button does; the program ends with 0."""
        WM_CLOSE = 0x0010
        user32.PostMessageW(self.window, WM_CLOSE, 0, 0)
        return self.process.wait(timeout=WAIT)


class PerUserSetup(unittest.TestCase):
    def start_close_and_upgrade(self, exe, upgrade, version_now):
        """The installed program starts, blocks a silent upgrade while it runs and lets it
        through once closed; the new version starts too."""
        program = RunningProgram(exe)
        try:
            self.assertEqual(upgrade(), 3, "a silent upgrade while the program runs")
            self.assertEqual(version_now(), OLD_VERSION)
        finally:
            self.assertEqual(program.close(), 0, "the program's exit code after its window closed")
        self.assertEqual(upgrade(), 0, "the silent upgrade once the program is closed")
        self.assertEqual(version_now(), NEW_VERSION)
        program = RunningProgram(exe)
        self.assertEqual(program.close(), 0)

    def test_install_run_upgrade_remove(self):
        key = UNINSTALL + r"\com.fendrel.desktop"
        folder = os.path.join(os.environ["LOCALAPPDATA"], "Programs", "Fendrel")
        exe = os.path.join(folder, "fendrel.exe")

        def setup(source):
            return subprocess.run([package(source, "*-setup.exe"), "/S"], timeout=WAIT).returncode

        self.assertEqual(setup(OLD), 0)
        self.start_close_and_upgrade(exe, lambda: setup(NEW),
                                     lambda: registered(winreg.HKEY_CURRENT_USER, key)
                                     ["DisplayVersion"])
        removal = subprocess.run([os.path.join(folder, "uninstall.exe"), "/S", f"_?={folder}"],
                                 timeout=WAIT)
        self.assertEqual(removal.returncode, 0)
        self.assertFalse(os.path.exists(exe))
        self.assertIsNone(registered(winreg.HKEY_CURRENT_USER, key))


class PerMachinePackage(unittest.TestCase):
    def test_install_run_upgrade_remove(self):
        exe = os.path.join(os.environ["ProgramFiles"], "Fendrel", "fendrel.exe")

        def msiexec(*args):
            return subprocess.run(["msiexec", *args, "/qn"], timeout=WAIT).returncode

        def installed_version():
            with winreg.OpenKey(winreg.HKEY_LOCAL_MACHINE, UNINSTALL, 0,
                                winreg.KEY_READ | winreg.KEY_WOW64_64KEY) as products:
                for index in range(winreg.QueryInfoKey(products)[0]):
                    values = registered(winreg.HKEY_LOCAL_MACHINE,
                                        UNINSTALL + "\\" + winreg.EnumKey(products, index))
                    if values and values.get("DisplayName") == "Fendrel":
                        return values["DisplayVersion"]
            return None

        self.assertEqual(msiexec("/i", package(OLD, "*.msi")), 0)
        self.assertEqual(installed_version(), OLD_VERSION)
        # A running program's files are Windows Installer's to handle (it asks or schedules a
        # restart), so the upgrade here runs with the program closed.
        self.assertEqual(RunningProgram(exe).close(), 0)
        self.assertEqual(msiexec("/i", package(NEW, "*.msi")), 0)
        self.assertEqual(installed_version(), NEW_VERSION)
        self.assertEqual(RunningProgram(exe).close(), 0)
        self.assertEqual(msiexec("/x", package(NEW, "*.msi")), 0)
        self.assertFalse(os.path.exists(exe))
        self.assertIsNone(installed_version())


if __name__ == "__main__":
    unittest.main(verbosity=2)
