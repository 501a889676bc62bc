#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cores/cpc/core_fixture.hpp"
#include "cores/cpc/program_road.hpp"
#include "cores/cpc/screen_text.hpp"
#include "defs/keyboard_layout.hpp"
#include "support/picture.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"
#include "util/file_io.hpp"

namespace plena::cores::cpc {
namespace {

using test::api;
using test::core_of;
using test::CoreInstance;
using test::RecordingHost;
using Bytes = std::vector<std::uint8_t>;

// A console cartridge that sets up the screen itself: the CRTC, mode 1 and four stripes of
// pens, then the ASIC unlocked for a 12-bit palette, a disc-shaped sprite magnified four
// times, and a raster interrupt that paints pen 0 red from line 100 to line 180.
std::string console_program() {
  std::string sprite;
  for (int y = 0; y < 16; ++y) {
    sprite += "        db ";
    for (int x = 0; x < 16; ++x) {
      const double dx = x - 7.5;
      const double dy = y - 7.5;
      const double d = dx * dx + dy * dy;
      sprite += fmt::format("{}{}", x == 0 ? "" : ", ", d < 30 ? 1 : (d < 56 ? 2 : 0));
    }
    sprite += "\n";
  }
  return R"(
phase   equ 0x8000
        org 0
        di
        jp start
        ds 0x38 - $
        push af
        ld a, (phase)
        xor 1
        ld (phase), a
        jr z, upper
        ld a, 0x60              ; red
        ld (0x6400), a
        ld a, 180
        ld (0x6800), a
        pop af
        ei
        ret
upper:  ld a, 0x06              ; blue
        ld (0x6400), a
        ld a, 100
        ld (0x6800), a
        pop af
        ei
        ret
start:  ld sp, 0xC000
        ld hl, crtc_values
        ld e, 0
        ld c, 0
crtc:   ld b, 0xBC
        out (c), e
        ld b, 0xBD
        ld a, (hl)
        out (c), a
        inc hl
        inc e
        ld a, e
        cp 16
        jr nz, crtc
        ld bc, 0x7F89           ; mode 1, upper ROM off
        out (c), c
        ld hl, unlock
        ld d, 17
        ld bc, 0xBC00
sequence:
        ld a, (hl)
        out (c), a
        inc hl
        dec d
        jr nz, sequence
        ld bc, 0x7FB8           ; register page at 0x4000, bank 0 at 0
        out (c), c
        ld hl, palette
        ld de, 0x6400
        ld bc, palette_end - palette
        ldir
        ld hl, sprite
        ld de, 0x4000
        ld bc, 256
        ldir
        ld hl, 288
        ld (0x6000), hl
        ld hl, 60
        ld (0x6002), hl
        ld a, 0x0F
        ld (0x6004), a
        ld hl, 0xC000
fill:   ld a, l
        and 3
        ld e, a
        ld d, 0
        push hl
        ld hl, stripes
        add hl, de
        ld a, (hl)
        pop hl
        ld (hl), a
        inc hl
        ld a, h
        or l
        jr nz, fill
        xor a
        ld (phase), a
        ld a, 100
        ld (0x6800), a
        im 1
        ei
idle:   jr idle
crtc_values:
        db 63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0, 0, 0
unlock: db 0xFF, 0x00, 0xFF, 0x77, 0xB3, 0x51, 0xA8, 0xD4, 0x62, 0x39, 0x9C, 0x46, 0x2B, 0x15, 0x8A, 0xCD, 0xEE
stripes:
        db 0x00, 0xF0, 0x0F, 0xFF
palette:
        db 0x06, 0x00, 0x00, 0x0C, 0x0C, 0x0C, 0xFF, 0x0F
        ds 24
        db 0x88, 0x08           ; border
        db 0xF0, 0x0F, 0xFF, 0x00   ; sprite pens 1 and 2
palette_end:
sprite:
)" + sprite;
}

// The PPI set to drive the AY and its register 14, the keyboard's port, selected for reading.
constexpr std::string_view keyboard_port_selected = R"(
        ld bc, 0xF782
        out (c), c
        ld bc, 0xF40E
        out (c), c
        ld bc, 0xF6C0
        out (c), c
        ld bc, 0xF600
        out (c), c
        ld bc, 0xF792
        out (c), c
)";

