#!/usr/bin/env python3
"""The layer check against copies of the tree, each with one fault planted."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(REPO, "scripts", "check_layers.py")


def check(root, *args):
    run = subprocess.run([sys.executable, SCRIPT, "--root", root, *args], capture_output=True,
                         text=True)
    return run.returncode, run.stderr


class Tree:
    """A copy of src/ and the format rules in a temporary folder."""

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="vantrel-layers-")
        shutil.copytree(os.path.join(REPO, "src"), os.path.join(self.root, "src"))
        shutil.copy(os.path.join(REPO, ".clang-format"), self.root)
        return self

    def __exit__(self, *_):
        shutil.rmtree(self.root)

    def plant(self, path, line):
        full = os.path.join(self.root, "src", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "a") as f:
            f.write(line + "\n")


class CheckLayers(unittest.TestCase):
    def test_the_tree_as_it_stands_passes(self):
        with Tree() as tree:
            self.assertEqual(check(tree.root), (0, ""))

    def test_a_planted_fault_is_named_with_its_file_and_rule(self):
        cases = [
            ("resident/tube/registers.h", '#include "card/card.h"',
             'src/resident/tube/registers.h:', "never core (the top layer) nor the card"),
            ("pc/machine.h", '#include "resident/zembrin.h"', "src/pc/machine.h:",
             "the PC knows nothing of the programs"),
            ("resident/cli/help.cpp", '#include "resident/core/init.h"',
             "src/resident/cli/help.cpp:", "the rule for resident/**"),
            ("resident/zembrin.h", '#include "resident/display/vdu.h"',
             "src/resident/zembrin.h:", "the rule for resident/*.h"),
            ("client/client.h", '#include "resident/zembrin.h"', "src/client/client.h:",
             "only through INT 64h"),
            ("card/os/os.h", '#include "pc/machine.h"', "src/card/os/os.h:", "never the PC"),
            ("card/os/os.h", "#include <pc/machine.h>", "src/card/os/os.h:", "never the PC"),
            ("gadget/gadget.h", '#include "pc/machine.h"', "src/gadget/gadget.h",
             "no layer rule covers this file"),
            ("pc/machine.h", '#include "pc/no_such_file.h"', "src/pc/machine.h:",
             "names no file under src/"),
        ]
        for path, line, where, why in cases:
            with self.subTest(path=path, line=line), Tree() as tree:
                tree.plant(path, line)
                status, out = check(tree.root, "--no-format")
                self.assertEqual(status, 1, out)
                self.assertIn(where, out)
                self.assertIn(why, out)

    def test_a_badly_formatted_file_fails_the_check(self):
        with Tree() as tree:
            tree.plant("pc/machine.h", "int   badly_spaced ;")
            status, out = check(tree.root)
            self.assertEqual(status, 1)
            self.assertIn("src/pc/machine.h: not formatted", out)


if __name__ == "__main__":
    unittest.main()
