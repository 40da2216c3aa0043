#!/usr/bin/env python3
"""Keys pressed and clicks on the headless Wayland desktop (tests/linux/on_wayland.sh), as a
keyboard and a mouse send them: a virtual keyboard (zwp_virtual_keyboard_v1) and pointer
(zwlr_virtual_pointer_v1) spoken to over the compositor's socket.

Every keyboard here has the same keymap, the standard US one: GTK resolves its own key bindings
(a dialog's Escape, an entry's Ctrl+A) through the keymap a window first saw, so a keyboard that
brought a keymap of its own per run (as wtype does) would have those keys land on other keys.
The desktop holds one keyboard and one pointer for the whole session (`wayland_input.py hold`): a
seat whose only keyboard came and went with each press would give a window its keyboard only
after that press, and the same for a click.

  wayland_input.py hold            (until the compositor ends)
  wayland_input.py keys ctrl+r     (xdotool's names)
  wayland_input.py type TEXT
  wayland_input.py click X Y WIDTH HEIGHT [BUTTON [COUNT]]"""
import array
import os
import socket
import struct
import sys
import time

# The standard layout from the system's keyboard data, as a desktop's own keyboard has it.
KEYMAP = """xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
"""

# Linux input codes (linux/input-event-codes.h) of the keys the tests press, by xdotool's names.
_LETTERS = {**dict(zip("qwertyuiop", range(16, 26))), **dict(zip("asdfghjkl", range(30, 39))),
            **dict(zip("zxcvbnm", range(44, 51)))}
KEYS = {**_LETTERS, **dict(zip("1234567890", range(2, 12))),
        **{f"F{n}": code for n, code in zip(range(1, 13), [*range(59, 69), 87, 88])},
        "Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "space": 57, "Home": 102,
        "Up": 103, "Page_Up": 104, "Left": 105, "Right": 106, "End": 107, "Down": 108,
        "Page_Down": 109, "Delete": 111, "minus": 12, "equal": 13, "period": 52, "comma": 51, "slash": 53}
# A modifier: its key and its bit in the standard keymap's modifier mask.
MODIFIERS = {"shift": (42, 1 << 0), "ctrl": (29, 1 << 2), "alt": (56, 1 << 3),
             "super": (125, 1 << 6)}
# Characters typed as a key, with Shift or without.
CHARACTERS = {**{c: ("", c) for c in _LETTERS}, **{c.upper(): ("shift", c) for c in _LETTERS},
              **{c: ("", c) for c in "1234567890"}, " ": ("", "space"), "-": ("", "minus"),
              ".": ("", "period"), ",": ("", "comma"), "/": ("", "slash")}

PRESSED, RELEASED = 1, 0


def _uint(*values):
    return struct.pack(f"={len(values)}I", *values)


def _string(text):
    data = text.encode() + b"\0"
    return _uint(len(data)) + data + b"\0" * (-len(data) % 4)


class Connection:
    """A client of the compositor, with the seat and the globals it offers bound on demand."""

    def __init__(self):
        display = os.environ["WAYLAND_DISPLAY"]
        path = display if display.startswith("/") else os.path.join(
            os.environ["XDG_RUNTIME_DIR"], display)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.received = b""
        self.last_id = 1  # the display is object 1
        self.registry = self.new_id()
        self.send(1, 1, _uint(self.registry))  # wl_display.get_registry
        self.globals = {}
        for sender, opcode, body in self._roundtrip():
            if sender == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=2I", body)
                self.globals[body[8:8 + length - 1].decode()] = name
        self.seat = self.bind("wl_seat")

    def new_id(self):
        self.last_id += 1
        return self.last_id

    def bind(self, interface):
        if interface not in self.globals:
            raise RuntimeError(f"the compositor offers no {interface}")
        new = self.new_id()
        self.send(self.registry, 0,
                  _uint(self.globals[interface]) + _string(interface) + _uint(1, new))
        return new

    def send(self, target, opcode, body=b"", descriptor=None):
        message = _uint(target, (8 + len(body)) << 16 | opcode) + body
        ancillary = ([(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [descriptor]))]
                     if descriptor is not None else [])
        self.socket.sendmsg([message], ancillary)

    def _roundtrip(self):
        """The compositor's events until it has handled every request sent so far."""
        callback = self.new_id()
        self.send(1, 0, _uint(callback))  # wl_display.sync
        events = []
        while True:
            while len(self.received) < 8:
                self._receive()
            sender, word = struct.unpack_from("=2I", self.received)
            size, opcode = word >> 16, word & 0xFFFF
            while len(self.received) < size:
                self._receive()
            body, self.received = self.received[8:size], self.received[size:]
            if sender == 1 and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack_from("=3I", body)
                raise RuntimeError(f"the compositor refused a request ({code}): "
                                   f"{body[12:12 + length - 1].decode()}")
            if sender == callback:
                return events
            events.append((sender, opcode, body))

    def _receive(self):
        data = self.socket.recv(65536)
        if not data:
            raise RuntimeError("the compositor closed the connection")
        self.received += data

    def sync(self):
        self._roundtrip()

    def wait_for_end(self):
        while self.socket.recv(65536):
            pass

    def close(self):
        self.sync()
        self.socket.close()


