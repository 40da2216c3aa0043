#!/usr/bin/env python3
"""Keys pressed on the headless Wayland desktop (tests/linux/on_wayland.sh), as a keyboard sends
them: a virtual keyboard (zwp_virtual_keyboard_v1) spoken to over the compositor's socket.

Every keyboard here has the same keymap, the standard US one: GTK resolves its own key bindings
(a dialog's Escape, an entry's Ctrl+A) through the keymap a window first saw, so a keyboard that
brought a keymap of its own per run (as wtype does) would have those keys land on other keys.
The desktop holds one keyboard for the whole session (`wayland_input.py hold`): a seat whose only
keyboard came and went with each press would give a window its keyboard only after that press.

  wayland_input.py hold            (until the compositor ends)
  wayland_input.py keys ctrl+r     (xdotool's names)
  wayland_input.py type TEXT"""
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
        "Page_Down": 109, "Delete": 111, "minus": 12, "period": 52, "comma": 51, "slash": 53}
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


class Keyboard:
    """A virtual keyboard on the compositor's seat, with the standard keymap."""

    def __init__(self):
        display = os.environ["WAYLAND_DISPLAY"]
        path = display if display.startswith("/") else os.path.join(
            os.environ["XDG_RUNTIME_DIR"], display)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.received = b""
        self.last_id = 1  # the display is object 1
        registry = self._new_id()
        self._send(1, 1, _uint(registry))  # wl_display.get_registry
        globals_ = {}
        for sender, opcode, body in self._roundtrip():
            if sender == registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=2I", body)
                interface = body[8:8 + length - 1].decode()
                globals_[interface] = name
        seat = self._bind(registry, globals_, "wl_seat")
        manager = self._bind(registry, globals_, "zwp_virtual_keyboard_manager_v1")
        self.id = self._new_id()
        self._send(manager, 0, _uint(seat, self.id))  # create_virtual_keyboard
        keymap = KEYMAP.encode() + b"\0"
        descriptor = os.memfd_create("keymap", os.MFD_CLOEXEC)
        try:
            os.write(descriptor, keymap)
            self._send(self.id, 0, _uint(1, len(keymap)), descriptor)  # keymap, xkb v1
        finally:
            os.close(descriptor)
        self.modifiers = 0
        self.sync()

    def _new_id(self):
        self.last_id += 1
        return self.last_id

    def _bind(self, registry, globals_, interface):
        if interface not in globals_:
            raise RuntimeError(f"the compositor offers no {interface}")
        new = self._new_id()
        self._send(registry, 0, _uint(globals_[interface]) + _string(interface) + _uint(1, new))
        return new

    def _send(self, target, opcode, body=b"", descriptor=None):
        message = _uint(target, (8 + len(body)) << 16 | opcode) + body
        ancillary = ([(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [descriptor]))]
                     if descriptor is not None else [])
        self.socket.sendmsg([message], ancillary)

    def _roundtrip(self):
        """The compositor's events until it has handled every request sent so far."""
        callback = self._new_id()
        self._send(1, 0, _uint(callback))  # wl_display.sync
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

    def _key(self, code, state):
        self._send(self.id, 1, _uint(time.monotonic_ns() // 1_000_000 & 0xFFFFFFFF, code, state))

    def _set_modifiers(self, mask):
        self.modifiers = mask
        self._send(self.id, 2, _uint(mask, 0, 0, 0))  # depressed, latched, locked, group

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

    def close(self):
        self._send(self.id, 3)  # destroy
        self.sync()
        self.socket.close()


def press(keys):
    """Presses chords separated by spaces, in xdotool's names, into the focused window; returns
    once the compositor has handled them."""
    keyboard = Keyboard()
    try:
        for chord in keys.split():
            keyboard.chord(chord)
    finally:
        keyboard.close()


def type_text(text):
    """Types text (letters, digits, spaces and a few signs) into the focused window."""
    chords = []
    for character in text:
        if character not in CHARACTERS:
            raise ValueError(f"cannot type {character!r}")
        modifier, key = CHARACTERS[character]
        chords.append(f"{modifier}+{key}" if modifier else key)
    press(" ".join(chords))


def hold():
    """Keeps a keyboard on the seat until the compositor ends."""
    keyboard = Keyboard()
    while keyboard.socket.recv(65536):
        pass


if __name__ == "__main__":
    command, *rest = sys.argv[1:] or ["help"]
    if command == "hold" and not rest:
        hold()
    elif command == "keys" and rest:
        press(" ".join(rest))
    elif command == "type" and rest:
        type_text(" ".join(rest))
    else:
        sys.exit(__doc__)
