#!/usr/bin/env python3
"""The layering check on tiny trees: each fault it must find, and the includes it must let through."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

# Present in every tree, so quoted includes of them resolve.
BASE = {
    "platform/log.h": "#pragma once\n#include <string_view>\n",
    "engine/core/engine.h": "#pragma once\n#include \"platform/log.h\"\n",
    "core/keys.h": "#pragma once\n#include \"platform/log.h\"\n#include <nlohmann/json.hpp>\n",
    "gameplay/level.h": "#pragma once\n#include \"core/keys.h\"\n",
    "menu/garage.h": "#pragma once\n#include \"core/keys.h\"\n",
}

CASES = [
    # (what, extra files, expected text of the one fault, or None for a clean tree)
    ("one-way folders, platform, std and json", {}, None),
    ("a game folder includes engine/", {"gameplay/a.cpp": '#include "engine/core/engine.h"\n'},
     'gameplay/a.cpp:1: game folder gameplay/ includes "engine/core/engine.h" (engine/)'),
    ("a relative way into engine/", {"core/a.cpp": '#include "../engine/core/engine.h"\n'},
     "core/a.cpp:1: game folder core/ includes"),
    ("a game folder includes app/", {"menu/a.cpp": '  #  include "app/game_host.h"\n'},
     'menu/a.cpp:1: game folder menu/ includes "app/game_host.h" (app/)'),
    ("a game folder includes a third-party header", {"core/a.cpp": "#include <curl/curl.h>\n"},
     "core/a.cpp:1: core/ includes <curl/curl.h>: only the standard library"),
    ("platform/ includes a game folder", {"platform/a.h": '#include "core/keys.h"\n'},
     'platform/a.h:1: platform/ includes "core/keys.h", outside platform/'),
    ("platform/ includes the engine", {"platform/a.h": '#include "engine/core/engine.h"\n'},
     'platform/a.h:1: platform/ includes "engine/core/engine.h", outside platform/'),
    ("platform/ includes a third-party header", {"platform/a.h": "#include <SDL2/SDL.h>\n"},
     "platform/a.h:1: platform/ includes <SDL2/SDL.h>"),
    ("the engine includes the game", {"engine/core/a.cpp": '#include "gameplay/level.h"\n'},
     'engine/core/a.cpp:1: engine/ includes "gameplay/level.h" (gameplay/)'),
    ("two folders include each other", {"core/a.cpp": '#include "menu/garage.h"\n'},
     "game folders include each other: core -> menu -> core"),
    ("a cycle of three", {"gameplay/b.cpp": '#include "menu/garage.h"\n',
                          "menu/b.cpp": '#include "monetization/hub.h"\n',
                          "monetization/hub.h": '#include "gameplay/level.h"\n'},
     "game folders include each other: gameplay -> menu -> monetization -> gameplay"),
]


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


class CheckLayering(unittest.TestCase):
    def test_each_fault_is_found_and_clean_includes_pass(self):
        for what, extra, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                make_tree(root, {**BASE, **extra})
                faults, _, _ = check_layering.check(root)
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(expected, faults[0])

    def test_an_include_beside_the_file_resolves_there(self):
        # "keys.h" from core/ is core/keys.h, not a folder named keys.h at the root.
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {**BASE, "core/a.cpp": '#include "keys.h"\n'})
            self.assertEqual(check_layering.check(root)[0], [])

    def test_the_command_fails_on_a_fault(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {**BASE, "gameplay/a.cpp": '#include "engine/core/engine.h"\n'})
            self.assertEqual(check_layering.main(["check_layering.py", root]), 1)
            make_tree(root, {"gameplay/a.cpp": '#include "core/keys.h"\n'})
            self.assertEqual(check_layering.main(["check_layering.py", root]), 0)


if __name__ == "__main__":
    unittest.main()