// A system cartridge that does nothing but scan the keyboard: each row read through the
// PPI and the AY is folded into 0x8000 + row, so a key once pressed stays marked.
const std::string scanner_program = std::string(R"(
        org 0
        di
        ld sp, 0xC000
        ld hl, 0x8000
        ld b, 10
clear:  ld (hl), 0xFF
        inc hl
        djnz clear
scan:)") + std::string(keyboard_port_selected) +
                                    R"(
        ld hl, 0x8000
        ld e, 0x40
row:    ld b, 0xF6
        out (c), e
        ld b, 0xF4
        in a, (c)
        and (hl)
        ld (hl), a
        inc hl
        inc e
        ld a, e
        cp 0x4A
        jr nz, row
        ld bc, 0xF782
        out (c), c
        ld bc, 0xF600
        out (c), c
        jr scan
)";

Bytes one_bank(const std::string& source) {
  auto image = plena::test::assemble_z80(source);
  if (!image) {
    ADD_FAILURE() << image.error();
    return {};
  }
  image->resize(0x4000, 0);
  return *image;
}

// The system cartridge is the whole 128 KB: the program in bank 0, the rest empty.
Bytes system_cartridge(const std::string& source) {
  Bytes bytes = one_bank(source);
  bytes.resize(0x20000, 0xFF);
  return bytes;
}