def _now():
    return time.monotonic_ns() // 1_000_000 & 0xFFFFFFFF


class Keyboard:
    """A virtual keyboard on the compositor's seat, with the standard keymap."""

    def __init__(self, connection):
        self.connection = connection
        manager = connection.bind("zwp_virtual_keyboard_manager_v1")
        self.id = connection.new_id()
        connection.send(manager, 0, _uint(connection.seat, self.id))  # create_virtual_keyboard
        keymap = KEYMAP.encode() + b"\0"
        descriptor = os.memfd_create("keymap", os.MFD_CLOEXEC)
        try:
            os.write(descriptor, keymap)
            connection.send(self.id, 0, _uint(1, len(keymap)), descriptor)  # keymap, xkb v1
        finally:
            os.close(descriptor)
        self.modifiers = 0

    def _key(self, code, state):
        self.connection.send(self.id, 1, _uint(_now(), code, state))

    def _set_modifiers(self, mask):
        self.modifiers = mask
        self.connection.send(self.id, 2, _uint(mask, 0, 0, 0))  # depressed, latched, locked, group

    def chord(self, chord):
        """A key with its modifiers held, in xdotool's names: "ctrl+r", "shift+F3", "Return"."""
        *modifiers, key = chord.split("+")
        if key not in KEYS:
            raise ValueError(f"no key named {key!r}")
        held = [MODIFIERS[modifier.lower()] for modifier in modifiers]
        for code, bit in held:
            self._key(code, PRESSED)
            self._set_modifiers(self.modifiers | bit)
        self._key(KEYS[key], PRESSED)
        self._key(KEYS[key], RELEASED)
        for code, bit in reversed(held):
            self._key(code, RELEASED)
            self._set_modifiers(self.modifiers & ~bit)

    def destroy(self):
        self.connection.send(self.id, 3)


# Linux input codes of the mouse buttons, by xdotool's numbers.
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}


class Pointer:
    """A virtual pointer on the compositor's seat."""

    def __init__(self, connection):
        self.connection = connection
        manager = connection.bind("zwlr_virtual_pointer_manager_v1")
        self.id = connection.new_id()
        connection.send(manager, 0, _uint(connection.seat, self.id))  # create_virtual_pointer

    def move(self, x, y, width, height):
        """To (x, y) of a layout of outputs width x height (logical pixels)."""
        self.connection.send(self.id, 1, _uint(_now(), x, y, width, height))  # motion_absolute
        self.connection.send(self.id, 4)  # frame

    def click(self, button, count):
        for _ in range(count):
            for state in (PRESSED, RELEASED):
                self.connection.send(self.id, 2, _uint(_now(), BUTTONS[button], state))
                self.connection.send(self.id, 4)

    def destroy(self):
        self.connection.send(self.id, 8)


def press(keys):
    """Presses chords separated by spaces, in xdotool's names, into the focused window; returns
    once the compositor has handled them."""
    connection = Connection()
    keyboard = Keyboard(connection)
    for chord in keys.split():
        keyboard.chord(chord)
    keyboard.destroy()
    connection.close()


def type_text(text):
    """Types text (letters, digits, spaces and a few signs) into the focused window."""
    chords = []
    for character in text:
        if character not in CHARACTERS:
            raise ValueError(f"cannot type {character!r}")
        modifier, key = CHARACTERS[character]
        chords.append(f"{modifier}+{key}" if modifier else key)
    press(" ".join(chords))


def click(x, y, layout, button=1, count=1):
    """Moves the pointer to (x, y) of the layout of outputs, (width, height) in logical pixels,
    and clicks the button (xdotool's numbers: 1 left, 3 right) count times; returns once the
    compositor has handled it."""
    connection = Connection()
    pointer = Pointer(connection)
    pointer.move(x, y, *layout)
    pointer.click(button, count)
    pointer.destroy()
    connection.close()


def hold():
    """Keeps a keyboard and a pointer on the seat until the compositor ends."""
    connection = Connection()
    Keyboard(connection)
    Pointer(connection)
    connection.sync()
    connection.wait_for_end()


if __name__ == "__main__":
    command, *rest = sys.argv[1:] or ["help"]
    if command == "hold" and not rest:
        hold()
    elif command == "keys" and rest:
        press(" ".join(rest))
    elif command == "click" and 4 <= len(rest) <= 6:
        numbers = [int(value) for value in rest]
        click(*numbers[:2], tuple(numbers[2:4]), *numbers[4:])
    elif command == "type" and rest:
        type_text(" ".join(rest))
    else:
        sys.exit(__doc__)
