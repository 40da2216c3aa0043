#!/usr/bin/python3
"""Gives an MSI the package code and the time stamps the packaging chose, in place.

wixl writes a random package code and the current time into the summary information; a
reproducible package needs both fixed (a package code derived from what the package holds,
the commit's time).

    fix_msi_summary.py PACKAGE.msi PACKAGE_CODE UNIX_TIME
"""
import struct
import sys

import olefile

STREAM = "\x05SummaryInformation"
PID_REVNUMBER = 9  # the package code, "{GUID}"
PID_CREATE_DTM = 12
PID_LASTSAVE_DTM = 13
VT_LPSTR = 30
VT_FILETIME = 64
FILETIME_UNIX_START = 116444736000000000  # 1970-01-01 in 100 ns steps from 1601-01-01


def patched(stream: bytes, package_code: str, unix_time: int) -> bytes:
    data = bytearray(stream)
    (section_offset,) = struct.unpack_from("<I", data, 44)
    (_, count) = struct.unpack_from("<II", data, section_offset)
    seen = set()
    for i in range(count):
        pid, offset = struct.unpack_from("<II", data, section_offset + 8 + 8 * i)
        at = section_offset + offset
        (vtype,) = struct.unpack_from("<I", data, at)
        if pid == PID_REVNUMBER:
            (length,) = struct.unpack_from("<I", data, at + 4)
            text = ("{" + package_code.upper() + "}").encode("ascii") + b"\0"
            if vtype != VT_LPSTR or length != len(text):
                raise SystemExit("unexpected package code property")
            data[at + 8:at + 8 + length] = text
            seen.add(pid)
        elif pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM):
            if vtype != VT_FILETIME:
                raise SystemExit("unexpected time property")
            struct.pack_into("<Q", data, at + 4, FILETIME_UNIX_START + unix_time * 10_000_000)
            seen.add(pid)
    if seen != {PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM}:
        raise SystemExit("summary information lacks a package code or a time stamp")
    return bytes(data)


def main() -> None:
    path, package_code, unix_time = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with olefile.OleFileIO(path, write_mode=True) as package:
        stream = package.openstream(STREAM).read()
        package.write_stream(STREAM, patched(stream, package_code, unix_time))


if __name__ == "__main__":
    main()
