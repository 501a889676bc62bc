#!/usr/bin/env python3
"""Writes the table of known MSX cartridge ROM images (data/msx_rom_table.inc).

The source is the two MSX cartridge software lists of Debian's mame-data package
(licence CC0-1.0). Run by hand when the package changes:

    cd "$(mktemp -d)" && apt-get download mame-data && dpkg -x mame-data_*.deb root
    python3 scripts/msx_rom_table.py --version 0.251+dfsg.1-1 \\
        root/usr/share/games/mame/hash/msx1_cart.xml root/usr/share/games/mame/hash/msx2_cart.xml \\
        -o data/msx_rom_table.inc

Each row is {CRC-32 of the whole image, mapper kind, start page}. Start page 3 means
"from the image": the reader takes the kind from the row and places the image by its code.
Only the standard library is used.
"""
import argparse
import sys
import xml.etree.ElementTree as ET

# Mapper kinds of the list's "slot" feature. Slots not named here (disk interfaces, sound,
# kanji and other hardware) are left out.
SLOT_KINDS = {
    "ascii8": 1,
    "ascii16": 2,
    "konami": 3,
    "konami_scc": 4,
    "gamemaster2": 13,
    "rtype": 14,
    "cross_blaim": 15,
    "hfox": 16,
    "superloderunner": 17,
    "majutsushi": 18,
    "korean_80in1": 20,
    "korean_90in1": 21,
    "korean_126in1": 22,
}
# Mappers with save memory: the kind depends on the size of the "sram" area.
SRAM_KINDS = {
    "ascii8_sram": {2048: 5, 8192: 6, 32768: 9},  # the 32 KB ones are Koei's
    "ascii16_sram": {2048: 11, 8192: 12},
}
# Wizardry has its own way of reaching its save memory.
SOFTWARE_KINDS = {("ascii8_sram", "wizardry"): 10}

FROM_IMAGE = 3
PAGE = 0x4000


def number(text):
    return int(text, 0) if text.lower().startswith("0x") else int(text, 10)


def part_row(software, part):
    """(crc, kind, page) of a part, or None with the reason it is left out."""
    slots = [f.get("value") for f in part.findall("feature") if f.get("name") == "slot"]
    areas = {a.get("name"): a for a in part.findall("dataarea")}
    rom_area = areas.get("rom")
    if rom_area is None:
        return None, "no rom area"
    # One chip, possibly repeated over the area ("reload"): the image is that chip.
    roms = rom_area.findall("rom")
    chips = [r for r in roms if r.get("loadflag") != "reload"]
    if len(chips) != 1 or roms[0] is not chips[0] or any(r.get("crc") for r in roms[1:]):
        return None, "several chips"
    rom = chips[0]
    crc = rom.get("crc")
    if crc is None:
        return None, "not dumped"
    size = number(rom.get("size"))
    if slots:
        slot = slots[0]
        if (slot, software) in SOFTWARE_KINDS:
            kind = SOFTWARE_KINDS[(slot, software)]
        elif slot in SRAM_KINDS:
            sram = areas.get("sram")
            sram_size = number(sram.get("size")) if sram is not None else 0
            kind = SRAM_KINDS[slot].get(sram_size)
            if kind is None:
                return None, f"save memory of {sram_size} bytes"
        elif slot in SLOT_KINDS:
            kind = SLOT_KINDS[slot]
        else:
            return None, f"slot {slot}"
        return (int(crc, 16), kind, 0), None
    if size > 0x10000:
        return None, "unmapped over 64 KB"
    area_size = number(rom_area.get("size"))
    if area_size == 0x10000:
        page = number(rom.get("offset", "0")) // PAGE
    elif size > 0xC000:
        page = 0
    else:
        page = FROM_IMAGE
    return (int(crc, 16), 0, page), None


def collect(paths):
    rows = {}
    conflicts = []
    left_out = 0
    for path in paths:
        root = ET.parse(path).getroot()
        for software in root.findall("software"):
            for part in software.findall("part"):
                if part.get("interface") != "msx_cart":
                    continue
                row, _ = part_row(software.get("name"), part)
                if row is None:
                    left_out += 1
                    continue
                crc, kind, page = row
                if crc in rows and rows[crc] != (kind, page):
                    conflicts.append(f"{crc:08x}: {rows[crc]} and {(kind, page)} ({software.get('name')})")
                    continue
                rows[crc] = (kind, page)
    return rows, conflicts, left_out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("msx1_cart")
    parser.add_argument("msx2_cart")
    parser.add_argument("--version", required=True, help="version of the mame-data package")
    parser.add_argument("-o", "--output", default="-")
    args = parser.parse_args()

    rows, conflicts, left_out = collect([args.msx1_cart, args.msx2_cart])
    if conflicts:
        sys.stderr.write("conflicting rows:\n" + "\n".join(conflicts) + "\n")
        return 1
    names = [p.replace("\\", "/").rsplit("/", 1)[-1] for p in (args.msx1_cart, args.msx2_cart)]
    lines = [
        "// Known MSX cartridge ROM images: {CRC-32 of the whole image, mapper kind, start page},",
        "// sorted by CRC-32. Start page 3: placed by the image's own code.",
        f"// Generated by scripts/msx_rom_table.py from Debian package mame-data {args.version},",
        f"// files usr/share/games/mame/hash/{names[0]} and usr/share/games/mame/hash/{names[1]},",
        "// licence CC0-1.0. Do not edit: run the generator again.",
    ]
    lines += [f"{{0x{crc:08X}, {kind}, {page}}}," for crc, (kind, page) in sorted(rows.items())]
    text = "\n".join(lines) + "\n"
    if args.output == "-":
        sys.stdout.write(text)
    else:
        with open(args.output, "w", encoding="ascii", newline="\n") as out:
            out.write(text)
    sys.stderr.write(f"{len(rows)} rows, {left_out} parts left out\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
