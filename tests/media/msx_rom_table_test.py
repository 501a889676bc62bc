#!/usr/bin/env python3
"""Checks scripts/msx_rom_table.py on lists cut from the two MSX cartridge lists.

With PLENUMBRA_MAME_HASH naming the folder of the whole lists (msx1_cart.xml and
msx2_cart.xml of mame-data 0.251+dfsg.1-1), also checks that they give the committed table
byte for byte.
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GENERATOR = os.path.join(ROOT, "scripts", "msx_rom_table.py")
FIXTURES = os.path.join(HERE, "fixtures")
VERSION = "0.251+dfsg.1-1"


def generate(msx1, msx2):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "table.inc")
        run = subprocess.run([sys.executable, GENERATOR, "--version", VERSION, msx1, msx2, "-o", out],
                             capture_output=True, text=True)
        if run.returncode != 0:
            return run, None
        with open(out, encoding="ascii") as f:
            return run, f.read()


def rows(text):
    found = {}
    for line in text.splitlines():
        if line.startswith("{"):
            crc, kind, page = line.strip("{},").split(", ")
            found[int(crc, 16)] = (int(kind), int(page))
    return found


class Generator(unittest.TestCase):
    def test_cut_lists_give_the_expected_table(self):
        run, text = generate(os.path.join(FIXTURES, "msx1_cart_cut.xml"), os.path.join(FIXTURES, "msx2_cart_cut.xml"))
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(FIXTURES, "msx_rom_table_cut.inc"), encoding="ascii") as expected:
            self.assertEqual(text, expected.read())
        self.assertIn("24 rows, 5 parts left out", run.stderr)

    def test_the_mapping_of_each_kind_of_part(self):
        _, text = generate(os.path.join(FIXTURES, "msx1_cart_cut.xml"), os.path.join(FIXTURES, "msx2_cart_cut.xml"))
        table = rows(text)
        cases = {
            "ascii8 (1942)": (0xA27787AF, (1, 0)),
            "ascii8 with 8 KB of save memory (genghis)": (0x4EAD5098, (6, 0)),
            "Koei with 32 KB (daikokai)": (0xEC7A8012, (9, 0)),
            "wizardry": (0x08A5CA60, (10, 0)),
            "ascii16 with 2 KB, one chip repeated (hfox)": (0x96B7FACA, (11, 0)),
            "unmapped 32 KB without placement (10yard)": (0x4E20D256, (0, 3)),
            "unmapped 32 KB at 0x4000 of a 64 KB area (basicnyu)": (0xEE0A750E, (0, 1)),
            "unmapped 64 KB image (breakinj)": (0x8801B31E, (0, 0)),
            "unmapped 16 KB chip repeated over 64 KB (alcazar)": (0x3EE454B0, (0, 0)),
        }
        for name, (crc, row) in cases.items():
            self.assertEqual(table.get(crc), row, name)
        # A disk interface, kanji, several chips and unmapped images over 64 KB are left out.
        for crc in (0xC4C12176, 0x8A5C4661):  # rtype's two chips
            self.assertNotIn(crc, table)
        self.assertEqual(sorted(table), list(table))

    def test_conflicting_rows_are_refused(self):
        part = ('<software name="{}"><part name="cart" interface="msx_cart">{}<dataarea name="rom" size="131072">'
                '<rom name="a" size="131072" crc="12345678" /></dataarea></part></software>')
        lists = [
            '<softwarelist>' + part.format("one", '<feature name="slot" value="ascii8" />') + '</softwarelist>',
            '<softwarelist>' + part.format("two", '<feature name="slot" value="konami" />') + '</softwarelist>',
        ]
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for i, text in enumerate(lists):
                paths.append(os.path.join(folder, f"{i}.xml"))
                with open(paths[-1], "w", encoding="utf-8") as f:
                    f.write(text)
            run, text = generate(*paths)
        self.assertEqual(run.returncode, 1)
        self.assertIn("12345678", run.stderr)

    @unittest.skipUnless(os.environ.get("PLENUMBRA_MAME_HASH"), "PLENUMBRA_MAME_HASH names no folder")
    def test_whole_lists_give_the_committed_table(self):
        folder = os.environ["PLENUMBRA_MAME_HASH"]
        run, text = generate(os.path.join(folder, "msx1_cart.xml"), os.path.join(folder, "msx2_cart.xml"))
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(ROOT, "data", "msx_rom_table.inc"), encoding="ascii") as committed:
            self.assertEqual(text, committed.read())


if __name__ == "__main__":
    unittest.main()
