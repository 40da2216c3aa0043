"""Checks fendrel.exe as a file: GUI subsystem, stack sizes, imports, manifest, version record
and icon group.

    check_executable.py <fendrel.exe> <objdump> <wrestool> <icotool>
"""
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

exe, objdump, wrestool, icotool = sys.argv[1:5]
failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures += 1


def run(*args):
    return subprocess.run(args, check=True, capture_output=True).stdout


def resource(kind, name=None):
    args = [wrestool, "-x", "--raw", f"--type={kind}"]
    if name is not None:
        args.append(f"--name={name}")
    return run(*args, exe)


# Headers and imports.
headers = run(objdump, "-p", exe).decode()
check(re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.M) is not None,
      "Windows GUI subsystem")
check(re.search(r"^SizeOfStackReserve\s+0*100000$", headers, re.M) is not None,
      "1 MiB stack reserved")
check(re.search(r"^SizeOfStackCommit\s+0*1000$", headers, re.M) is not None,
      "4 KiB stack committed")
dlls = sorted({name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)})
system_dlls = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
               "ole32.dll", "oleaut32.dll", "comctl32.dll", "dwmapi.dll", "uxtheme.dll",
               "shcore.dll", "shlwapi.dll", "msvcrt.dll", "ucrtbase.dll", "bcrypt.dll",
               "bcryptprimitives.dll", "ntdll.dll", "version.dll"}
foreign = [d for d in dlls if d not in system_dlls and not d.startswith("api-ms-win-")]
check(not foreign, "imports Windows system DLLs only: " + ", ".join(dlls)
      + ("; foreign: " + ", ".join(foreign) if foreign else ""))

# The manifest: the common controls 6 dependency and nothing else.
manifest = ET.fromstring(resource(24, 1))
ns = {"a": "urn:schemas-microsoft-com:asm.v1"}
children = [child.tag for child in manifest]
check(children == ["{urn:schemas-microsoft-com:asm.v1}dependency"],
      "manifest holds one dependency and nothing else: " + ", ".join(children))
identities = manifest.findall("a:dependency/a:dependentAssembly/a:assemblyIdentity", ns)
expected_identity = {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                     "version": "6.0.0.0", "processorArchitecture": "*",
                     "publicKeyToken": "6595b64144ccf1df", "language": "*"}
check(len(identities) == 1 and identities[0].attrib == expected_identity,
      "common controls 6.0.0.0, any architecture and language")


# The version record.
def parse_version_block(data, offset):
    """Returns (key, value bytes, children, end) of one version block."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    at = offset + 6
    key_end = data.index(b"\0\0", at)
    while (key_end - at) % 2:
        key_end = data.index(b"\0\0", key_end + 1)
    key = data[at:key_end].decode("utf-16-le")
    at = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[at:at + size]
    at = (at + size + 3) & ~3
    children = []
    while at < end:
        child = parse_version_block(data, at)
        children.append(child)
        at = (child[3] + 3) & ~3
    return key, value, children, end


version = resource(16, 1)
key, fixed, blocks, _ = parse_version_block(version, 0)
check(key == "VS_VERSION_INFO", "version record present")
(signature, _, file_ms, file_ls, product_ms, product_ls, _, _, _, file_type,
 _, _, _) = struct.unpack_from("<13I", fixed)
check(signature == 0xFEEF04BD, "fixed version part present")
check((file_ms, file_ls, product_ms, product_ls) == (0x10001, 0, 0x10001, 0),
      "file and product version 1.1.0.0")
check(file_type == 1, "file type application")
strings = {}
translations = []
for block_key, _, children, _ in blocks:
    if block_key == "StringFileInfo":
        for table_key, _, entries, _ in children:
            check(table_key.lower() == "000004b0", "string table 000004b0: " + table_key)
            for name, value, _, _ in entries:
                strings[name] = value.decode("utf-16-le").rstrip("\0")
    if block_key == "VarFileInfo":
        for var_key, value, _, _ in children:
            if var_key == "Translation":
                translations = list(struct.unpack("<%dH" % (len(value) // 2), value))
check(strings == {"CompanyName": "fendrel", "FileDescription": "Fendrel",
                  "FileVersion": "1.1.0", "ProductName": "Fendrel", "ProductVersion": "1.1.0"},
      "version strings: " + repr(strings))
check(translations == [0x0000, 0x04B0], "translation 0x0000 0x04b0: " + repr(translations))

# Icon group 32512 with six 32-bit images of 16, 24, 32, 48, 64 and 256 pixels.
listing = run(wrestool, "-l", "--type=14", exe).decode()
check("--name=32512" in listing, "icon group 32512 present")
with tempfile.TemporaryDirectory() as folder:
    icon = Path(folder) / "group.ico"
    icon.write_bytes(run(wrestool, "-x", "--type=14", "--name=32512", exe))
    images = run(icotool, "-l", str(icon)).decode().split("\n")
    sizes = sorted(int(m.group(1)) for m in (re.search(r"--width=(\d+)", l) for l in images)
                   if m)
    depths = {m.group(1) for m in (re.search(r"--bit-depth=(\d+)", l) for l in images) if m}
check(sizes == [16, 24, 32, 48, 64, 256], "six icon sizes: " + repr(sizes))
check(depths == {"32"}, "32 bits per pixel: " + repr(depths))

print(f"{failures} failed")
sys.exit(1 if failures else 0)
