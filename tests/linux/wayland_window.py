"""The program's top-level window as the Wayland compositor (sway, through swaymsg) sees it:
sizes in logical pixels, whether it is a native Wayland window, and a close as the user's.
Every wait is bounded and polls the compositor for the state it expects."""
import json
import subprocess

from harness import wait_until

__all__ = ["wait_until", "program_windows", "views_named", "command", "output", "Window"]


def _msg(*args):
    return json.loads(subprocess.run(["swaymsg", "--raw", *args], check=True,
                                     capture_output=True, text=True).stdout)


def _tree_with_workspaces():
    """(view, workspace) for every view of the compositor's tree."""
    def walk(node, workspace):
        if node.get("type") == "workspace":
            workspace = node
        if node.get("pid"):
            yield node, workspace
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            yield from walk(child, workspace)
    return list(walk(_msg("-t", "get_tree"), None))


def program_windows(pid):
    """Sway's container ids of the top-level windows of this process."""
    return [view["id"] for view, _ in _tree_with_workspaces() if view["pid"] == pid]


def views_named(title, *, visible=True):
    """Sway's container ids of the windows whose title is exactly `title`; with `visible`, only
    those on a workspace that shows."""
    return [view["id"] for view, _ in _tree_with_workspaces()
            if view["name"] == title and (view["visible"] or not visible)]


def command(container_id, text):
    """Runs a sway command on one window; fails if sway refuses it."""
    answers = _msg(f"[con_id={container_id}] {text}")
    if not all(answer.get("success") for answer in answers):
        raise AssertionError(f"sway refused {text!r}: {answers}")


def output():
    """The first output: its name, scale factor and logical rectangle (x, y, width, height)."""
    first = _msg("-t", "get_outputs")[0]
    rect = first["rect"]
    return first["name"], first["scale"], (rect["x"], rect["y"], rect["width"], rect["height"])


def _rect(rect):
    return rect["x"], rect["y"], rect["width"], rect["height"]


class Window:
    def __init__(self, container_id):
        self.id = container_id

    def _find(self):
        for view, workspace in _tree_with_workspaces():
            if view["id"] == self.id:
                return view, workspace
        raise AssertionError(f"the compositor no longer lists window {self.id}")

    def view(self):
        return self._find()[0]

    def title(self):
        return self.view()["name"]

    def shell(self):
        """xdg_shell for a native Wayland window, xwayland for an X11 one."""
        return self.view()["shell"]

    def floating(self):
        return self.view()["type"] == "floating_con"

    def origin(self):
        """Where the client area lies on the desktop, in logical pixels."""
        view = self.view()
        outer, inner = view["rect"], view["window_rect"]
        return outer["x"] + inner["x"], outer["y"] + inner["y"]

    def size(self):
        """The client area's logical size, without the compositor's frame."""
        rect = self.view()["window_rect"]
        return rect["width"], rect["height"]

    def fills_workspace(self):
        """Whether the window, with its frame and title bar, covers its workspace's whole usable
        area. A tiled window's rectangle leaves out the title bar above it."""
        view, workspace = self._find()
        x, y, width, height = _rect(view["rect"])
        title = view["deco_rect"]["height"]
        return (x, y - title, width, height + title) == _rect(workspace["rect"])

    def _command(self, text):
        command(self.id, text)

    def float(self):
        """Takes the window out of the tiled layout: it gets the size it asked for."""
        self._command("floating enable")

    def request_size(self, width, height):
        self._command(f"resize set {width} {height}")

    def close(self):
        """Asks the window to close, as the compositor's close key or button does."""
        self._command("kill")
