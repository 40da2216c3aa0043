#!/usr/bin/env python3
"""The layer check against small source trees, each with one fault or none."""
import importlib.util
import pathlib
import sys
import tempfile
import unittest

_script = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"
_spec = importlib.util.spec_from_file_location("check_layers", _script)
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

# Files every tree has: a clean picture of the layers, each including the one below.
CLEAN = {
    "base/url.hpp": "",
    "platform/random.hpp": '#include "base/url.hpp"\n',
    "platform/win32/handle.hpp": '#include "platform/random.hpp"\n',
    "platform/linux/random.cpp": '#include "platform/random.hpp"\n',
    "base/window_interface.hpp": '#include "base/url.hpp"\n',
    "bridge/window_interface.hpp": '#include "platform/random.hpp"\n',
    "bridge/modules/window_module.hpp": '#include "bridge/window_interface.hpp"\n',
    "window/window_interface.hpp": '#include "base/window_interface.hpp"\n',
    "window/win32/native_window.cpp":
        '#include "window/window_interface.hpp"\n#include "platform/win32/handle.hpp"\n',
    "app/settings.hpp": '#include "window/window_interface.hpp"\n#include <vector>\n',
    "app/win32/startup.cpp": '#include "app/settings.hpp"\n#include "generated.hpp"\n',
    "main.cpp": '#include "app/settings.hpp"\n',
}

# name, files added to the clean tree, a text the report must contain (None: no report).
CASES = [
    ("clean tree", {}, None),
    ("include upwards", {"platform/random.cpp": '#include "window/window_interface.hpp"\n'},
     "platform/random.cpp:1: window/window_interface.hpp is in a layer above platform"),
    ("bridge includes its sibling", {"bridge/origin.cpp": '#include "window/window_interface.hpp"\n'},
     "bridge/origin.cpp:1: bridge includes its sibling window/window_interface.hpp"),
    ("window includes its sibling", {"window/placement.cpp": '#include "bridge/window_interface.hpp"\n'},
     "window/placement.cpp:1: window includes its sibling bridge/window_interface.hpp"),
    ("base includes the entry point's layer", {"base/glob.cpp": '\n#include "app/settings.hpp"\n'},
     "base/glob.cpp:2: app/settings.hpp is in a layer above base"),
    ("portable code includes Windows code",
     {"window/placement.cpp": '#include "window/win32/native_window.cpp"\n'},
     "window/placement.cpp:1: portable code includes win32 code"),
    ("Windows code includes Linux code",
     {"platform/win32/random.cpp": '#include "platform/linux/random.cpp"\n'},
     "platform/win32/random.cpp:1: win32 code includes linux code"),
    ("folders in a circle", {"bridge/page_bridge.hpp": '#include "bridge/modules/window_module.hpp"\n'},
     "folders include each other in a circle: bridge -> bridge/modules -> bridge"),
    ("files in a circle",
     {"base/a.hpp": '#include "base/b.hpp"\n', "base/b.hpp": '#include "base/a.hpp"\n'},
     "files include each other in a circle: base/a.hpp -> base/b.hpp -> base/a.hpp"),
    ("a folder outside every layer", {"tools/x.cpp": ""}, "tools/x.cpp: outside every layer"),
]


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, extra, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                src = pathlib.Path(folder)
                for path, text in {**CLEAN, **extra}.items():
                    (src / path).parent.mkdir(parents=True, exist_ok=True)
                    (src / path).write_text(text)
                report = check_layers.check(src)
                if expected is None:
                    self.assertEqual(report, [])
                else:
                    self.assertTrue(any(expected in line for line in report), report)

    def test_project_tree(self):
        src = _script.parents[1] / "src"
        self.assertEqual(check_layers.check(src), [])


if __name__ == "__main__":
    sys.exit(unittest.main())
