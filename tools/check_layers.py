#!/usr/bin/env python3
"""Fails on an include that points up the layers.

The layers from the bottom: textio, screen, listing, run, then src/main.cpp.
A file in src/LAYER includes headers of its own layer or of one below it.
A test in tests/LAYER includes the same, its own helpers (tests/LAYER or a
lower layer's) and tests/support; tests/windows tests the console, a screen
matter. tests/support serves every layer and includes what it needs of
src/. "version.h" is the build's, generated from the project version, and
below every layer.

  tools/check_layers.py     from anywhere; exits 1 with one line per finding
"""
import pathlib
import re
import sys

LAYERS = ["textio", "screen", "listing", "run"]
TOP = len(LAYERS)  # src/main.cpp
BUILD_HEADERS = {"version.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def rank_of_source(root, path):
    """The layer a file is in, as an index into LAYERS (TOP for main.cpp)."""
    parts = path.relative_to(root).parts
    if parts == ("src", "main.cpp"):
        return TOP
    if parts[0] in ("src", "tests") and len(parts) > 2:
        layer = "screen" if parts[:2] == ("tests", "windows") else parts[1]
        if layer in LAYERS:
            return LAYERS.index(layer)
        if parts[:2] == ("tests", "support"):
            return TOP
    return None


def rank_of_include(root, path, name):
    """The layer an include reaches, or None when it is not known."""
    if name in BUILD_HEADERS:
        return -1
    if (path.parent / name).is_file():
        return rank_of_source(root, path.parent / name)
    first = name.split("/")[0]
    tests = path.relative_to(root).parts[0] == "tests"
    if tests and first == "support" and (root / "tests" / name).is_file():
        return -1
    if first in LAYERS and ((root / "src" / name).is_file() or
                            (tests and (root / "tests" / name).is_file())):
        return LAYERS.index(first)
    return None


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    findings = []
    for top in ("src", "tests"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            rank = rank_of_source(root, path)
            where = path.relative_to(root)
            if rank is None:
                findings.append(f"{where}: in no layer")
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                reached = rank_of_include(root, path, name)
                if reached is None:
                    findings.append(f"{where}:{number}: \"{name}\" is in no layer")
                elif reached > rank:
                    findings.append(f"{where}:{number}: \"{name}\" is above this file's layer")
    for finding in findings:
        print(finding)
    if findings:
        print(f"check_layers: {len(findings)} upward or unknown includes", file=sys.stderr)
        return 1
    print("check_layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
