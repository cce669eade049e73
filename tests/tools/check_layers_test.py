#!/usr/bin/env python3
"""tools/check_layers.py over small trees: a clean one passes, and each kind
of include that breaks the layers fails it with its own finding.

  tests/tools/check_layers_test.py
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check_layers.py"

# Every layer, a host seam (clock.h, implemented per host), a helper that
# stands alone (text.h), one built over the seam (files.h), a host header,
# and a support header that reaches the screen layer.
CLEAN = {
    "src/host/os_files.h": "#include <string>\n",
    "src/host/os_calls.cpp": '#include "host/os_files.h"\n',
    "src/textio/text.h": "#include <string>\n",
    "src/textio/clock.h": "#include <cstdint>\nint64_t PreciseNow();\n",
    "src/textio/files.h": '#include "textio/clock.h"\n#include "host/os_files.h"\n'
                          "void OpenForReading(int number);\n",
    "src/textio/files.cpp": '#include "textio/files.h"\n#include "textio/files_internal.h"\n',
    "src/textio/files_internal.h": '#include "textio/files.h"\n',
    "tests/textio/files_test.cpp": '#include "textio/files_internal.h"\n',
    "src/textio/names_win.h": "#include <string>\n",
    "src/textio/clock_posix.cpp": '#include "textio/clock.h"\n#include "textio/text.h"\n'
                                  "int64_t PreciseNow() { return 0; }\n",
    "src/textio/clock_win.cpp": '#include "textio/clock.h"\n#include "textio/names_win.h"\n',
    "src/screen/screen.h": '#include <vector>\n\n#include "textio/files.h"\n',
    "src/screen/terminal_posix.cpp": '#include "../textio/files.h"\n',
    "src/listing/routing.h": '#include <screen/screen.h>\n',
    "src/run/program.h": '#include "listing/routing.h"\n#include "version.h"\n',
    "src/main.cpp": '#include "run/program.h"\n',
    "tests/support/cells.h": '#include "screen/screen.h"\n',
    "tests/support/frames.h": '#include "support/cells.h"\n',
    "tests/screen/screen_test.cpp": '#include <gtest/gtest.h>\n\n#include "support/frames.h"\n',
    "tests/textio/text_test.cpp": '#include "textio/text.h"\n',
}

# (what the case shows, the file added or replaced, its text, the finding)
FAULTS = [
    ("the host layer including the layer above it", "src/host/os_calls.cpp",
     '#include "textio/files.h"\n', 'os_calls.cpp:1: "textio/files.h" is above this file\'s layer'),
    ("a relative include up the layers", "src/textio/up.cpp",
     '#include "../run/program.h"\n', 'up.cpp:1: "../run/program.h" is above this file\'s layer'),
    ("an angle-bracket include of the tree", "src/screen/up.cpp",
     "#include <vector>\n#include <run/program.h>\n",
     'up.cpp:2: "run/program.h" is above this file\'s layer'),
    ("a test that reaches up through support headers", "tests/textio/up_test.cpp",
     '#include "support/frames.h"\n', "(through the support headers)"),
    ("a host file that includes code built over the seam", "src/textio/clock_posix.cpp",
     '#include "textio/clock.h"\n#include "textio/files.h"\n',
     'clock_posix.cpp:2: "textio/files.h" is above the host seam'),
    ("a host file that includes the other host's header", "src/textio/clock_posix.cpp",
     '#include "textio/clock.h"\n#include "textio/names_win.h"\n', "is a win header"),
    ("a portable file that includes a host header", "src/textio/files.cpp",
     '#include "textio/files.h"\n#include "textio/names_win.h"\n', "is a win header"),
    ("an include of no file of the tree", "src/textio/files.cpp",
     '#include "nowhere.h"\n', '"nowhere.h" is in no layer'),
    ("a source outside the layers", "src/tools/extra.cpp", "", "src/tools/extra.cpp: in no layer"),
    ("a source that includes a helper of the tests", "src/screen/cell.h",
     '#include "../../tests/support/cells.h"\n', 'cell.h:1: "../../tests/support/cells.h" is a file of the tests'),
    ("a header that shows a unit's private state", "src/textio/files.h",
     '#include "textio/files_internal.h"\n', 'files.h:1: "textio/files_internal.h" is the private state'),
    ("a file of another layer that reaches into a unit's state", "src/screen/screen.h",
     '#include "textio/files_internal.h"\n', 'screen.h:1: "textio/files_internal.h" is the private state'),
    ("an include through a macro", "src/textio/files.cpp",
     '#define UP "run/program.h"\n#include UP\n', "files.cpp:2: #include UP names no file"),
]


def run_check(files):
    """The exit status and output of the check over a tree of the files."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        status, out = run_check(CLEAN)
        self.assertEqual((status, out), (0, "check_layers: every include points down\n"))

    def test_each_fault_fails_the_tree_with_its_finding(self):
        for what, name, text, finding in FAULTS:
            with self.subTest(what):
                status, out = run_check({**CLEAN, name: text})
                self.assertEqual(status, 1, out)
                self.assertIn(finding, out)
                self.assertEqual(len(out.splitlines()), 1, out)


if __name__ == "__main__":
    unittest.main()
