#!/usr/bin/env python3
"""The shell pointed at a local stand-in of the hosted application's sign-in page, for a look at
the whole shell without the maker's server. Needs a build with FENDREL_TEST_HOOKS=ON.

  demo.py run --exe PATH                  until the window is closed
  demo.py screenshot --exe PATH --out PNG on the current X display, with a window manager
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from harness import user_environment  # noqa: E402
from test_server import TestServer  # noqa: E402

SHOWN_TIMEOUT = 120
# The demo page's background in its light and dark scheme (demo.css).
PAGE_BACKGROUNDS = ("rgb(238,241,245)", "rgb(22,27,34)")


def start_shell(exe, server, home):
    env = dict(os.environ, FENDREL_TEST_START_URL=server.login_url,
               FENDREL_TEST_TRUST_CERT=str(server.cert))
    if home:
        env = user_environment(home, env)
    return subprocess.Popen([exe], env=env, stdin=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=("run", "screenshot"))
    parser.add_argument("--exe", required=True)
    parser.add_argument("--out")
    args = parser.parse_args()
    directory = pathlib.Path(tempfile.mkdtemp(prefix="fendrel-demo-"))
    with TestServer(directory, page="demo.html") as server:
        print(f"demo sign-in page at {server.login_url}", flush=True)
        if args.action == "run":
            # The user's own data folder, as the product uses it.
            shell = start_shell(args.exe, server, None)
            return shell.wait()
        # A picture: a data folder of its own, the page shown, then the screen saved.
        import x11_window as x11
        shell = start_shell(args.exe, server, directory / "home")
        try:
            server.wait_report("shown", timeout=SHOWN_TIMEOUT, process=shell)
            window = x11.Window(x11.wait_until(lambda: x11.managed_windows(shell.pid),
                                               SHOWN_TIMEOUT, "the shell's window")[0])
            x11.wait_until(window.maximized, SHOWN_TIMEOUT, "the maximised window")
            # The page reported after its last change; the engine paints it a moment later,
            # which shows as the page's own background colour beside the card.
            picture = None
            def painted():
                nonlocal picture
                picture = subprocess.run(["import", "-window", "root", "png:-"],
                                         capture_output=True, check=True).stdout
                colour = subprocess.run(
                    ["convert", "png:-", "-format", "%[pixel:p{40,400}]", "info:"],
                    input=picture, capture_output=True, check=True).stdout.decode()
                return colour.replace("srgb", "rgb") in PAGE_BACKGROUNDS
            x11.wait_until(painted, SHOWN_TIMEOUT, "the painted sign-in page")
            out = pathlib.Path(args.out)
            out.parent.mkdir(parents=True, exist_ok=True)
            out.write_bytes(picture)
            print(f"saved {out}")
            window.close()
            shell.wait(30)
            return 0
        finally:
            if shell.poll() is None:
                shell.kill()


if __name__ == "__main__":
    sys.exit(main())
