#!/usr/bin/env python3
"""The web view host end to end: the real fendrel.exe under Wine, with the WebView2 stand-in
runtime found through WEBVIEW2_BROWSER_EXECUTABLE_FOLDER. The stand-in logs every call it gets
and raises the page events each test scripts; the tests read the log.

Environment: FENDREL_EXE, DIALOG_PROBE, STANDIN_RUNTIME, WINE_RUN, START_URL.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

if not os.environ.get("DISPLAY"):
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24",
                           sys.executable, *sys.argv])

FENDREL = os.environ["FENDREL_EXE"]
EXIT_PROBE = os.environ["EXIT_PROBE_EXE"]
DIALOG_PROBE = os.environ["DIALOG_PROBE"]
RUNTIME = os.environ["STANDIN_RUNTIME"]
WINE_RUN = os.environ["WINE_RUN"]
START_URL = os.environ["START_URL"]

CHANNEL_SCRIPT = ("Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: "
                  "s => window.chrome.webview.postMessage(s) }) });")
REMOTE_PAGE = "https://app.fendrel.org"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def ipc_request(command, body="{}", origin=REMOTE_PAGE, key="$INVOKE_KEY"):
    return {"event": "WebResourceRequested", "method": "POST",
            "uri": "http://ipc.localhost/" + command.replace(":", "%3A").replace("|", "%7C"),
            "headers": [["Origin", origin], ["Sorel-Invoke-Key", key],
                        ["Sorel-Callback", "1"], ["Sorel-Error", "2"],
                        ["Content-Type", "application/json"]],
            "body": body}


class Run:
    """One run of fendrel.exe: its exit code, standard error and the stand-in's log."""

    def __init__(self, events, env=None, runtime=True, probe=None, exe=FENDREL):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "calls.jsonl")
            scripted = os.path.join(folder, "events.jsonl")
            with open(scripted, "w", encoding="utf-8") as file:
                for event in events:
                    file.write(json.dumps(event) + "\n")
            run_env = dict(os.environ, FAKE_WEBVIEW2_LOG=windows_path(log),
                           FAKE_WEBVIEW2_EVENTS=windows_path(scripted), **(env or {}))
            if runtime:
                run_env["WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = windows_path(RUNTIME)
            else:
                run_env.pop("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", None)
            shell = subprocess.Popen([WINE_RUN, exe], env=run_env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            self.probe = None
            if probe:
                self.probe = subprocess.run([WINE_RUN, *probe], env=run_env, timeout=120,
                                            capture_output=True, text=True)
            try:
                _, stderr = shell.communicate(timeout=120)
            except subprocess.TimeoutExpired:
                shell.kill()
                _, stderr = shell.communicate()
            self.exit_code = shell.returncode
            self.stderr = stderr.decode("utf-8", "replace")
            self.calls = []
            if os.path.exists(log):
                with open(log, encoding="utf-8") as file:
                    self.calls = [json.loads(line) for line in file if line.strip()]

    def named(self, name):
        return [call for call in self.calls if call["call"] == name]

    def index(self, name):
        names = [call["call"] for call in self.calls]
        return names.index(name)

    def last_index(self, name):
        names = [call["call"] for call in self.calls]
        return len(names) - 1 - names[::-1].index(name)


class CreationAndPages(unittest.TestCase):
    """One run in which the page sends what a hosted page can send."""

    @classmethod
    def setUpClass(cls):
        padded = json.dumps({"pad": "x" * 4989})
        assert len(padded) == 5000
        cls.shell = Run([
            ipc_request("plugin:app|version"),
            dict(ipc_request("plugin:app|version", body=padded), uri="http://ipc.localhost/big"),
            {"event": "WebResourceRequested", "method": "GET",
             "uri": "http://sorel.localhost/index.html", "headers": []},
            {"event": "WebResourceRequested", "method": "GET",
             "uri": REMOTE_PAGE + "/api/records", "headers": []},
            {"event": "WebMessageReceived", "source": REMOTE_PAGE + "/login",
             "message": json.dumps({"cmd": "plugin:app|version", "callback": 11, "error": 12,
                                    "payload": {}, "__SOREL_INVOKE_KEY__": "$INVOKE_KEY"})},
            {"event": "WebMessageReceived", "source": REMOTE_PAGE + "/login",
             "message": {"cmd": "not text"}},
            {"event": "NewWindowRequested", "uri": "https://example.org/"},
            {"event": "NavigationStarting", "uri": REMOTE_PAGE + "/records"},
            {"event": "ReadDropTargets"},
            {"event": "MoveWindow", "x": 40, "y": 30},
            {"event": "CloseWindow"},
        ])

    def test_runs_to_a_clean_exit(self):
        self.assertEqual(self.shell.exit_code, 0, self.shell.stderr)
        self.assertEqual(self.shell.stderr, "")
        # The main window's destruction releases the controller.
        self.assertEqual(len(self.shell.named("ICoreWebView2Controller::Close")), 1)

    def test_environment_is_created_for_the_users_data_folder(self):
        [created] = self.shell.named("CreateWebViewEnvironmentWithOptionsInternal")
        self.assertRegex(created["userDataFolder"],
                         r"^C:\\users\\[^\\]+\\AppData\\Local\\com\.fendrel\.desktop$")
        options = created["options"]
        self.assertEqual(options["additionalBrowserArguments"],
                         "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
                         "--autoplay-policy=no-user-gesture-required")
        self.assertRegex(options["language"], r"^[a-z]{2,3}(-[A-Za-z0-9]+)*$")
        self.assertFalse(options["areBrowserExtensionsEnabled"])
        self.assertEqual(options["scrollBarStyle"], 0)
        [private] = self.shell.named("ICoreWebView2ControllerOptions::put_IsInPrivateModeEnabled")
        self.assertFalse(private["value"])
        [controller] = self.shell.named("ICoreWebView2Environment::CreateCoreWebView2Controller")
        self.assertTrue(controller["parentIsWindow"])

    def test_settings_have_the_specified_values(self):
        expected = {
            "ICoreWebView2Settings::put_IsStatusBarEnabled": False,
            "ICoreWebView2Settings::put_AreDefaultContextMenusEnabled": True,
            "ICoreWebView2Settings::put_IsZoomControlEnabled": False,
            "ICoreWebView2Settings::put_AreDevToolsEnabled": False,
            "ICoreWebView2Settings::put_IsScriptEnabled": True,
            "ICoreWebView2Settings4::put_IsGeneralAutofillEnabled": True,
            "ICoreWebView2Settings5::put_IsPinchZoomEnabled": False,
            "ICoreWebView2Settings6::put_IsSwipeNavigationEnabled": False,
            "ICoreWebView2Settings9::put_IsNonClientRegionSupportEnabled": True,
            "ICoreWebView2Profile::put_PreferredColorScheme": 1,  # light, as Wine's theme
            "ICoreWebView2Controller::put_IsVisible": True,
            "ICoreWebView2Controller4::put_AllowExternalDrop": False,
        }
        for call, value in expected.items():
            with self.subTest(call=call):
                self.assertEqual([c["value"] for c in self.shell.named(call)], [value])
        # Left at the browser's defaults.
        for call in ("ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled",
                     "ICoreWebView2Settings2::put_UserAgent"):
            self.assertEqual(self.shell.named(call), [], call)
        [focus] = self.shell.named("ICoreWebView2Controller::MoveFocus")
        self.assertEqual(focus["reason"], 0)

    def test_page_bridge_is_registered_before_the_first_navigation(self):
        scripts = [c["script"] for c in self.shell.named(
            "ICoreWebView2::AddScriptToExecuteOnDocumentCreated")]
        self.assertEqual(scripts[0], CHANNEL_SCRIPT)
        # Marker, request transport, metadata, core bundle, then the path, event and window
        # modules, each told apart by what only it defines.
        markers = ["'isSorel'", "const invokeKey", "'metadata'", "convertFileSrc",
                   "'path'", "__SOREL_EVENT_PLUGIN_INTERNALS__", "data-sorel-drag-region"]
        self.assertEqual(len(scripts), 1 + len(markers))
        for script, marker in zip(scripts[1:], markers):
            self.assertIn(marker, script)
        filters = self.shell.named(
            "ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds")
        self.assertEqual([(f["uri"], f["context"], f["kinds"]) for f in filters],
                         [("http://ipc.*", 0, 0xFFFFFFFF), ("http://sorel.*", 0, 0xFFFFFFFF)])
        [navigate] = self.shell.named("ICoreWebView2::Navigate")
        self.assertEqual(navigate["uri"], START_URL)
        navigated = self.shell.index("ICoreWebView2::Navigate")
        for call in ("ICoreWebView2::AddScriptToExecuteOnDocumentCreated",
                     "ICoreWebView2::add_WebMessageReceived",
                     "ICoreWebView2::add_WebResourceRequested",
                     "ICoreWebView2::add_NavigationStarting",
                     "ICoreWebView2::add_NewWindowRequested",
                     "ICoreWebView2::add_WindowCloseRequested",
                     "ICoreWebView2Settings::put_IsScriptEnabled"):
            self.assertLess(self.shell.last_index(call), navigated, call)
        self.assertLess(self.shell.index("ICoreWebView2::add_WebMessageReceived"),
                        self.shell.index("ICoreWebView2_22::"
                                       "AddWebResourceRequestedFilterWithRequestSourceKinds"))

    def test_web_view_fills_the_client_area(self):
        bounds = self.shell.named("ICoreWebView2Controller::put_Bounds")
        self.assertTrue(bounds)
        left, top, right, bottom = bounds[0]["value"]
        self.assertEqual((left, top), (0, 0))
        self.assertGreater(right, 1024)
        self.assertGreater(bottom, 640)

    def answered(self, uri):
        found = [c for c in self.shell.named("event:WebResourceRequested") if c["uri"] == uri]
        self.assertEqual(len(found), 1, uri)
        return found[0]

    def test_remote_scheme_request_is_refused(self):
        response = self.answered("http://ipc.localhost/plugin%3Aapp%7Cversion")["response"]
        self.assertEqual(response["status"], 200)
        self.assertIn("Sorel-Response: error", response["headers"])
        self.assertIn("Access-Control-Allow-Origin: *", response["headers"])
        self.assertEqual(json.loads(response["body"]),
                         "Command plugin:app|version not allowed by ACL")

    def test_request_body_reaches_the_handler_whole(self):
        # A body cut anywhere before its last byte is not JSON, and would be answered 500.
        response = self.answered("http://ipc.localhost/big")["response"]
        self.assertEqual(response["status"], 200, response["body"])
        self.assertEqual(json.loads(response["body"]), "Command big not allowed by ACL")

    def test_the_browsers_window_takes_drops_through_the_shell(self):
        [targets] = self.shell.named("dropTargets")
        self.assertTrue(targets["browserWindow"])

    def test_a_window_move_is_told_to_the_browser(self):
        moved = self.shell.index("event:MoveWindow")
        told = [i for i, c in enumerate(self.shell.calls)
                if c["call"] == "ICoreWebView2Controller::NotifyParentWindowPositionChanged"]
        self.assertTrue([i for i in told if i > moved], "no notification after the move")

    def test_content_scheme_has_no_pages(self):
        response = self.answered("http://sorel.localhost/index.html")["response"]
        self.assertEqual((response["status"], response["body"]), (404, ""))

    def test_other_requests_are_left_to_the_browser(self):
        request = self.answered(REMOTE_PAGE + "/api/records")
        self.assertEqual(request.get("filtered"), False)
        self.assertNotIn("response", request)

    def test_posted_message_is_answered_by_script(self):
        scripts = [c["script"] for c in self.shell.named("ICoreWebView2::ExecuteScript")]
        self.assertEqual(scripts, ['window.__SOREL_INTERNALS__.runCallback(12, '
                                   '"Command plugin:app|version not allowed by ACL")'])

    def test_new_window_request_opens_nothing(self):
        [event] = self.shell.named("event:NewWindowRequested")
        self.assertTrue(event["handled"])

    def test_navigation_of_the_hosted_application_proceeds(self):
        [event] = self.shell.named("event:NavigationStarting")
        self.assertFalse(event["cancel"])


class Subscriptions(unittest.TestCase):
    def test_every_handler_is_removed_when_the_window_goes(self):
        run = Run([{"event": "CloseWindow"}])
        self.assertEqual(run.exit_code, 0, run.stderr)
        added = [c["call"] for c in run.calls if "::add_" in c["call"]]
        self.assertTrue(added)
        for call in added:
            with self.subTest(call=call):
                removed = call.replace("::add_", "::remove_")
                self.assertGreater(run.last_index(removed), run.index(call))


class FailuresThatEndNothing(unittest.TestCase):
    """Failures after creation are reported on the error stream; the program goes on."""

    CONTENT = "http://sorel.localhost/index.html"

    def run_failing(self, failure, events, close=None):
        run = Run(events + [close or {"event": "CloseWindow"}],
                  env={"FAKE_WEBVIEW2_FAIL": failure})
        self.assertEqual(run.exit_code, 0, run.stderr)
        return run

    def content_request(self):
        return {"event": "WebResourceRequested", "method": "GET", "uri": self.CONTENT,
                "headers": []}

    def test_an_answer_the_browser_refuses_becomes_a_bare_500(self):
        run = self.run_failing("response:0x8007000E", [self.content_request()])
        [request] = [c for c in run.named("event:WebResourceRequested")
                     if c["uri"] == self.CONTENT]
        self.assertEqual(request["response"], {"status": 500, "reason": "Internal Server Error",
                                               "headers": [], "body": ""})
        self.assertIn("Could not create the WebView2 response", run.stderr)
        self.assertIn("(HRESULT 0x8007000E)", run.stderr)

    def test_a_request_without_any_answer_never_goes_on(self):
        # Closed once both the answer and the bare one were refused: the request stays open.
        run = self.run_failing("any_response:0x8007000E", [self.content_request()],
                               close={"event": "CloseWindow", "afterRefusedResponses": 2})
        # Completed without an answer, the browser would fetch it from the network.
        self.assertEqual([c for c in run.named("event:WebResourceRequested")
                          if c["uri"] == self.CONTENT], [])
        self.assertIn("Could not create a bare WebView2 response", run.stderr)

    def test_a_request_that_cannot_be_read_is_answered_400_with_the_reason(self):
        cases = [("request_method", "Could not read the request method"),
                 ("request_headers", "Could not read the request headers"),
                 ("request_content", "Could not read the request body")]
        for step, reason in cases:
            with self.subTest(step=step):
                request = dict(self.content_request(), method="POST", body="{}")
                run = self.run_failing(step + ":0x80004005", [request])
                [answered] = [c for c in run.named("event:WebResourceRequested")
                              if c["uri"] == self.CONTENT]
                self.assertEqual(answered["response"]["status"], 400)
                self.assertIn(reason, answered["response"]["reason"])
                self.assertIn("0x80004005", answered["response"]["reason"])

    def test_a_failed_script_run_is_reported(self):
        message = {"event": "WebMessageReceived", "source": REMOTE_PAGE + "/login",
                   "message": json.dumps({"cmd": "plugin:app|version", "callback": 1,
                                          "error": 2, "payload": {},
                                          "__SOREL_INVOKE_KEY__": "$INVOKE_KEY"})}
        # Closed once the program has heard of the failed run, which comes after the answer.
        run = self.run_failing("execute_script:0x80004005", [message],
                               close={"event": "CloseWindow", "afterScripts": 1})
        self.assertTrue(run.named("ICoreWebView2::ExecuteScript"))
        self.assertIn("Could not run a script in the web view", run.stderr)
        self.assertIn("(HRESULT 0x80004005)", run.stderr)


class CloseDuringCreation(unittest.TestCase):
    """The user closes the window while the web view is being made, as one who gives up on a
    slow runtime does: the program ends at once with 0 and no report, whether the runtime
    answers late or never. A real failure of the same steps stays a start-up failure."""

    def test_a_close_during_each_wait_is_the_normal_end(self):
        for step in ("environment", "controller", "page_script"):
            for when in ("late", "never"):
                with self.subTest(step=step, when=when):
                    run = Run([], env={"FAKE_WEBVIEW2_HOLD": f"{step}:{when}"})
                    [hold] = run.named("hold")
                    self.assertEqual((hold["step"], hold["windows"]), (step, 1))
                    self.assertEqual(run.exit_code, 0, run.stderr)
                    self.assertEqual(run.stderr, "")
                    self.assertEqual(run.named("ICoreWebView2::Navigate"), [])

    def test_the_end_does_not_unwind(self):
        # A build that reports leaving the apartment and releasing a static object: after the
        # last window the process ends at once, so the browser's objects are never released
        # once COM is gone, and a thread that does not return cannot hold the end back.
        for hold in (None, "controller:never"):
            with self.subTest(hold=hold):
                run = Run([{"event": "CloseWindow"}], exe=EXIT_PROBE,
                          env={"FAKE_WEBVIEW2_HOLD": hold} if hold else None)
                self.assertEqual((run.exit_code, run.stderr), (0, ""))

    def test_a_failure_without_a_close_stays_a_startup_failure(self):
        run = Run([], env={"FAKE_WEBVIEW2_FAIL": "controller:0x80070057"})
        self.assertEqual(run.exit_code, 101)
        self.assertIn("0x80070057", run.stderr)


class PageLimits(unittest.TestCase):
    """A body and a message over the 64 MiB limit are refused, and the shell keeps answering."""

    LIMIT = 64 * 1024 * 1024

    def test_over_the_limit_is_refused_and_the_shell_keeps_answering(self):
        message = json.dumps({"cmd": "plugin:app|version", "callback": 1, "error": 2,
                              "payload": "", "__SOREL_INVOKE_KEY__": "$INVOKE_KEY"})
        oversized = message.replace('"payload": ""',
                                    '"payload": "' + "x" * (self.LIMIT + 1 - len(message)) + '"')
        self.assertEqual(len(oversized), self.LIMIT + 1)
        run = Run([
            dict(ipc_request("plugin:app|version", body="x" * (self.LIMIT + 1)),
                 uri="http://ipc.localhost/over"),
            {"event": "WebMessageReceived", "source": REMOTE_PAGE + "/login",
             "message": oversized},
            dict(ipc_request("plugin:app|version"), uri="http://ipc.localhost/after"),
            {"event": "CloseWindow"},
        ])
        self.assertEqual(run.exit_code, 0, run.stderr)
        answers = {c["uri"]: c["response"] for c in run.named("event:WebResourceRequested")}
        over = answers["http://ipc.localhost/over"]
        self.assertEqual((over["status"], over["body"]), (413, "request body too large"))
        self.assertIn("Access-Control-Allow-Origin: *", over["headers"])
        self.assertEqual(json.loads(answers["http://ipc.localhost/after"]["body"]),
                         "Command after not allowed by ACL")
        # The stand-in puts the 20-character key in place of "$INVOKE_KEY": 9 more.
        self.assertEqual(run.stderr.strip(), f"a page message of {self.LIMIT + 10} bytes was "
                                             f"dropped: the limit is {self.LIMIT} bytes")
        self.assertEqual(run.named("ICoreWebView2::ExecuteScript"), [])


class WindowStates(unittest.TestCase):
    def test_web_view_covers_the_client_area_in_every_state_but_minimised(self):
        minimize, maximize, restore = 6, 3, 9
        run = Run([{"event": "ShowWindow", "command": command}
                   for command in (restore, minimize, restore, maximize, minimize)] +
                  [{"event": "CloseWindow"}])
        self.assertEqual(run.exit_code, 0, run.stderr)
        # After each change, the last bounds the web view was given.
        bounds = None
        seen = []
        for call in run.calls:
            if call["call"] == "ICoreWebView2Controller::put_Bounds":
                bounds = call["value"]
            elif call["call"] == "event:ShowWindow":
                seen.append((call["command"], call["client"], bounds))
        self.assertEqual(len(seen), 5)
        restored = seen[0][1]
        self.assertNotEqual(restored, seen[3][1], "maximised and restored sizes differ")
        before = None
        for command, client, last in seen:
            with self.subTest(command=command, client=client):
                if command == minimize:
                    # Untouched: still the bounds from before minimising.
                    self.assertEqual(last, before)
                    self.assertNotEqual(client, last[2:])
                else:
                    self.assertEqual(last, [0, 0, *client])
            before = last


class Focus(unittest.TestCase):
    """Focus events as a page of the shell's own content hears them."""

    LOCAL_PAGE = "http://sorel.localhost"

    def run_listening(self, events):
        listen = [ipc_request("plugin:event|listen", origin=self.LOCAL_PAGE,
                              body=json.dumps({"event": name, "handler": handler}))
                  for handler, name in enumerate(("sorel://focus", "sorel://blur"), 1)]
        run = Run(listen + events + [{"event": "CloseWindow"}])
        self.assertEqual(run.exit_code, 0, run.stderr)
        # The events dispatched to the listeners, in order.
        heard = [name for call in run.named("ICoreWebView2::ExecuteScript")
                 for name in re.findall(r'dispatch\(\{ event: "(sorel://(?:focus|blur))"',
                                        call["script"])]
        return run, heard

    def test_the_browser_focus_is_relayed_as_the_window_focus(self):
        _, heard = self.run_listening([{"event": "Deactivate"}, {"event": "GotFocus"},
                                       {"event": "LostFocus"}])
        self.assertEqual(heard, ["sorel://blur", "sorel://focus", "sorel://blur"])

    def test_activating_the_window_tells_pages_once(self):
        # The window takes the focus and hands it to the browser: one change for pages.
        run, heard = self.run_listening([{"event": "Deactivate"}, {"event": "Activate"}])
        self.assertEqual([c["active"] for c in run.named("event:Deactivate")], [True])
        self.assertEqual([c["active"] for c in run.named("event:Activate")], [True])
        self.assertEqual(heard, ["sorel://blur", "sorel://focus"])


class Fullscreen(unittest.TestCase):
    def test_a_fullscreen_element_makes_the_maximised_window_fullscreen_and_back(self):
        def fullscreen(value):
            return {"event": "ContainsFullScreenElementChanged", "value": value}
        run = Run([{"event": "ReadWindow"}, fullscreen(True), {"event": "ReadWindow"},
                   fullscreen(False), {"event": "ReadWindow"}, {"event": "CloseWindow"}])
        self.assertEqual(run.exit_code, 0, run.stderr)
        before, during, after = run.named("window")
        framed = {"call": "window", "maximised": True, "caption": True, "coversMonitor": False}
        self.assertEqual(before, framed)
        self.assertEqual((during["caption"], during["coversMonitor"]), (False, True))
        # Maximised again, to the framed rectangle, not the monitor's.
        self.assertEqual(after, framed)


class PageClosingItself(unittest.TestCase):
    def test_an_answer_posted_before_the_close_still_comes_on_the_main_thread(self):
        # The answer is on its way to the host window when the page closes it: it must not be
        # parked on that window for ever, its deferral unanswered.
        run = Run([ipc_request("plugin:app|version"), {"event": "WindowCloseRequested"},
                   {"event": "CloseWindow"}])
        self.assertEqual(run.exit_code, 0, run.stderr)
        [request] = run.named("event:WebResourceRequested")
        self.assertEqual(json.loads(request["response"]["body"]),
                         "Command plugin:app|version not allowed by ACL")
        self.assertTrue(request["answeredOnRaisingThread"])

    def test_only_the_web_view_goes(self):
        run = Run([{"event": "WindowCloseRequested"}, {"event": "CloseWindow"}])
        [state] = run.named("windows")
        self.assertEqual(state, {"call": "windows", "hostWindowExists": False,
                                 "topLevelWindowExists": True})
        # The user can still close the empty window, which ends the program.
        self.assertEqual(run.exit_code, 0, run.stderr)


class StartupFailures(unittest.TestCase):
    def test_without_a_runtime_the_dialog_explains_and_the_program_ends(self):
        run = Run([], runtime=False, probe=[DIALOG_PROBE, "Error"])
        self.assertEqual(run.probe.returncode, 0, run.probe.stdout)
        lines = run.probe.stdout.splitlines()
        self.assertIn("Button: OK", lines)
        link = "https://developer.microsoft.com/en-us/microsoft-edge/webview2"
        self.assertIn(
            "Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it "
            f'from <A href="{link}">{link}</A>\n\nYou may have it installed on another user '
            "account, but it is not available for this one.", run.probe.stdout)
        self.assertEqual(run.exit_code, 101)
        self.assertIn("Failed to setup app: Could not find the webview runtime, make sure it is "
                      "installed", run.stderr)
        self.assertEqual(run.calls, [])

    def test_failing_runtime_steps_end_the_program_with_their_hresult(self):
        cases = [("environment", "0x80070005", "Could not create the WebView2 environment"),
                 ("controller", "0x8007139F", "Could not create the WebView2 controller"),
                 # A page without its bridge would be refused everything.
                 ("page_script", "0x80070057", "Could not add a page script")]
        for step, code, text in cases:
            with self.subTest(step=step):
                run = Run([], env={"FAKE_WEBVIEW2_FAIL": f"{step}:{code}"})
                self.assertEqual(run.exit_code, 101)
                self.assertIn("Failed to setup app: " + text, run.stderr)
                self.assertIn(f"(HRESULT {code})", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
