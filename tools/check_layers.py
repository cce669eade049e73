#!/usr/bin/env python3
"""Fails on an include that points up the layers or through the host seam.

The layers from the bottom: host, textio, screen, listing, run, then
src/main.cpp. src/replace, the lstchk-replace program, sits on top of them
(it needs none of them today).
A file in src/LAYER includes headers of its own layer or of one below it.
A test in tests/LAYER includes the same, its own helpers (tests/LAYER or a
lower layer's) and tests/support; tests/windows tests the console, a screen
matter. tests/support serves every layer and includes what it needs of
src/, so a test reaches whatever the support headers it includes reach.
"version.h" is the build's, generated from the project version, and below
every layer. Nothing in src/ includes a file of tests/, and every include
names its file in quotes or angle brackets: one through a macro could name
anything, so it is a finding too.

Every include is resolved as the compiler finds it, "..." from the file's
own directory first, then "..." and <...> from src/ (and tests/ for a
test); a <...> include found in neither is the system's.

Inside a layer, the host files (src/**/*_posix.cpp, *_win.cpp and the host
headers *_posix.h, *_win.h) sit below the code that calls them. Of their own
layer they include only:
  - the seam: the headers whose operations a host file implements (a
    header X.h beside an X_posix.cpp or X_win.cpp, or one that declares a
    function some host file defines);
  - their own host's headers (a *_win.h only in a Windows file);
  - the layer's helpers that stand alone: a header that, with its sources,
    includes nothing else of the layer (a code page table, say).
Anywhere else a host header is included only by a file of its host.

A header named *_internal.h holds the private state of the unit beside it (the
directory cache's, say): only the .cpp files of its own folder include it,
and the tests of that layer that look inside the unit; a header never does,
so that the unit's public header stays its interface.

  tools/check_layers.py [ROOT]   ROOT: the tree to check, by default this
                                 one; exits 1 with one line per finding
"""
import os
import pathlib
import re
import sys

LAYERS = ["host", "textio", "screen", "listing", "run", "replace"]
TOP = len(LAYERS)  # src/main.cpp
BUILD_HEADERS = {"version.h"}
THIS_TREE = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ANY_INCLUDE = re.compile(r"^\s*#\s*include\b\s*(.*)")
HOST = re.compile(r"_(posix|win)(_test)?\.(cpp|h)$")
PRIVATE = re.compile(r"_internal\.h$")
# The start of a function's declaration or definition at namespace level:
# the return type at the start of the line, then the name and "(".
FUNCTION = re.compile(r"^(?!\s|#|//|namespace\b|using\b|return\b)[\w:<>,*& ]*?\b([A-Za-z_]\w*)\s*\(")

# Includes of a host file that break the seam today, each with its reason.
# An entry no longer in the tree is a finding too, so that none outlives
# the include it excuses.
ALLOWED: dict = {}


def host_of(path):
    """The host a file's name gives it, posix or win; None for a portable one."""
    match = HOST.search(path.name)
    return match.group(1) if match else None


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


