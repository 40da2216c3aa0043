#!/usr/bin/python3
"""The setup's runtime check against the program's own, under Wine: for each runtime state the
two agree on whether a WebView2 runtime is there. Run by run_windows.sh beside
windows_packages_test.py, whose environment and helpers it shares."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from windows_packages_test import (DOWNLOAD_PAGE, NEW, NEW_VERSION, STANDIN_RUNTIME, USER, WAIT,
                                   WORK_DIR, Prefix, pages, programs_in, setup_name, windows_path)

# The setup's page after its welcome without a runtime: the shell's words, the download page as
# a link.
RUNTIME_PAGE = (
    "Static: Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it "
    f"from\nButton: {DOWNLOAD_PAGE}\nStatic: You may have it installed on another user account, "
    "but it is not available for this one.\n")


def shows_runtime_page(probe):
    return RUNTIME_PAGE in pages(probe)[-1]


class SetupRuntimeCheck(unittest.TestCase):
    """The setup looks for the runtime as the shell does and, without one, says so in the
    shell's words right after its welcome, before it installs."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix("check")

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()

    def after_welcome(self, env, press="Cancel", then_file=None):
        """What the page after the welcome of the setup, started without arguments, shows;
        `press` names the button or link the probe then presses there, and the setup is left
        once `then_file` has content."""
        setup = self.prefix.start([os.path.join(NEW, setup_name(NEW_VERSION))], env=env)
        try:
            probe = self.prefix.probe("Fendrel Setup", "Next >", press, env=env)
            if probe.returncode != 0:
                # What was left of the setup, for a failure's report.
                state = "still running" if setup.poll() is None else f"ended with {setup.poll()}"
                probe.stdout += (f"\n(the setup: {state}; the prefix's programs: "
                                 f"{programs_in(self.prefix.path)})")
            deadline = time.monotonic() + WAIT
            while (then_file and probe.returncode == 0 and time.monotonic() < deadline
                   and not (os.path.exists(then_file) and os.path.getsize(then_file) > 0)):
                time.sleep(0.2)
            return probe
        finally:
            # The setup now waits on that page, or ends; nothing here needs it any longer.
            self.prefix.end_programs()
            setup.wait(timeout=WAIT)

    def test_without_runtime_the_setup_says_so_after_its_welcome_with_a_link_that_opens(self):
        # What the system opens an address with: here, a command that writes it down.
        opened = self.prefix.drive_c("opened.txt")
        self.set_registry([], [(r"HKEY_LOCAL_MACHINE\Software\Classes\https\shell\open\command",
                                None, r'cmd.exe /c echo %1> C:\opened.txt')])
        probe = self.after_welcome({}, press=DOWNLOAD_PAGE, then_file=opened)
        self.assertEqual(probe.returncode, 0, probe.stdout)
        self.assertTrue(shows_runtime_page(probe), probe.stdout)
        with open(opened, encoding="utf-8", errors="replace") as file:
            self.assertEqual(file.read().strip(), DOWNLOAD_PAGE)

    def program_finds_runtime(self, env):
        """Whether the installed program finds a runtime: with one (the stand-in, which closes
        the window) it ends with 0; without, it shows its error, confirmed here, and ends with
        101."""
        with tempfile.TemporaryDirectory(dir=WORK_DIR) as folder:
            events = os.path.join(folder, "events.jsonl")
            with open(events, "w", encoding="utf-8") as file:
                file.write(json.dumps({"event": "CloseWindow"}) + "\n")
            run_env = dict(env, FAKE_WEBVIEW2_EVENTS=windows_path(events),
                           FAKE_WEBVIEW2_LOG=windows_path(os.path.join(folder, "log.jsonl")))
            shell = self.prefix.start([self.exe], env=run_env)
            deadline = time.monotonic() + WAIT
            while shell.poll() is None and time.monotonic() < deadline:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Error$"],
                                       env=self.prefix.env, capture_output=True, text=True)
                if found.stdout.strip():
                    self.prefix.probe("Error", env=run_env)
                    break
                time.sleep(0.2)
            code = shell.wait(timeout=WAIT)
            self.prefix.settle()
            self.assertIn(code, (0, 101))
            return code == 0

    def test_the_setup_and_the_program_agree_on_every_runtime_state(self):
        p = self.prefix
        p.wine([os.path.join(NEW, setup_name(NEW_VERSION)), "/S"])
        self.exe = rf"C:\users\{USER}\AppData\Local\Programs\Fendrel\fendrel.exe"
        # An installed runtime of the beta channel: a copy of the stand-in in a version folder.
        installed = p.drive_c("runtime", "EdgeWebView", "Application", "120.0.0.0")
        shutil.copytree(STANDIN_RUNTIME, installed)
        too_old = p.drive_c("runtime", "EdgeWebView", "Application", "85.0.0.0")
        shutil.copytree(STANDIN_RUNTIME, too_old)
        browser_folder = p.drive_c("runtime", "Edge", "Application")
        shutil.copytree(STANDIN_RUNTIME, browser_folder)
        # The 32-bit view of the machine's registrations, as a 64-bit prefix stores it.
        client_state = r"HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\EdgeUpdate\ClientState"
        beta = client_state + r"\{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"
        canary = client_state + r"\{65C35B14-6C1D-4122-AC46-7148CC9D6497}"
        policies = r"Software\Policies\Microsoft\Edge\WebView2"
        machine_policies = rf"HKEY_LOCAL_MACHINE\{policies}"
        user_policies = rf"HKEY_CURRENT_USER\{policies}"
        standin = windows_path(STANDIN_RUNTIME)
        beta_runtime = (beta, "EBWebView", r"C:\runtime\EdgeWebView\Application\120.0.0.0")

        cases = [
            # (what, registry values (key, name, text or number), environment, runtime found)
            ("nothing", [], {}, False),
            ("a folder named by the environment", [],
             {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": standin}, True),
            ("a folder named by the machine's policy for fendrel.exe",
             [(machine_policies + r"\BrowserExecutableFolder", "fendrel.exe", standin)], {}, True),
            ("the browser's own folder, without a closing separator", [],
             {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": r"C:\runtime\EDGE\Application"}, False),
            ("an installed beta runtime", [beta_runtime], {}, True),
            ("an installed beta runtime, the environment allowing only stable", [beta_runtime],
             {"WEBVIEW2_RELEASE_CHANNELS": "0"}, False),
            ("an installed beta runtime, the user's policy allowing beta, as a number",
             [beta_runtime, (user_policies + r"\ReleaseChannels", "*", 1)], {}, True),
            ("an installed beta runtime, the machine's policy allowing canary and nonsense",
             [beta_runtime, (machine_policies + r"\ReleaseChannels", "fendrel.exe", " 3, x")],
             {}, False),
            ("an installed canary runtime too old to host the shell",
             [(canary, "EBWebView", r"C:\runtime\EdgeWebView\Application\85.0.0.0")], {}, False),
        ]
        touched = (beta, canary, machine_policies, user_policies)
        for what, values, env, found in cases:
            with self.subTest(state=what):
                self.set_registry(touched, values)
                page = self.after_welcome(env)
                self.assertEqual(page.returncode, 0, page.stdout)
                setup_says_missing = shows_runtime_page(page)
                self.assertEqual(self.program_finds_runtime(env), found, "the program")
                self.assertEqual(not setup_says_missing, found, "the setup")

    def set_registry(self, cleared, values):
        """Deletes the keys `cleared`, then writes `values` (key, name or None, text or
        number), in one regedit run."""
        def quoted(text):
            return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'
        lines = ["REGEDIT4", ""] + [f"[-{key}]" for key in cleared] + [""]
        for key, name, data in values:
            value = f"dword:{data:08x}" if isinstance(data, int) else quoted(data)
            # No name: the key's default value.
            lines += [f"[{key}]", f"{'@' if name is None else quoted(name)}={value}", ""]
        with tempfile.TemporaryDirectory(dir=WORK_DIR) as folder:
            file = os.path.join(folder, "state.reg")
            with open(file, "w", encoding="ascii", newline="\r\n") as out:
                out.write("\n".join(lines) + "\n")
            result = self.prefix.wine(["regedit", "/S", windows_path(file)])
            self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
