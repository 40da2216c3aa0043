#!/usr/bin/env python3
"""Fails when an executable holds one of the given folders of the build machine, as UTF-8 or
UTF-16 text: a build made elsewhere must give the same file.

    no_build_paths.py <executable> <folder>...
"""
import sys

executable, *folders = sys.argv[1:]
content = open(executable, "rb").read()
found = []
for folder in folders:
    for form in (folder.encode(), folder.encode("utf-16-le")):
        if form in content:
            found.append(f"{folder} ({len(form)} bytes) at offset {content.index(form)}")
for line in found:
    print("FAILED: the executable names " + line)
print("ok: no build-machine folder in " + executable if not found else "")
sys.exit(1 if found else 0)