class Tree:
    """The sources of one tree, their includes resolved."""

    def __init__(self, root):
        self.root = root
        self.sources = sorted(p for top in ("src", "tests") for p in (root / top).rglob("*")
                              if p.suffix in (".h", ".cpp") and p.is_file())
        self.lines = {p: p.read_text(encoding="utf-8", errors="replace").splitlines()
                      for p in self.sources}
        self.support_ranks = {}

    def where(self, path):
        return path.relative_to(self.root).as_posix()

    def resolve(self, path, quote, name):
        """The file an include names, None for one of the system's, or the
        string "unknown" for a quoted name found nowhere."""
        if name in BUILD_HEADERS:
            return None
        tops = ["src"] + (["tests"] if self.where(path).startswith("tests/") else [])
        places = ([path.parent] if quote == '"' else []) + [self.root / top for top in tops]
        for place in places:
            found = pathlib.Path(os.path.normpath(place / name))
            if found.is_file():
                return found
        return "unknown" if quote == '"' else None

    def includes(self, path):
        """(line number, written name, resolved file) of each include."""
        for number, line in enumerate(self.lines.get(path, []), 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(2), self.resolve(path, match.group(1), match.group(2))

    def macro_includes(self, path):
        """(line number, what follows #include) of each include that names no
        file in quotes or angle brackets."""
        for number, line in enumerate(self.lines.get(path, []), 1):
            match = ANY_INCLUDE.match(line)
            if match and not INCLUDE.match(line):
                yield number, match.group(1).strip()

    def rank_reached(self, path):
        """The highest layer a file of the tree brings in: its own, but for
        a support header, whatever it includes."""
        parts = path.relative_to(self.root).parts
        if parts[:2] != ("tests", "support"):
            return rank_of_source(self.root, path)
        if path not in self.support_ranks:
            self.support_ranks[path] = -1  # an include cycle ends here
            ranks = [-1]
            for _, _, found in self.includes(path):
                if isinstance(found, pathlib.Path) and self.inside(found):
                    ranks.append(self.rank_reached(found) if found in self.lines else -1)
            self.support_ranks[path] = max(r for r in ranks if r is not None)
        return self.support_ranks[path]

    def inside(self, found):
        return found.is_relative_to(self.root / "src") or found.is_relative_to(self.root / "tests")


def functions(lines, definitions):
    """The names of the functions the lines declare at namespace level, or
    with `definitions` only those they define there."""
    return {m.group(1) for line in lines if (m := FUNCTION.match(line)) and
            not (definitions and line.rstrip().endswith(";"))}


class Seam:
    """Which headers of src/ host files may include."""

    def __init__(self, tree):
        src = [p for p in tree.sources if tree.where(p).startswith("src/")]
        defines = {p: functions(tree.lines[p], True) for p in src if p.suffix == ".cpp"}
        by_hosts = set().union(*(names for p, names in defines.items() if host_of(p)))
        self.seam = set()
        self.standalone = set()
        for header in (p for p in src if p.suffix == ".h"):
            declared = functions(tree.lines[header], False)
            stem = header.with_suffix("")
            if not host_of(header) and (declared & by_hosts or any(
                    pathlib.Path(f"{stem}_{h}.cpp").is_file() for h in ("posix", "win"))):
                self.seam.add(header)
            # Its sources: the .cpp of its name and any other that defines
            # one of its functions.
            sources = {p for p, names in defines.items() if p.parent == header.parent and
                       (p == stem.with_suffix(".cpp") or declared & names)}
            if not any(isinstance(found, pathlib.Path) and found != header and
                       found.parent == header.parent
                       for path in {header} | sources for _, _, found in tree.includes(path)):
                self.standalone.add(header)

    def finding(self, path, name, found):
        """What is wrong with a src/ file's include of `found` by the seam,
        or None."""
        host, theirs = host_of(path), host_of(found)
        if theirs and theirs != host:
            return f"\"{name}\" is a {theirs} header, in a file of another host or of none"
        if not host or found.parent != path.parent or theirs == host:
            return None
        if found in self.seam or found in self.standalone:
            return None
        return f"\"{name}\" is above the host seam of this file's layer"


def private_finding(root, path, found):
    """What is wrong with including a unit's private state header, or None."""
    if not PRIVATE.search(found.name) or path == found:
        return None
    parts, theirs = path.relative_to(root).parts, found.relative_to(root).parts
    own_tests = parts[:2] == ("tests", theirs[1]) and path.suffix == ".cpp"
    if (path.parent == found.parent and path.suffix == ".cpp") or own_tests:
        return None
    return "is the private state of its unit, included only by that unit's .cpp files and tests"


def check(root):
    """Every finding in the tree at root, one line each."""
    tree = Tree(root)
    seam = Seam(tree)
    findings = []
    seen = set()
    for path in tree.sources:
        rank = rank_of_source(root, path)
        where = tree.where(path)
        if rank is None:
            findings.append(f"{where}: in no layer")
            continue
        for number, written in tree.macro_includes(path):
            findings.append(f"{where}:{number}: #include {written} names no file the check can follow")
        for number, name, found in tree.includes(path):
            if found is None:
                continue
            if found == "unknown" or not tree.inside(found):
                findings.append(f"{where}:{number}: \"{name}\" is in no layer")
                continue
            if where.startswith("src/") and found.is_relative_to(root / "tests"):
                findings.append(f"{where}:{number}: \"{name}\" is a file of the tests")
                continue
            reached = tree.rank_reached(found)
            if reached is None:
                findings.append(f"{where}:{number}: \"{name}\" is in no layer")
            elif reached > rank:
                through = tree.where(found).startswith("tests/support/")
                findings.append(f"{where}:{number}: \"{name}\" is above this file's layer" +
                                (" (through the support headers)" if through else ""))
            finding = private_finding(root, path, found)
            if finding:
                findings.append(f"{where}:{number}: \"{name}\" {finding}")
                continue
            finding = seam.finding(path, name, found) if where.startswith("src/") else None
            if finding and (where, tree.where(found)) in ALLOWED:
                seen.add((where, tree.where(found)))
            elif finding:
                findings.append(f"{where}:{number}: {finding}")
    if root == THIS_TREE:
        for file, header in sorted(set(ALLOWED) - seen):
            findings.append(f"{file}: allowed to include {header}, which it no longer does")
    return findings


def main(argv):
    root = pathlib.Path(argv[1]).resolve() if len(argv) > 1 else THIS_TREE
    findings = check(root)
    for finding in findings:
        print(finding)
    if findings:
        print(f"check_layers: {len(findings)} includes that break the layers", file=sys.stderr)
        return 1
    print("check_layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
