"""A local stand-in of the hosted application for end-to-end runs of the shell: `/login` over
HTTPS with a certificate made for this run, the checking page's script, and `/report`, where the
page posts what it saw. The access log holds request lines and headers, never bodies.

For the runs of hostile pages it also serves `/hostile` and `/frame` (the latter on a second
port too: another origin), redirects to the shell's own schemes, downloads under any name, and
`/poll`, from which a page takes the harness's next instruction."""
import http.server
import json
import pathlib
import secrets
import threading
import time
import urllib.parse

from harness import HOST, https_server, make_certificate

PAGES = pathlib.Path(__file__).resolve().parent / "pages"
# Addresses a new window would load; the page points its new-window attempts here.
POPUP_PATHS = ("/popup-link", "/popup-open")
# Pages the server fills in with the page configuration, and the scripts they load.
HTML_PAGES = {"/login": None, "/hostile": "hostile.html", "/frame": "frame.html"}
SCRIPTS = ("/login.js", "/calls.js", "/hostile.js", "/frame.js")
# Where the redirects aimed at the shell's own schemes lead ({report}: this server's report
# address, which the shell's own page would report to if it were ever shown).
REDIRECTS = {"/redirect-to-sorel": "sorel://localhost/local.html?report={report}",
             "/redirect-to-ipc": "ipc://localhost/plugin%3Aapp%7Cversion"}
# The redirects answer after this long, so that the old document keeps running for a while.
REDIRECT_DELAY = 0.3


class TestServer:
    def __init__(self, directory, *, port=0, page="login.html", page_config=None,
                 second_origin=False):
        self.directory = pathlib.Path(directory)
        self.cert, self.key = make_certificate(self.directory)
        self.log_path = self.directory / "server.log"
        self.token = secrets.token_hex(8)
        self.page = page
        self.page_config = dict(page_config or {}, token=self.token,
                                popups=list(POPUP_PATHS))
        self._reports = []
        self._requests = []
        self._instructions = []
        self._changed = threading.Condition()
        self._log = open(self.log_path, "a", encoding="utf-8")
        handler = type("Handler", (_Handler,), {"server_state": self})
        self._httpd = https_server(handler, self.cert, self.key, port)
        self.port = self._httpd.server_address[1]
        self._servers = [self._httpd]
        # The same site on another port: a document of another origin, as a frame would be.
        self.other_port = None
        if second_origin:
            other = https_server(handler, self.cert, self.key)
            self.other_port = other.server_address[1]
            self._servers.append(other)
        self._threads = [threading.Thread(target=s.serve_forever, daemon=True)
                         for s in self._servers]

    @property
    def login_url(self):
        return f"https://{HOST}:{self.port}/login"

    def url(self, path, *, other_origin=False):
        return f"https://{HOST}:{self.other_port if other_origin else self.port}{path}"

    def __enter__(self):
        for thread in self._threads:
            thread.start()
        return self

    def __exit__(self, *exc):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._log.close()

    # Instructions for a page that polls.

    def instruct(self, **instruction):
        with self._changed:
            self._instructions.append(instruction)

    def next_instruction(self):
        with self._changed:
            return self._instructions.pop(0) if self._instructions else {}

    # What the page and the shell did.

    def record_request(self, method, path, headers):
        with self._changed:
            self._log.write(f"{method} {path}\n")
            for name, value in headers.items():
                self._log.write(f"  {name}: {value}\n")
            self._log.flush()
            self._requests.append((method, path, dict(headers)))
            self._changed.notify_all()

    def record_report(self, report):
        with self._changed:
            self._reports.append(report)
            self._changed.notify_all()

    def requests(self, path=None):
        with self._changed:
            return [r for r in self._requests if path is None or r[1].split("?")[0] == path]

    def reports(self, *, after=0):
        """The page's reports since the mark, as {"kind", "data"} objects."""
        with self._changed:
            return list(self._reports[after:])

    def mark(self):
        """A position in the report list: wait_report(after=mark) sees only later reports."""
        with self._changed:
            return len(self._reports)

    def wait_report(self, kind, *, after=0, timeout=60, process=None):
        """The first report of this kind after the mark; fails when the time runs out or the
        process under test ends first."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for report in self._reports[after:]:
                    if report.get("kind") == kind:
                        return report.get("data")
                if process is not None and process.poll() is not None:
                    raise AssertionError(
                        f"the program ended (exit code {process.returncode}) before the page "
                        f"reported {kind!r}")
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise AssertionError(f"no {kind!r} report from the page within {timeout} s")
                self._changed.wait(min(remaining, 0.5))

    def log_text(self):
        self._log.flush()
        return self.log_path.read_text(encoding="utf-8")


class _Handler(http.server.BaseHTTPRequestHandler):
    server_state: TestServer
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass  # the server's own access log is written by record_request

    def _send(self, status, body=b"", content_type="text/plain; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        state = self.server_state
        state.record_request("GET", self.path, self.headers)
        path = self.path.split("?")[0]
        if path in HTML_PAGES:
            html = (PAGES / (HTML_PAGES[path] or state.page)).read_text(encoding="utf-8")
            config = json.dumps(state.page_config).replace("</", "<\\/")
            self._send(200, html.replace("__PAGE_CONFIG__", config).encode(),
                       "text/html; charset=utf-8")
        elif path in REDIRECTS:
            time.sleep(REDIRECT_DELAY)
            report = urllib.parse.quote(state.url("/report"), safe="")
            self._send(302, headers=[("Location", REDIRECTS[path].replace("{report}", report))])
        elif path.startswith("/download/"):
            name = urllib.parse.unquote(path[len("/download/"):])
            quoted = urllib.parse.quote(name)
            self._send(200, b"downloaded by the test\n", "application/octet-stream",
                       [("Content-Disposition", f"attachment; filename*=UTF-8''{quoted}")])
        elif path == "/poll":
            self._send(200, json.dumps(state.next_instruction()).encode(), "application/json")
        elif path in SCRIPTS or path == "/demo.css":
            kind = "text/javascript" if path.endswith(".js") else "text/css"
            self._send(200, (PAGES / path[1:]).read_bytes(), f"{kind}; charset=utf-8")
        elif path in POPUP_PATHS:
            self._send(200, b"<!doctype html><title>new window</title>", "text/html")
        else:
            self._send(404)

    def do_POST(self):
        state = self.server_state
        state.record_request("POST", self.path, self.headers)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if self.path != "/report":
            self._send(404)
            return
        try:
            report = json.loads(body)
        except ValueError:
            self._send(400)
            return
        state.record_report(report)
        self._send(204)