// A cartridge of its own (no firmware's key buffer to find) that copies a routine into RAM
// reading every row through the PPI about every four frames: who reads the keys is never
// told, on the frames the routine read as on the others, since the cartridge's own routine
// is not known.
TEST(CpcPlusCartridge, AFirmwareOfItsOwnNeverTellsWhoReadsTheKeys) {
  if (!std::filesystem::exists("/usr/bin/pasmo")) PLENA_SKIP_ABSENT() << "pasmo absent";
  const Bytes bank = one_bank(std::string(R"(
        org 0
        di
        ld sp, 0xC000
        ld hl, routine
        ld de, 0x4000
        ld bc, routine_end - routine
        ldir
        jp 0x4000
routine:)") + std::string(keyboard_port_selected) +
                              R"(
scan:   ld d, 0x40
row:    ld b, 0xF6
        out (c), d
        ld b, 0xF4
        in a, (c)
        inc d
        ld a, d
        cp 0x4A
        jr nz, row
        ld hl, 0x2C00
pause:  dec hl
        ld a, h
        or l
        jr nz, pause
        jr scan
routine_end:
)");
  ASSERT_FALSE(bank.empty());
  RecordingHost host;
  CoreInstance core(api(), "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(core.load("juego.cpr", test::cpr_file({bank})), PLENA_STATUS_OK) << core.error();
  core.run_frames(100);
  ASSERT_EQ(api().type_text(core.get(), "abcdefgh"), PLENA_STATUS_OK) << core.error();
  int reads = 0;
  for (int frame = 0; frame < 100; ++frame) {
    core.run_frames(1);
    const KeyboardFacts facts = core_of(core).keyboard_facts();
    if (facts.program_read != KeyBits{}) ++reads;
    EXPECT_TRUE(facts.unknown) << "frame " << frame;
  }
  EXPECT_GE(reads, 20);
}

TEST(CpcPlusCartridge, TheConsoleShowsPaletteSpriteAndRasterSplit) {
  if (!std::filesystem::exists("/usr/bin/pasmo")) PLENA_SKIP_ABSENT() << "pasmo absent";
  const Bytes bank = one_bank(console_program());
  ASSERT_FALSE(bank.empty());
  RecordingHost host;
  CoreInstance core(api(), "gx4000", host, plena::test::shipped_definition("gx4000"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(core.load("prueba.cpr", test::cpr_file({bank})), PLENA_STATUS_OK) << core.error();
  core.run_frames(100);
  const CpcMachine& machine = *core_of(core).machine;
  EXPECT_TRUE(machine.asic.unlocked);
  const std::vector<std::uint32_t>& frame = machine.front_frame;
  const auto rows_with = [&](std::uint32_t colour) {
    std::vector<int> rows;
    for (int y = 0; y < frame_height; ++y) {
      const auto line = frame.begin() + static_cast<std::ptrdiff_t>(y) * frame_width;
      if (std::find(line, line + frame_width, colour) != line + frame_width) rows.push_back(y);
    }
    return rows;
  };
  // Pen 0 turns red partway through line 100 and blue again partway through line 180: both
  // lines show both colours, the 79 between only red and the other 119 only blue.
  const auto red = rows_with(0x660000);
  ASSERT_EQ(red.size(), 81u);
  EXPECT_EQ(red.back() - red.front(), 80);
  EXPECT_EQ(rows_with(0x000066).size(), 121u);
  // The sprite, four times taller: ten rows of its yellow disc, fourteen of its magenta ring.
  EXPECT_EQ(rows_with(0xFFFF00).size(), 4u * 10);
  EXPECT_EQ(rows_with(0xFF00FF).size(), 4u * 14);
  EXPECT_EQ(rows_with(0x888888).size(), static_cast<std::size_t>(frame_height));

  plena::test::TempDir dir;
  const auto file = dir.path() / "prueba.cpr";
  ASSERT_TRUE(write_file(file, test::cpr_file({bank})).has_value());
  const auto run = test::run_program(dir, "gx4000", file.string(), 100, "cartucho");
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->code, 0) << run->err;
  // Looked at: the grey border, the four stripes with pen 0 red in the band, the disc.
  EXPECT_EQ(run->capture["video_crc32"], "1dd5c75d");
  EXPECT_TRUE(
      plena::test::capture_matches_reference("cores/cpc/gx4000-console-cartridge", dir / "cartucho.bmp", 0x1dd5c75d));
}

TEST(CpcPlusCartridge, ATypedKeyReachesTheSystemCartridge) {
  if (!std::filesystem::exists("/usr/bin/pasmo")) PLENA_SKIP_ABSENT() << "pasmo absent";
  RecordingHost host;
  host.roms["plus_en.bin"] = system_cartridge(scanner_program);
  CoreInstance core(api(), "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  core.run_frames(60);
  const auto rows = [&] {
    Bytes out(10);
    for (std::uint32_t r = 0; r < 10; ++r) EXPECT_EQ(api().peek(core.get(), 0x8000 + r, &out[r]), PLENA_STATUS_OK);
    return out;
  };
  EXPECT_EQ(rows(), Bytes(10, 0xFF));
  ASSERT_EQ(api().type_text(core.get(), "a"), PLENA_STATUS_OK);
  for (int frame = 0; frame < 100 && !core_of(core).typist.idle(); ++frame) core.run_frames(1);
  // A is row 8, bit 5.
  Bytes expected(10, 0xFF);
  expected[8] = 0xDF;
  EXPECT_EQ(rows(), expected);
}

// The real system cartridge: the host's f1 leaves the menu for BASIC, which takes typed text.
TEST(CpcPlusCartridge, TheRealSystemCartridgeTakesTypedKeys) {
  RecordingHost host;
  if (!test::add_real_roms(host, "cpc-6128-plus")) PLENA_SKIP_ABSENT() << "plus_en.bin absent";
  CoreInstance core(api(), "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  const auto bank = read_file(*plena::test::testdata_file("roms/plus_en.bin"), 0x20000);
  ASSERT_TRUE(bank.has_value());
  const auto screen = [&] { return test::screen_text(*core_of(core).machine, std::span(*bank).first(0x4000)); };
  core.run_frames(150);
  EXPECT_TRUE(test::shows(screen(), "f1 Amstrad BASIC"));
  const auto f1 = find_key_index(*core_of(core).keyboard_layout, "f1");
  ASSERT_TRUE(f1.has_value());
  plena_input_state state{};
  state.keys[*f1 / 8] = static_cast<std::uint8_t>(1u << (*f1 % 8));
  ASSERT_EQ(api().set_input(core.get(), 0, &state), PLENA_STATUS_OK);
  core.run_frames(5);
  state.keys[*f1 / 8] = 0;
  ASSERT_EQ(api().set_input(core.get(), 0, &state), PLENA_STATUS_OK);
  core.run_frames(100);
  ASSERT_EQ(api().type_text(core.get(), "print 6*7\n"), PLENA_STATUS_OK);
  for (int frame = 0; frame < 200 && !core_of(core).typist.idle(); ++frame) core.run_frames(1);
  core.run_frames(30);
  const auto lines = screen();
  EXPECT_TRUE(test::shows(lines, "print 6*7"));
  EXPECT_TRUE(test::shows(lines, " 42"));
}

}  // namespace
}  // namespace plena::cores::cpc
