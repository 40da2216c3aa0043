"""The program's top-level window as another X client sees it, through xprop, xwininfo, xdotool
and wmctrl. Every wait is bounded and polls the X server for the state it expects."""
import re
import subprocess

from harness import wait_until

__all__ = ["wait_until", "managed_windows", "root_work_area", "Window"]


def _run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def managed_windows(pid):
    """Ids of the top-level windows the window manager manages for this process."""
    windows = []
    for line in _run("wmctrl", "-l", "-p").splitlines():
        fields = line.split(None, 4)
        if len(fields) >= 3 and fields[2] == str(pid):
            windows.append(int(fields[0], 16))
    return windows


def root_work_area():
    """(x, y, width, height) of the first desktop's work area."""
    values = re.findall(r"\d+", _run("xprop", "-root", "_NET_WORKAREA").split("=", 1)[1])
    return tuple(int(v) for v in values[:4])


class Window:
    def __init__(self, window_id):
        self.id = window_id

    def prop(self, name):
        return _run("xprop", "-id", str(self.id), name)

    def title(self):
        match = re.search(r'= "(.*)"', self.prop("_NET_WM_NAME"))
        return match.group(1) if match else None

    def states(self):
        return set(re.findall(r"_NET_WM_STATE_\w+", self.prop("_NET_WM_STATE")))

    def maximized(self):
        return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= self.states()

    def icon_sizes(self):
        """Sizes of the images in _NET_WM_ICON, read from its raw cardinals (width, height,
        then width x height pixels, for each image)."""
        # xprop cuts long properties short unless told how much to read.
        text = _run("xprop", "-id", str(self.id), "-len", str(1 << 26), "-notype", "32c",
                    "_NET_WM_ICON")
        if "=" not in text:
            return []
        values = [int(v, 0) for v in re.findall(r"0x[0-9a-fA-F]+|\d+", text.split("=", 1)[1])]
        sizes, i = [], 0
        while i + 2 <= len(values):
            width, height = values[i], values[i + 1]
            pixels = values[i + 2:i + 2 + width * height]
            if width <= 0 or height <= 0 or len(pixels) != width * height:
                raise AssertionError(f"_NET_WM_ICON is malformed at value {i}")
            if not any(p >> 24 for p in pixels):
                raise AssertionError(f"the {width}x{height} icon is fully transparent")
            sizes.append((width, height))
            i += 2 + width * height
        return sizes

    def min_size_hint(self):
        match = re.search(r"program specified minimum size: (\d+) by (\d+)",
                          self.prop("WM_NORMAL_HINTS"))
        return (int(match.group(1)), int(match.group(2))) if match else None

    def frame_extents(self):
        """(left, right, top, bottom) of the window manager's frame."""
        values = re.findall(r"\d+", self.prop("_NET_FRAME_EXTENTS").split("=", 1)[-1])
        return tuple(int(v) for v in values[:4]) if len(values) >= 4 else (0, 0, 0, 0)

    def geometry(self):
        """(x, y, width, height) of the client area on the screen."""
        text = _run("xwininfo", "-id", str(self.id))
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", text).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def restore(self):
        _run("wmctrl", "-i", "-r", hex(self.id), "-b", "remove,maximized_vert,maximized_horz")

    def request_size(self, width, height):
        _run("xdotool", "windowsize", str(self.id), str(width), str(height))

    def click(self, x, y):
        _run("xdotool", "mousemove", "--window", str(self.id), str(x), str(y), "click", "1")

    def close(self):
        """Asks the window manager to close the window, as its close button does."""
        _run("wmctrl", "-i", "-c", hex(self.id))
