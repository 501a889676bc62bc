// Keys typed with -ab on the Spectrum reach whatever reads the keyboard: the ROM's editor, a
// BASIC program waiting with INKEY$, or a cartridge reading the port itself with the
// interrupts off or in IM 2. Keys wait while a tape loads, and a run that ends with keys
// waiting says why. The programs print what they read; the final capture's screen is read
// back and compared with what was typed. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/screen_run.hpp"
#include "support/spectrum_tapes.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "support/typing_seeds.hpp"
#include "support/z80_assembler.hpp"

namespace {

const plena::test::TextScreen spectrum_screen{48, 48, 32, 24, 1};

using Outcome = plena::test::ScreenRun;
using plena::test::code_tape;
using plena::test::file_bytes;
using plena::test::flagged;
using plena::test::little_endian;
using plena::test::zmakebas_tape;

// The ROM's character set, 8 bytes a character from code 0x20 up; empty without it.
std::vector<std::uint8_t> rom_glyphs(const std::filesystem::path& rom) {
  const auto bytes = file_bytes(rom);
  if (bytes.size() < 0x3D00 + 96 * 8) return {};
  return {bytes.begin() + 0x3D00, bytes.begin() + 0x3D00 + 96 * 8};
}

// `plenumbra <machine> <arguments> -headless -frames <frames>` on a data root holding the
// 48K's ROM (and the 128K's when `machine` is one), the screen read from its capture.
std::optional<Outcome> run(const plena::test::TempDir& root, const std::string& machine,
                           std::vector<std::string> arguments, int frames) {
  arguments.insert(arguments.begin(), machine);
  return plena::test::screen_run(root, {"spectrum.rom", "zx128_0.rom", "zx128_1.rom"}, arguments, frames,
                                 spectrum_screen,
                                 [](const std::filesystem::path& bios) { return rom_glyphs(bios / "spectrum.rom"); });
}

// The keys of the eight half-rows, from bit 0 up, as the cartridge echoes them; the shifts
// and ENTER echo nothing. With SYMBOL SHIFT, the symbols the 48K prints on those keys
// (0 where a key gives a keyword or a character outside the text's).
constexpr char row_key_bytes[] = "\0zxcvasdfgqwert1234509876poiuy\0lkjh \0mnb";
constexpr std::string_view row_keys(row_key_bytes, sizeof row_key_bytes - 1);
constexpr char symbol_key_bytes[] = "\0:\0?/\0\0\0\0\0\0\0\0<>!@#$%_)('&\";\0\0\0\0=+-^\0\0.,*";
constexpr std::string_view symbol_keys(symbol_key_bytes, sizeof symbol_key_bytes - 1);

// How an echo cartridge reads the keys.
enum class Echo {
  // Every row, then CAPS SHIFT, with the interrupts off or in IM 2 with an empty handler.
  rows_then_caps,
  rows_then_caps_im2,
  // CAPS SHIFT and SYMBOL SHIFT first, then the rows, the interrupts off: the symbols too.
  shifts_first,
  // Tests for any key every three frames and decodes the key a frame after it saw one.
  any_key_later,
  // Reads only the half-row of X and waits for X alone, then echoes it and stops.
  x_alone,
  // Tests for any key every six frames and decodes the key a frame after it saw one,
  // printing `_` when the key is gone by then.
  any_key_every_6,
  // One half-row a frame (the whole keyboard every eight frames), in IM 2: a key found down
  // where the row's last read found it up, a capital where CAPS SHIFT is down as it is found.
  row_a_frame,
  // The same, with the shifts as its own last reads of their half-rows found them: a symbol
  // where SYMBOL SHIFT was down, a capital where CAPS SHIFT was.
  row_a_frame_shifts,
  // Waits 200 frames (4 s, longer than a key waits) between looks, each decoding the key down
  // with its shifts, as shifts_first does.
  look_every_4s,
  // Waits a frame longer before each look than before the last, from 11 frames: looks until
  // every key is up, then until a key is down, which it decodes with its shifts.
  growing_look,
};

std::string db_list(std::string_view bytes) {
  std::string list;
  for (const char c : bytes) list += fmt::format("{},", static_cast<unsigned>(static_cast<unsigned char>(c)));
  list.pop_back();
  return list;
}

// The reading part of each cartridge: from `next`, it calls `put` with the character in A.
std::string echo_reader(Echo kind) {
  switch (kind) {
    case Echo::rows_then_caps:
    case Echo::rows_then_caps_im2:
      return R"(
next:   call scan
        jr nz,next
down:   call scan
        jr z,down
        call put
        jr next
scan:   ld hl,table
        ld bc,0xFEFE
        ld e,0
srow:   in a,(c)
        cpl
        and 0x1F
        ld d,5
sbit:   rra
        jr nc,snone
        ex af,af'
        ld a,(hl)
        or a
        jr z,sskip
        ld e,a
sskip:  ex af,af'
snone:  inc hl
        dec d
        jr nz,sbit
        rlc b
        jr c,srow
        ld a,0xFE
        in a,(0xFE)
        rra
        ld a,e
        jr c,plain
        cp 'a'
        jr c,plain
        sub 32
plain:  or a
        ret
)";
    case Echo::row_a_frame:
    case Echo::row_a_frame_shifts:
      return std::string(R"(
        ld hl,rows
        ld b,8
zero:   ld (hl),0
        inc hl
        djnz zero
cycle:  ld hl,rows
        ld b,0xFE
        ld e,0
onerow: halt
        ld c,0xFE
        in a,(c)
        cpl
        and 0x1F
        ld d,a
        ld a,(hl)
        cpl
        and d
        ld (hl),d
        push hl
        push bc
        push de
        call newkeys
        pop de
        pop bc
        pop hl
        inc hl
        ld a,e
        add a,5
        ld e,a
        rlc b
        jr c,onerow
        jr cycle
)") + (kind == Echo::row_a_frame_shifts ? R"(
newkeys: ld d,5
        ld c,a
nkey:   srl c
        jr nc,nnext
        push de
        push bc
        ld d,0
        ld a,(rows+7)
        and 2
        ld hl,symbol
        jr nz,nlook
        ld a,(rows)
        and 1
        ld hl,table
        jr z,nlook
        ld hl,capital
nlook:  add hl,de
        ld a,(hl)
        or a
        call nz,put
        pop bc
        pop de
nnext:  inc e
        dec d
        jr nz,nkey
        ret
)"
                                        : R"(
newkeys: ld d,5
        ld c,a
nkey:   srl c
        jr nc,nnext
        push de
        push bc
        ld hl,table
        ld d,0
        add hl,de
        ld a,(hl)
        or a
        jr z,nskip
        ld b,a
        ld a,0xFE
        in a,(0xFE)
        cpl
        and 1
        ld a,b
        jr z,nput
        cp 'a'
        jr c,nput
        sub 32
nput:   call put
nskip:  pop bc
        pop de
nnext:  inc e
        dec d
        jr nz,nkey
        ret
)");
    case Echo::shifts_first:
    case Echo::any_key_later:
    case Echo::any_key_every_6:
    case Echo::look_every_4s:
    case Echo::growing_look:
      // `decode` reads CAPS SHIFT, then SYMBOL SHIFT, then every row for another key.
      return std::string(kind == Echo::shifts_first    ? R"(
next:   call anykey
        jr nz,next
down:   call decode
        jr z,down
        call put
        jr next
)"
                         : kind == Echo::look_every_4s ? R"(
next:   ld b,200
wait:   halt
        djnz wait
        call decode
        call nz,put
        jr next
)"
                         : kind == Echo::growing_look  ? R"(
        ld a,10
        ld (gap),a
next:   call look
        call anykey
        jr nz,next
down:   call look
        call decode
        jr z,down
        call put
        jr next
look:   ld hl,gap
        inc (hl)
        ld b,(hl)
lwait:  halt
        djnz lwait
        ret
)"
                         : kind == Echo::any_key_later ? R"(
next:   call anykey
        jr nz,next
poll:   call anykey
        jr nz,seen
        ld bc,8000
        call delay
        jr poll
seen:   ld bc,2700
        call delay
        call decode
        jr z,next
        call put
        jr next
delay:  dec bc
        ld a,b
        or c
        jr nz,delay
        ret
)"
                                                       : R"(
next:   call anykey
        jr nz,next
poll:   call anykey
        jr nz,seen
        ld bc,16000
        call delay
        jr poll
seen:   ld bc,2700
        call delay
        call decode
        jr nz,found
        ld a,'_'
found:  call put
        jr next
delay:  dec bc
        ld a,b
        or c
        jr nz,delay
        ret
)") + R"(
anykey: xor a
        in a,(0xFE)
        cpl
        and 0x1F
        ret
decode: ld a,0xFE
        in a,(0xFE)
        ld ix,capital
        rra
        jr nc,chosen
        ld a,0x7F
        in a,(0xFE)
        ld ix,symbol
        and 2
        jr z,chosen
        ld ix,table
chosen: ld hl,0
        ld bc,0xFEFE
        ld e,0
drow:   in a,(c)
        cpl
        and 0x1F
        ld d,5
dbit:   rra
        jr nc,dnone
        push af
        push hl
        push de
        ex de,hl
        push ix
        pop hl
        add hl,de
        ld a,(hl)
        pop de
        pop hl
        or a
        jr z,dskip
        ld e,a
dskip:  pop af
dnone:  inc hl
        dec d
        jr nz,dbit
        rlc b
        jr c,drow
        ld a,e
        or a
        ret
)";
    case Echo::x_alone:
      return R"(
next:   ld a,0xFE
        in a,(0xFE)
        bit 2,a
        jr nz,next
        ld a,'x'
        call put
stop:   jr stop
)";
  }
  return {};
}

// A 16K cartridge (or, at `origin` in RAM, a program run with the ROM's interrupts off) that
// draws each key it reads from the port on the screen's first rows in the ROM's own letters
// (`glyphs`), a capital with CAPS SHIFT held, and waits for every key up before the next.
std::optional<std::vector<std::uint8_t>> echo_cartridge(const std::vector<std::uint8_t>& glyphs, Echo kind,
                                                        unsigned origin = 0) {
  std::string capital(row_keys);
  for (char& c : capital) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    } else if (c != ' ') {
      c = 0;
    }
  }
  std::string font;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    font += i % 16 == 0 ? fmt::format("\n        db {}", glyphs[i]) : fmt::format(",{}", glyphs[i]);
  }
  const bool im2 = origin == 0 &&
                   (kind == Echo::rows_then_caps_im2 || kind == Echo::row_a_frame || kind == Echo::row_a_frame_shifts);
  // Loaded in RAM, a reader that waits for each frame keeps the ROM's interrupt.
  const bool frames = kind == Echo::row_a_frame || kind == Echo::row_a_frame_shifts || kind == Echo::look_every_4s ||
                      kind == Echo::growing_look;
  const std::string interrupts = im2 ? "ld a,0x3E\n        ld i,a\n        im 2\n        ei" : frames ? "ei" : "di";
  // The cartridge's interrupt vectors, and the byte that fills it to 16K.
  const std::string tail = origin != 0 ? std::string() : R"(
        org 0x3E00
        ds 257,0x3F
        org 0x3F3F
        ei
        reti
        org 0x3FFF
        db 0
)";
  auto image = plena::test::assemble_z80(fmt::format(R"(
cur     equ 0xFE00
rows    equ 0xFE10
gap     equ 0xFE20
        org {}
        di
        ld sp,0xFF00
        ld a,7
        out (0xFE),a
        ld hl,0x4000
        ld de,0x4001
        ld bc,6143
        ld (hl),0
        ldir
        ld hl,0x5800
        ld de,0x5801
        ld bc,767
        ld (hl),0x38
        ldir
        ld hl,0
        ld (cur),hl
        {}
{}
put:    sub 32
        ld l,a
        ld h,0
        add hl,hl
        add hl,hl
        add hl,hl
        ld de,font
        add hl,de
        ex de,hl
        ld a,(cur)
        ld b,a
        and 0x18
        or 0x40
        ld h,a
        ld a,b
        and 7
        rrca
        rrca
        rrca
        ld l,a
        ld a,(cur+1)
        or l
        ld l,a
        ld b,8
pline:  ld a,(de)
        ld (hl),a
        inc de
        inc h
        djnz pline
        ld a,(cur+1)
        inc a
        cp 32
        jr c,same
        ld hl,cur
        inc (hl)
        xor a
same:   ld (cur+1),a
        ret
table:  db {}
capital: db {}
symbol: db {}
font:   {}
{}
)",
                                                     origin, interrupts, echo_reader(kind), db_list(row_keys),
                                                     db_list(capital), db_list(symbol_keys), font, tail));
  if (!image) {
    ADD_FAILURE() << image.error();
    return std::nullopt;
  }
  image->erase(image->begin(), image->begin() + std::min<std::size_t>(origin, image->size()));
  return *image;
}

// The cartridge for a data root that holds the 48K ROM; none without it.
std::optional<std::filesystem::path> cartridge_file(const plena::test::TempDir& root, Echo kind) {
  if (!plena::test::copy_testdata_roms(root / "bios", {"spectrum.rom"})) return std::nullopt;
  const auto glyphs = rom_glyphs(root / "bios/spectrum.rom");
  const auto cartridge = echo_cartridge(glyphs, kind);
  if (!cartridge) return std::nullopt;
  return root.write(fmt::format("eco{}.rom", static_cast<int>(kind)), *cartridge);
}

// The rows from the top joined, as a text printed without line ends fills them.
std::string printed(const std::vector<std::string>& screen, std::size_t length) {
  std::string text;
  for (std::string row : screen) {
    if (text.size() >= length) break;
    row.resize(32, ' ');
    text += row;
  }
  text.resize(length, ' ');
  return text;
}

// The run ended well with `text` printed from the top of the screen, every key read.
void expect_echoed(const std::optional<Outcome>& result, const std::string& text) {
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, 0) << result->err;
  EXPECT_EQ(printed(result->screen, text.size()), text) << plena::test::joined(result->screen);
  EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
}

// A BASIC program loaded by inject, run with RUN, then fed the rest of the text.
std::vector<std::string> basic_program(const plena::test::TempDir& root, const std::string& program,
                                       const std::string& typed) {
  return {"-basic_file", root.write("programa.bas", program).string(), "-basic_method", "inject", "-ab",
          "r\\n" + typed};
}

constexpr std::string_view inkey_program = "10 IF INKEY$=\"\" THEN GO TO 10\n20 PRINT \"KEY\"\n";

// The issue's cases: whatever reads the keyboard gets the keys typed, and keys wait for a
// tape loading.
TEST(SpectrumKeyEcho, WhateverReadsTheKeyboardGetsTheKeysTyped) {
  {
    SCOPED_TRACE("48K: a program waiting with INKEY$ gets the key typed after RUN");
    plena::test::TempDir root;
    const auto result = run(root, "zx-spectrum-48k", basic_program(root, std::string(inkey_program), "q"), 400);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    EXPECT_TRUE(plena::test::shows(result->screen, "KEY")) << plena::test::joined(result->screen);
  }
  for (const bool im2 : {false, true}) {
    SCOPED_TRACE(im2 ? "a cartridge reading the port in IM 2" : "a cartridge reading the port with DI");
    plena::test::TempDir root;
    const auto cartridge = cartridge_file(root, im2 ? Echo::rows_then_caps_im2 : Echo::rows_then_caps);
    if (!cartridge) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs, or pasmo";
    const auto result = run(root, "zx-spectrum-48k", {cartridge->string(), "-ab", "x"}, 200);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, 0) << result->err;
    ASSERT_FALSE(result->screen.empty());
    EXPECT_EQ(result->screen[0], "x");
  }
  {
    // Two programs on one tape, loaded slowly: the keys typed after the Tape Loader's ENTER
    // go only once the first has loaded, and its ENTER on the menu loads the second.
    SCOPED_TRACE("128K: keys wait while the Tape Loader loads");
    plena::test::TempDir root;
    const auto one = zmakebas_tape(root, "10 PRINT 1\n", "one");
    const auto two = zmakebas_tape(root, "20 PRINT 2\n", "two");
    if (!one || !two) PLENA_SKIP_ABSENT() << "zmakebas is missing";
    auto tape = file_bytes(*one);
    const auto second = file_bytes(*two);
    tape.insert(tape.end(), second.begin(), second.end());
    const auto joined = root.write("dos.tap", tape);
    const auto script =
        root.write("lento.json", std::string(R"({"schema_version":1,"options":{"fast_load":false},"inputs":[]})"));
    const auto result =
        run(root, "zx-spectrum-128k", {joined.string(), "-input_file", script.string(), "-ab", "\\nx\\n"}, 2600);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    EXPECT_TRUE(plena::test::shows(result->screen, "Program: two")) << plena::test::joined(result->screen);
  }
}

// A run that ends with keys waiting says why, for text typed and programs typed or injected
// alike, and still writes its capture.
TEST(SpectrumKeyEcho, ARunEndingWithKeysWaitingSaysWhy) {
  plena::test::TempDir data;
  std::vector<std::uint8_t> loop(0x4000, 0);
  loop[0] = 0xF3;  // DI
  loop[1] = 0x18;  // JR $
  loop[2] = 0xFE;
  const std::string cartridge = data.write("bucle.rom", loop).string();
  const std::string inkey = data.write("inkey.bas", std::string(inkey_program)).string();
  const std::string endless = data.write("bucle.bas", std::string("10 GO TO 10\n")).string();
  struct Case {
    std::vector<std::string> arguments;
    int frames;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {{cartridge, "-ab", "x"}, 400, "texto del arranque: no se tipeo entero: la maquina no llego al prompt del BASIC"},
      {{cartridge, "-basic_file", inkey},
       400,
       "programa BASIC del arranque: no se cargo: la maquina no llego al prompt del BASIC"},
      {{cartridge, "-basic_file", inkey, "-basic_method", "inject"},
       400,
       "programa BASIC del arranque: no se cargo: la maquina no llego al prompt del BASIC"},
      {{"-basic_file", endless, "-basic_method", "inject", "-ab", "r\\nq"},
       800,
       "texto del arranque: no se tipeo entero: la maquina dejo de tomar teclas (linea 2 del texto)"},
      {{"-basic_file", inkey, "-basic_method", "inject", "-ab", "r\\nq"},
       92,
       "texto del arranque: la corrida termino antes de tipearlo entero (hacen falta mas cuadros)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    plena::test::TempDir root;
    const auto result = run(root, "zx-spectrum-48k", c.arguments, c.frames);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
    EXPECT_EQ(result->code, 4) << result->err;
    EXPECT_NE(result->err.find(c.reason), std::string::npos) << result->err;
    // The capture is written all the same: the screen where the typing stopped.
    EXPECT_FALSE(result->screen.empty()) << "no picture in " << (root / "final.bmp").string();
    EXPECT_GT(file_bytes(root / "final.json").size(), 0u);
  }
}

// The ROM's loader waiting for a tape that is not there tests SPACE for BREAK: a space typed
// after LOAD "" is read there as a person's is, and breaks the wait; the run ends well.
TEST(SpectrumKeyEcho, ASpaceTypedWhileTheLoaderWaitsForATapeBreaksIt) {
  plena::test::TempDir root;
  const auto result = run(root, "zx-spectrum-48k", {"-ab", "j\"\"\\n "}, 600);
  if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
  EXPECT_EQ(result->code, 0) << result->err;
  EXPECT_TRUE(plena::test::shows(result->screen, "D BREAK - CONT repeats")) << plena::test::joined(result->screen);
}

// A text of `length` characters drawn from `from`, with no blank at its end.
std::string generated(std::mt19937& random, std::string_view from, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += from[random() % from.size()];
  while (!text.empty() && text.back() == ' ') text.back() = 'a';
  return text;
}

// Generated texts typed into a BASIC program that prints each key INKEY$ reads and waits for
// its release, and into cartridges reading the port with the interrupts off (every row then
// CAPS SHIFT; the shifts first, symbols too; any key, decoded a frame later), come out
// whole, in order, each key once. A failure names its seed and text;
// PLENUMBRA_TYPING_SEEDS=<n> runs n more seeds.
TEST(SpectrumKeyEcho, EchoProgramsPrintEveryKeyTypedInOrder) {
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
  const std::string symbols = std::string(letters) + "!@#$%&'()_<>\";=+-.,*:?/^";
  struct Kind {
    const char* name;
    std::optional<Echo> cartridge;
    std::string_view from;
  };
  const std::vector<Kind> kinds = {
      {"INKEY$", std::nullopt, letters},
      {"rows then CAPS SHIFT", Echo::rows_then_caps, letters},
      {"shifts first", Echo::shifts_first, symbols},
      {"any key, decoded later", Echo::any_key_later, symbols},
  };
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2})) {
    for (const Kind& kind : kinds) {
      std::mt19937 random(seed);
      const std::string text = generated(random, kind.from, 8 + random() % 40);
      SCOPED_TRACE(fmt::format("{}, seed {}: {}", kind.name, seed, text));
      plena::test::TempDir root;
      std::optional<Outcome> result;
      const int frames = 300 + static_cast<int>(text.size()) * 20;
      if (kind.cartridge) {
        const auto file = cartridge_file(root, *kind.cartridge);
        if (!file) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs, or pasmo";
        result = run(root, "zx-spectrum-48k", {file->string(), "-ab", text}, frames);
      } else {
        const std::string echo =
            "10 LET k$=INKEY$: IF k$=\"\" THEN GO TO 10\n20 PRINT k$;\n"
            "30 IF INKEY$<>\"\" THEN GO TO 30\n40 GO TO 10\n";
        result = run(root, "zx-spectrum-48k", basic_program(root, echo, text), frames);
      }
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      EXPECT_EQ(printed(result->screen, text.size()), text) << plena::test::joined(result->screen);
      EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
    }
  }
}

// A program that waits for one key and reads only its half-row: the keys it never reads are
// let go after a person's longest press and the text goes on; the run says how many.
TEST(SpectrumKeyEcho, KeysNothingReadsAreLetGoAndCounted) {
  struct Case {
    std::string typed;
    const char* report;
  };
  const std::vector<Case> cases = {
      {"x", nullptr},
      {"ax", "texto del arranque: 1 tecla tipeada que nada leyo"},
      {"aqx", "texto del arranque: 2 teclas tipeadas que nada leyo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    plena::test::TempDir root;
    const auto file = cartridge_file(root, Echo::x_alone);
    if (!file) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs, or pasmo";
    const auto result = run(root, "zx-spectrum-48k", {file->string(), "-ab", c.typed}, 400);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, 0) << result->err;
    ASSERT_FALSE(result->screen.empty());
    EXPECT_EQ(result->screen[0], "x");
    if (c.report == nullptr) {
      EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
    } else {
      EXPECT_NE(result->err.find(c.report), std::string::npos) << result->err;
    }
  }
}

// The issue's own line, typed into the cartridge that reads the shifts first.
TEST(SpectrumKeyEcho, ShiftedSymbolsReachAProgramReadingTheShiftsFirst) {
  plena::test::TempDir root;
  const auto file = cartridge_file(root, Echo::shifts_first);
  if (!file) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs, or pasmo";
  const std::string text = "Hello World 123 !@#";
  const auto result = run(root, "zx-spectrum-48k", {file->string(), "-ab", text}, 600);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, 0) << result->err;
  EXPECT_EQ(printed(result->screen, text.size()), text) << plena::test::joined(result->screen);
}

}  // namespace

namespace {

// TZX blocks for a tape the test builds: standard-speed blocks (ID 0x10) hold what the ROM
// loads, a turbo block (ID 0x11) what the loader in RAM reads with its own timings.
void standard_block(std::vector<std::uint8_t>& tzx, std::span<const std::uint8_t> block) {
  tzx.push_back(0x10);
  little_endian(tzx, 1000, 2);
  little_endian(tzx, static_cast<std::uint32_t>(block.size()), 2);
  tzx.insert(tzx.end(), block.begin(), block.end());
}

// The turbo loader's timings in T-states, which the ROM's loader does not read.
constexpr unsigned turbo_pilot = 2000;
constexpr unsigned turbo_sync = 600;
constexpr unsigned turbo_zero = 700;
constexpr unsigned turbo_one = 1400;

void turbo_block(std::vector<std::uint8_t>& tzx, std::span<const std::uint8_t> data) {
  tzx.push_back(0x11);
  for (const unsigned pulse : {turbo_pilot, turbo_sync, turbo_sync, turbo_zero, turbo_one, 3000u}) {
    little_endian(tzx, pulse, 2);
  }
  tzx.push_back(8);
  little_endian(tzx, 100, 2);
  little_endian(tzx, static_cast<std::uint32_t>(data.size()), 3);
  tzx.insert(tzx.end(), data.begin(), data.end());
}

// A loader in RAM at 32768 that reads `length` bytes from the tape's turbo block into 49152
// by timing the EAR edges itself, testing SPACE for BREAK on every pass as loaders do (report
// L), then turns the interrupts on, waits for SPACE as the loaded program would, and returns
// the 16-bit sum of the bytes loaded.
std::optional<std::vector<std::uint8_t>> turbo_loader(std::size_t length) {
  auto image = plena::test::assemble_z80(fmt::format(R"(
data    equ 49152
length  equ {}
pilot_min equ 20        ; edge loop passes of 63 T-states: pilots ~30, syncs ~8
bit_mid equ 31          ; both pulses of a bit: zeros ~20 passes, ones ~42
        org 32768
        di
        ld ix,data
        ld de,length
        ld a,0x7F
        in a,(0xFE)
        rra
        and 0x20
        ld c,a
pilot:  ld b,0
        call edge
        jr nc,pilot
        ld a,b
        cp pilot_min
        jr c,pilot
        ld h,0
count:  ld b,0
        call edge
        jr nc,pilot
        ld a,b
        cp pilot_min
        jr c,pilot
        dec h
        jr nz,count
sync:   ld b,0
        call edge
        jr nc,pilot
        ld a,b
        cp pilot_min
        jr nc,sync
        ld b,0
        call edge
        jr nc,pilot
octet:  ld l,1
pulse:  ld b,0
        call edge
        jr nc,lost
        call edge
        jr nc,lost
        ld a,bit_mid
        cp b
        rl l
        jr nc,pulse
        ld (ix+0),l
        inc ix
        dec de
        ld a,d
        or e
        jr nz,octet
        ei
wait:   ld a,0x7F
        in a,(0xFE)
        rra
        jr c,wait
        ld hl,data
        ld de,length
        ld bc,0
sum:    ld a,(hl)
        add a,c
        ld c,a
        jr nc,summed
        inc b
summed: inc hl
        dec de
        ld a,d
        or e
        jr nz,sum
        ret
lost:   ei
        rst 8
        db 0x1A
edge:   inc b
        jr z,late
        ld a,0x7F
        in a,(0xFE)
        rra
        jr nc,broken
        xor c
        and 0x20
        jr z,edge
        ld a,c
        xor 0x20
        ld c,a
        scf
        ret
late:   and a
        ret
broken: ei
        rst 8
        db 0x14
)",
                                                     length));
  if (!image) {
    ADD_FAILURE() << image.error();
    return std::nullopt;
  }
  image->erase(image->begin(), image->begin() + 32768);
  return *image;
}

// The keys typed after LOAD "" wait while a loader in RAM reads a turbo block: the space
// meant for the program loaded would break the load. The program then gets it, and the bytes
// it loaded add up as the test wrote them.
TEST(SpectrumKeyEcho, KeysTypedAfterLoadWaitForALoaderInRam) {
  plena::test::TempDir root;
  const auto basic = zmakebas_tape(root, "10 LOAD \"\" CODE : PRINT \"S=\";USR 32768\n", "turbo", "10");
  if (!basic) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  std::vector<std::uint8_t> payload(768);
  std::uint32_t seed = 12345;
  std::uint32_t sum = 0;
  for (std::uint8_t& byte : payload) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
    sum += byte;
  }
  const auto loader = turbo_loader(payload.size());
  if (!loader) PLENA_SKIP_ABSENT() << "pasmo is missing";
  std::vector<std::uint8_t> tzx{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
  const std::vector<std::uint8_t> tap = file_bytes(*basic);
  for (std::size_t at = 0; at + 2 <= tap.size();) {
    const std::size_t size = tap[at] | tap[at + 1] << 8;
    standard_block(tzx, std::span(tap).subspan(at + 2, size));
    at += 2 + size;
  }
  std::vector<std::uint8_t> header{3, 'c', 'a', 'r', 'g', 'a', 'd', 'o', 'r', ' ', ' '};
  little_endian(header, static_cast<std::uint32_t>(loader->size()), 2);
  little_endian(header, 32768, 2);
  little_endian(header, 32768, 2);
  standard_block(tzx, flagged(0x00, header));
  standard_block(tzx, flagged(0xFF, *loader));
  turbo_block(tzx, payload);
  const auto tape = root.write("turbo.tzx", tzx);
  // LOAD "" on the 48K, the Tape Loader chosen from the 128K's menu.
  for (const auto& [machine, typed] :
       {std::pair{"zx-spectrum-48k", "j\"\"\\n "}, std::pair{"zx-spectrum-128k", "\\n "}}) {
    SCOPED_TRACE(machine);
    plena::test::TempDir run_root;
    const auto result = run(run_root, machine, {tape.string(), "-ab", typed}, 1200);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    EXPECT_TRUE(plena::test::shows(result->screen, fmt::format("S={}", sum & 0xFFFF)))
        << plena::test::joined(result->screen);
  }
}

// A program reading LAST_K, where the frame interrupt leaves the last key, reads the
// keyboard: BASIC through PEEK, and machine code with the interrupts on.
TEST(SpectrumKeyEcho, AProgramReadingLastKGetsTheKeyTyped) {
  const std::string basic_peek = "5 POKE 23560,0\n10 IF PEEK 23560=0 THEN GO TO 10\n20 PRINT \"K=\";CHR$ PEEK 23560\n";
  // LD HL,23560 / LD (HL),0 / loop: LD A,(HL) / OR A / JR Z,loop / LD C,A / LD B,0 / RET
  const std::string machine_code =
      "10 CLEAR 32767: FOR i=0 TO 12: READ b: POKE 32768+i,b: NEXT i\n20 PRINT \"K=\";CHR$ USR 32768\n"
      "30 DATA 33,8,92,54,0,126,183,40,252,79,6,0,201\n";
  for (const char* machine : {"zx-spectrum-48k", "zx-spectrum-128k"}) {
    for (const std::string* program : {&basic_peek, &machine_code}) {
      SCOPED_TRACE(fmt::format("{}, {}", machine, program == &basic_peek ? "PEEK" : "machine code"));
      plena::test::TempDir root;
      const std::string run_key = std::string(machine) == "zx-spectrum-48k" ? "r\\n" : "RUN\\n";
      const auto result = run(root, machine,
                              {"-basic_file", root.write("programa.bas", *program).string(), "-basic_method", "inject",
                               "-ab", run_key + "x"},
                              1500);
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      EXPECT_TRUE(plena::test::shows(result->screen, "K=x")) << plena::test::joined(result->screen);
    }
  }
}

// Letters, capitals and letters typed twice in a row, from `seed`.
std::string doubled_letters(std::uint32_t seed, std::size_t length) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) {
    const char c = static_cast<char>('a' + random() % 26);
    text += random() % 4 == 0 ? static_cast<char>(c - 32) : c;
    if (random() % 4 == 0) text += text.back();
  }
  return text;
}

// The ROMs of every Spectrum model.
const std::vector<const char*> every_rom = {"spectrum.rom", "zx128_0.rom", "zx128_1.rom", "zxp2_0.rom",
                                            "zxp2_1.rom",   "40092.ic7",   "40093.ic8",   "rom-a.z1",
                                            "rom-b.z2",     "128p-0.rom",  "trd503.rom",  "scorp294.rom"};

// The models with RAM at 32768 whose tape a typed text reaches, and what loads it: LOAD "" on
// the 48K, the start menu's first choice on the others.
struct TapeModel {
  const char* id;
  const char* load;
};
const std::vector<TapeModel> tape_models = {
    {"zx-spectrum-48k", "j\"\"\\n"}, {"zx-spectrum-128k", "\\n"},  {"zx-spectrum-plus2", "\\n"},
    {"zx-spectrum-plus2a", "\\n"},   {"zx-spectrum-plus3", "\\n"}, {"pentagon-128k", "\\n"},
};

// `plenumbra <model> <tape> -ab <load><text>` on a data root holding every ROM.
std::optional<Outcome> run_tape(const TapeModel& model, const std::filesystem::path& tape, const std::string& text,
                                int frames) {
  plena::test::TempDir root;
  return plena::test::screen_run(root, every_rom, {model.id, tape.string(), "-ab", model.load + text}, frames,
                                 spectrum_screen,
                                 [](const std::filesystem::path& bios) { return rom_glyphs(bios / "spectrum.rom"); });
}

// An echo program of `kind` at 32768 on a tape that LOAD "" loads and runs, named `name`,
// the 48K's ROM put in `data`'s bios; none without the ROM, pasmo or zmakebas.
std::optional<std::filesystem::path> echo_tape(const plena::test::TempDir& data, Echo kind, const std::string& name) {
  if (!plena::test::copy_testdata_roms(data / "bios", {"spectrum.rom"})) return std::nullopt;
  const auto code = echo_cartridge(rom_glyphs(data / "bios/spectrum.rom"), kind, 32768);
  if (!code) return std::nullopt;
  return code_tape(data, *code, name);
}

// A program reading one half-row a frame sees every press go down and come up in its own
// reads: a letter typed twice is printed twice, a capital with its shift, and the run counts
// no key unread that the program printed. A failure names its seed.
TEST(SpectrumKeyEcho, AReaderOfOneRowAFrameSeesEveryPressAndRelease) {
  std::vector<std::string> texts = {"aaa", "A", "aAbBbbq"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2, 3})) texts.push_back(doubled_letters(seed, 16));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    SCOPED_TRACE(fmt::format("text {} (seeds from 1 after the first three): {}", i, text));
    plena::test::TempDir root;
    const auto file = cartridge_file(root, Echo::row_a_frame);
    if (!file) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs, or pasmo";
    const auto result =
        run(root, "zx-spectrum-48k", {file->string(), "-ab", text}, 300 + static_cast<int>(text.size()) * 40);
    expect_echoed(result, text);
  }
}

// A program that tests for any key every six frames and decodes it a frame later, loaded from
// tape with LOAD "", gets every key typed after the load, the first one too: each press is
// held from the program's first read of it, not from when it went down.
TEST(SpectrumKeyEcho, AnAnyKeyReaderLoadedFromTapeGetsTheKeysTypedAfterTheLoad) {
  std::vector<std::string> texts = {"ab"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2})) texts.push_back(doubled_letters(seed, 12));
  plena::test::TempDir data;
  const auto tape = echo_tape(data, Echo::any_key_every_6, "anypoll");
  if (!tape) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs, or pasmo or zmakebas";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    SCOPED_TRACE(fmt::format("text {} (seeds from 1 after the first): {}", i, text));
    plena::test::TempDir root;
    const auto result = run(root, "zx-spectrum-48k", {tape->string(), "-ab", "j\"\"\\n" + text},
                            700 + static_cast<int>(text.size()) * 30);
    expect_echoed(result, text);
  }
}

// A program whose key starts a load with the ROM's LD-BYTES, on a tape stopped before the
// block: the key typed after it waits for the load (a space would break it) and reaches the
// program, which reads it from LAST_K once loaded.
TEST(SpectrumKeyEcho, AKeyTypedAfterTheOneThatStartsALoadWaitsForTheLoad) {
  plena::test::TempDir data;
  const auto basic = zmakebas_tape(data, "10 LOAD \"\" CODE : RANDOMIZE USR 32768\n", "carga", "10");
  if (!basic) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  auto program = plena::test::assemble_z80(R"(
        org 32768
        ld a,2
        call 0x1601
        ei
wait:   xor a
        in a,(0xFE)
        cpl
        and 0x1F
        jr z,wait
        ld a,'A'
        rst 16
        ld ix,49152
        ld de,16
        ld a,0xFF
        scf
        call 0x0556
        ld a,'O'
        rst 16
        ld hl,23560
        ld (hl),0
key:    ld a,(hl)
        or a
        jr z,key
        rst 16
stop:   jr stop
)");
  if (!program) PLENA_SKIP_ABSENT() << "pasmo is missing";
  program->erase(program->begin(), program->begin() + 32768);
  std::vector<std::uint8_t> tzx{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
  const std::vector<std::uint8_t> tap = file_bytes(*basic);
  for (std::size_t at = 0; at + 2 <= tap.size();) {
    const std::size_t size = tap[at] | tap[at + 1] << 8;
    standard_block(tzx, std::span(tap).subspan(at + 2, size));
    at += 2 + size;
  }
  std::vector<std::uint8_t> header{3, 'c', 'a', 'r', 'g', 'a', ' ', ' ', ' ', ' ', ' '};
  little_endian(header, static_cast<std::uint32_t>(program->size()), 2);
  little_endian(header, 32768, 2);
  little_endian(header, 32768, 2);
  standard_block(tzx, flagged(0x00, header));
  standard_block(tzx, flagged(0xFF, *program));
  // A pause of no length: the tape stops.
  tzx.insert(tzx.end(), {0x20, 0, 0});
  standard_block(tzx, flagged(0xFF, std::vector<std::uint8_t>(16, 0x55)));
  const auto tape = data.write("carga.tzx", tzx);
  const auto script =
      data.write("lento.json", std::string(R"({"schema_version":1,"options":{"fast_load":false},"inputs":[]})"));
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"ab", "AOb"}, Case{"a ", "AO"}, Case{"qx", "AOx"}}) {
    SCOPED_TRACE(c.typed);
    plena::test::TempDir root;
    const auto result =
        run(root, "zx-spectrum-48k",
            {tape.string(), "-input_file", script.string(), "-ab", std::string("j\"\"\\n") + c.typed}, 2600);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    EXPECT_TRUE(plena::test::shows(result->screen, c.shown)) << plena::test::joined(result->screen);
    EXPECT_FALSE(plena::test::shows(result->screen, "BREAK")) << plena::test::joined(result->screen);
    EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
  }
}

// The timing program of the test data on the models with room for it (the 16K has none at
// 49152): each q typed adds one to the T-state it shows, each a takes one, whether the first
// key of the text or one typed twice. A failure names its seed.
TEST(SpectrumKeyEcho, TheTimingProgramCountsEveryQAndAOnEveryModel) {
  const auto program = plena::test::testdata_file("programs/stime.tap");
  if (!program) PLENA_SKIP_ABSENT() << "test data absent: programs/stime.tap";
  struct Model {
    const char* id;
    const char* load;  // what loads the tape
  };
  // The Scorpion's menu reaches its tape only through a cursor key, which a text does not
  // type.
  const std::vector<Model> models = {
      {"zx-spectrum-48k", "j\"\"\\n"}, {"zx-spectrum-128k", "\\n"},  {"zx-spectrum-plus2", "\\n"},
      {"zx-spectrum-plus2a", "\\n"},   {"zx-spectrum-plus3", "\\n"}, {"pentagon-128k", "\\n"},
  };
  std::vector<std::string> texts = {"qqq", "q", "aqa"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < 6; ++i) text += random() % 2 == 0 ? 'q' : 'a';
    texts.push_back(text);
  }
  for (const Model& model : models) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      const int shown =
          14335 + static_cast<int>(std::ranges::count(text, 'q')) - static_cast<int>(std::ranges::count(text, 'a'));
      SCOPED_TRACE(fmt::format("{}, text {} (seed 1 after the first three): {}", model.id, i, text));
      plena::test::TempDir root;
      const auto result =
          plena::test::screen_run(root, every_rom, {model.id, program->string(), "-ab", model.load + text},
                                  900 + 40 * static_cast<int>(text.size()), spectrum_screen,
                                  [](const std::filesystem::path& bios) { return rom_glyphs(bios / "spectrum.rom"); });
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      EXPECT_TRUE(plena::test::shows(result->screen, std::to_string(shown))) << plena::test::joined(result->screen);
      EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
    }
  }
}

// The rows below the one where the ROM named the program it loaded ("Program: ..."), all of
// them where it named none.
std::vector<std::string> below_program_name(const std::vector<std::string>& screen) {
  const auto named =
      std::ranges::find_if(screen, [](const std::string& row) { return row.find("Program:") != std::string::npos; });
  if (named == screen.end()) return screen;
  return {named + 1, screen.end()};
}

// One pace per program: a BASIC loop that looks for a key only now and then (a delay loop
// between its looks) and then waits every frame for the key's release gets every key typed at
// the pace of its slow look, on the 48K and the 128K; the run counts none unread. A failure
// names its seed.
TEST(SpectrumKeyEcho, ALoopWithASlowLookAndAFastReleaseWaitGetsEveryKey) {
  std::vector<std::string> texts = {"abcdef"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) texts.push_back(doubled_letters(seed, 8));
  plena::test::TempDir data;
  for (const int delay : {200, 300}) {
    const std::string program = fmt::format(
        "10 LET a$=INKEY$: IF a$=\"\" THEN FOR i=1 TO {}: NEXT i: GO TO 10\n20 PRINT a$;\n"
        "30 IF INKEY$<>\"\" THEN GO TO 30\n40 GO TO 10\n",
        delay);
    const auto tape = zmakebas_tape(data, program, fmt::format("lento{}", delay), "10");
    if (!tape) PLENA_SKIP_ABSENT() << "zmakebas is missing";
    for (const TapeModel& model : {tape_models[0], tape_models[1]}) {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        SCOPED_TRACE(fmt::format("{}, FOR to {}, text {} (seed 1 on after the first): {}", model.id, delay, i, text));
        const auto result = run_tape(model, *tape, text, 900 + 130 * static_cast<int>(text.size()));
        if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
        EXPECT_EQ(result->code, 0) << result->err;
        EXPECT_EQ(printed(below_program_name(result->screen), text.size()), text)
            << plena::test::joined(result->screen);
        EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
      }
    }
  }
}

// A chord is one press: a program that reads one half-row a frame and takes the shifts as its
// own last reads of their half-rows found them prints every symbol typed with SYMBOL SHIFT,
// on every model with RAM for it. A failure names its seed.
TEST(SpectrumKeyEcho, AChordReadOneRowAFrameIsSeenWhole) {
  std::vector<std::string> texts = {"\"\"!!::;;<<>>"};
  const std::string from = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 :?/<>!@#$%_)('&\";=+-.,*";
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
    std::mt19937 random(seed);
    texts.push_back(generated(random, from, 12));
  }
  plena::test::TempDir data;
  const auto tape = echo_tape(data, Echo::row_a_frame_shifts, "filas");
  if (!tape) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs, or pasmo or zmakebas";
  for (const TapeModel& model : tape_models) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      SCOPED_TRACE(fmt::format("{}, text {} (seed 1 on after the first): {}", model.id, i, text));
      const auto result = run_tape(model, *tape, text, 900 + 50 * static_cast<int>(text.size()));
      expect_echoed(result, text);
    }
  }
}

// Texts with a chord first, last and doubled, then one generated from `seed` for each seed
// (letters, capitals, digits and symbols typed with SYMBOL SHIFT), whose index past the fixed
// ones a failure names.
std::vector<std::string> chord_texts(std::vector<std::string> texts, std::size_t length) {
  const std::string_view from = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:;=+-*/,.\"";
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
    std::mt19937 random(seed);
    texts.push_back(generated(random, from, length));
  }
  return texts;
}

// A chord is one press in every rule a plain key follows, whatever the program's pace. Machine
// code that looks at the keys every 4 s, longer than a key waits, reads none: every key is
// given up and counted, a chord as a plain key, and the text ends. Machine code that waits a
// frame longer before each look than before the last gets every key, chords first, last and
// doubled among them. Each run's count is the keys its program missed. A failure names its
// seed.
TEST(SpectrumKeyEcho, AChordFollowsTheProgramsPaceAsAPlainKey) {
  struct Reader {
    const char* name;
    Echo kind;
    bool reads;  // whether it reads the keys at all in the time a key waits
    int frames_per_key;
  };
  const std::vector<Reader> readers = {
      {"a look every 4 s", Echo::look_every_4s, false, 210},
      {"a look a frame later each pass", Echo::growing_look, true, 150},
  };
  const std::vector<std::string> texts = chord_texts({"ab+d", "abcd", "Aab", "abC", "a;;BBc"}, 10);
  plena::test::TempDir data;
  for (const Reader& reader : readers) {
    const auto tape = echo_tape(data, reader.kind, reader.reads ? "crece" : "lento");
    if (!tape) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs, or pasmo or zmakebas";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      SCOPED_TRACE(fmt::format("{}, text {} (seed 1 on after the fifth): {}", reader.name, i, text));
      const auto result =
          run_tape(tape_models[0], *tape, text, 900 + reader.frames_per_key * static_cast<int>(text.size()));
      ASSERT_TRUE(result);
      EXPECT_EQ(result->code, 0) << result->err;
      const std::string shown = printed(result->screen, text.size());
      EXPECT_EQ(shown, reader.reads ? text : std::string(text.size(), ' ')) << plena::test::joined(result->screen);
      EXPECT_EQ(plena::test::keys_reported_unread(result->err), plena::test::keys_missed(text, shown)) << result->err;
    }
  }
}

// BASIC loops and chords, each loop printing > and then each key it reads: one whose delay
// grows with each pass that found no key, back to none after a key (whose release it waits
// for), by 10 and by 25 turns of a FOR loop a pass, gets every key typed at the pace it has
// then, a chord first, last or doubled as a plain key, none counted unread; one that looks
// every 3.2 s, longer than a key waits, has keys given up and counted, chords as plain keys,
// and the text ends. A failure names its seed.
TEST(SpectrumKeyEcho, ABasicLoopGrowingSlowerOrSlowerThanAKeyWaitsTakesChordsAsPlainKeys) {
  struct Loop {
    std::string name;
    std::string program;
    bool gets_every_key;
    int frames_per_key;
  };
  std::vector<Loop> loops;
  for (const int growth : {10, 25}) {
    loops.push_back(
        {fmt::format("growing by {}", growth),
         fmt::format("10 PRINT \">\";: LET d=0\n20 LET k$=INKEY$: IF k$=\"\" THEN LET d=d+{}: FOR j=1 TO d: "
                     "NEXT j: GO TO 20\n30 PRINT k$;: LET d=0\n40 IF INKEY$<>\"\" THEN GO TO 40\n50 GO TO 20\n",
                     growth),
         true, 100});
  }
  loops.push_back({"a look every 3.2 s",
                   "5 PRINT \">\";\n10 LET k$=INKEY$: IF k$=\"\" THEN FOR i=1 TO 800: NEXT i: GO TO 10\n20 PRINT k$;\n"
                   "30 IF INKEY$<>\"\" THEN GO TO 30\n40 GO TO 10\n",
                   false, 200});
  const std::vector<std::string> texts = chord_texts({";ab", "aab", "a;b", "ab;", "A;;bBB", "aBc", "a+c"}, 10);
  for (const Loop& loop : loops) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      SCOPED_TRACE(fmt::format("{}, text {} (seed 1 on after the seventh): {}", loop.name, i, text));
      plena::test::TempDir root;
      const auto result = run(root, "zx-spectrum-48k", basic_program(root, loop.program, text),
                              600 + loop.frames_per_key * static_cast<int>(text.size()));
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
      const std::string expected = ">" + text;
      if (loop.gets_every_key) {
        expect_echoed(result, expected);
        continue;
      }
      EXPECT_EQ(result->code, 0) << result->err;
      const std::string shown = printed(result->screen, expected.size());
      EXPECT_EQ(plena::test::keys_reported_unread(result->err), plena::test::keys_missed(expected, shown))
          << result->err << "\n"
          << plena::test::joined(result->screen);
    }
  }
}

// A program that waits for a key with its own port reads, waits for its release and returns to
// BASIC: the ROM takes the keys typed after at once, and none counts unread (on the 48K the
// line typed after prints its sum; the 128K editors leave the program's report for their menu
// at the next key). With the interrupts left on a handler that does nothing and the program
// stopped by an error, nothing scans the keyboard: every model lets each key the ROM never
// takes go, counts it and ends well.
TEST(SpectrumKeyEcho, AProgramHandingBackToTheRomLeavesItTheKeys) {
  plena::test::TempDir data;
  // With `im2`, the program sets the interrupts on a handler that does nothing and stops
  // with an error at once; otherwise it waits for a key with the interrupts off, waits for
  // its release and returns.
  const auto program = [](bool im2) {
    return plena::test::assemble_z80(im2 ? R"(
        org 32768
        di
        ld hl,0x9000
        ld de,0x9001
        ld bc,256
        ld (hl),0x91
        ldir
        ld hl,0x9191
        ld (hl),0xFB
        inc hl
        ld (hl),0xED
        inc hl
        ld (hl),0x4D
        ld a,0x90
        ld i,a
        im 2
        ei
        rst 8
        db 8
)"
                                         : R"(
        org 32768
        di
wait:   xor a
        in a,(0xFE)
        cpl
        and 0x1F
        jr z,wait
up:     xor a
        in a,(0xFE)
        cpl
        and 0x1F
        jr nz,up
        ei
        ret
)");
  };
  struct Case {
    const char* name;
    bool im2;
    std::string typed_48k;
    std::string typed;
    const char* shown_48k;
    const char* unread;  // the run's word on keys nothing read, or none
  };
  const std::vector<Case> cases = {
      {"returns to BASIC", false, "xp1+1\\n", "xb", "2", nullptr},
      {"stops in IM 2", true, "xb", "xb", "9 STOP statement", "2 teclas tipeadas que nada leyo"},
  };
  for (const Case& c : cases) {
    auto image = program(c.im2);
    if (!image) PLENA_SKIP_ABSENT() << "pasmo is missing: " << image.error();
    image->erase(image->begin(), image->begin() + 32768);
    const auto tape = code_tape(data, *image, c.im2 ? "pare" : "vuelve");
    if (!tape) PLENA_SKIP_ABSENT() << "zmakebas is missing";
    for (const TapeModel& model : tape_models) {
      SCOPED_TRACE(fmt::format("{}: {}", model.id, c.name));
      const bool first = std::string_view(model.id) == "zx-spectrum-48k";
      const auto result = run_tape(model, *tape, first ? c.typed_48k : c.typed, 1500);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->code, 0) << result->err;
      if (first) {
        EXPECT_TRUE(plena::test::shows(result->screen, c.shown_48k)) << plena::test::joined(result->screen);
      }
      if (c.unread) {
        EXPECT_NE(result->err.find(c.unread), std::string::npos) << result->err;
      } else {
        EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
      }
    }
  }
}

// A BASIC loader that pokes `code` (assembled at 32768) and calls it; none without pasmo.
std::optional<std::string> machine_code_loader(std::string_view source) {
  auto code = plena::test::assemble_z80(source);
  if (!code) return std::nullopt;
  code->erase(code->begin(), code->begin() + 32768);
  std::string data;
  for (const std::uint8_t byte : *code) data += fmt::format("{},", byte);
  data.pop_back();
  return fmt::format("10 CLEAR 32767: FOR i=0 TO {}: READ b: POKE 32768+i,b: NEXT i: RANDOMIZE USR 32768\n20 DATA {}\n",
                     code->size() - 1, data);
}

// The models a BASIC program is injected into, and what runs it.
struct BasicModel {
  const char* id;
  const char* run;
};
const std::vector<BasicModel> basic_models = {
    {"zx-spectrum-48k", "r\\n"},      {"zx-spectrum-128k", "RUN\\n"},  {"zx-spectrum-plus2", "RUN\\n"},
    {"zx-spectrum-plus2a", "RUN\\n"}, {"zx-spectrum-plus3", "RUN\\n"}, {"pentagon-128k", "RUN\\n"},
    {"scorpion-zs256", "RUN\\n"},
};

// Machine code waiting for keys the ROM's way, with its frame interrupt on: it tests FLAGS
// bit 5 until the interrupt took a key, resets it and prints LAST_K, in a tight loop or
// looking after 1, 5 or 50 frames of HALT. It never reads the port. Every model prints each
// key typed once, in order, none counted unread. A failure names its seed.
TEST(SpectrumKeyEcho, MachineCodeWaitingOnTheInterruptsFlagGetsEveryKey) {
  struct Waiter {
    const char* name;
    int halts;  // frames between looks, 0 for a tight loop
  };
  const std::vector<Waiter> waiters = {{"tight", 0}, {"HALT 1", 1}, {"HALT 5", 5}, {"HALT 50", 50}};
  constexpr std::string_view from =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !@#$%&'()_<>\";=+-.,*:?/^";
  std::vector<std::string> texts = {"abC", "aAbbB!!"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
    std::mt19937 random(seed);
    texts.push_back(generated(random, from, 8));
  }
  for (const Waiter& waiter : waiters) {
    const std::string look = waiter.halts == 0 ? "wait:   bit 5,(iy+1)\n        jr z,wait"
                                               : fmt::format(R"(wait:   ld b,{}
halts:  halt
        djnz halts
        bit 5,(iy+1)
        jr z,wait)",
                                                             waiter.halts);
    const auto loader = machine_code_loader(fmt::format(R"(
        org 32768
        ei
        ld a,2
        call 0x1601
        set 3,(iy+1)
        ld a,'>'
        rst 16
{}
        res 5,(iy+1)
        ld a,(23560)
        rst 16
        jr wait
)",
                                                        look));
    if (!loader) PLENA_SKIP_ABSENT() << "pasmo is missing";
    for (const BasicModel& model : basic_models) {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        SCOPED_TRACE(fmt::format("{}, {}, text {} (seed 1 on after the second): {}", model.id, waiter.name, i, text));
        plena::test::TempDir root;
        const auto result = plena::test::screen_run(
            root, every_rom,
            {model.id, "-basic_file", root.write("espera.bas", *loader).string(), "-basic_method", "inject", "-ab",
             model.run + text},
            700 + (10 + waiter.halts) * static_cast<int>(text.size()), spectrum_screen,
            [](const std::filesystem::path& bios) { return rom_glyphs(bios / "spectrum.rom"); });
        if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
        expect_echoed(result, ">" + text);
      }
    }
  }
}

// Machine code with the ROM's frame interrupt on reads two or three keys by its own port
// reads, waits for each to come up and then 5 to 140 frames, and returns to the 48K's BASIC,
// whose report forgets the key its interrupt took meanwhile: the line typed after the
// program's keys, a chord among them last or not, reaches the editor whole and prints its
// product, none counted unread. A failure names its seed.
TEST(SpectrumKeyEcho, AMachineCodeReaderHandingBackToThe48KLeavesTheEditorTheWholeLine) {
  std::vector<std::string> keys = {"ab", "aB", "abc", "abC", "Abc"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
    std::mt19937 random(seed);
    keys.push_back(generated(random, "abcdefghijklmnoqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 2 + random() % 2));
  }
  for (const int wait : {5, 60, 140}) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string& read = keys[i];
      const int product = 6 + static_cast<int>(i) % 3;
      SCOPED_TRACE(fmt::format("{} frames, keys {} (seed 1 on after the fifth): {}", wait, i, read));
      const auto loader = machine_code_loader(fmt::format(R"(
        org 32768
        ei
        ld c,{}
key:    xor a
        in a,(0xFE)
        cpl
        and 0x1F
        jr z,key
up:     xor a
        in a,(0xFE)
        cpl
        and 0x1F
        jr nz,up
        ld b,{}
frames: halt
        djnz frames
        dec c
        jr nz,key
        ret
)",
                                                          read.size(), wait));
      if (!loader) PLENA_SKIP_ABSENT() << "pasmo is missing";
      plena::test::TempDir root;
      const auto result =
          run(root, "zx-spectrum-48k", basic_program(root, *loader, fmt::format("{}p{}*7\\n", read, product)),
              700 + wait * static_cast<int>(read.size()));
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      ASSERT_FALSE(result->screen.empty());
      EXPECT_EQ(result->screen[0], std::to_string(product * 7)) << plena::test::joined(result->screen);
      EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
    }
  }
}

// A BASIC loop that takes a key with INKEY$ and then works 2.7 s without looking, longer
// than the key is held, prints each key once on every 128 editor model, the first chord too
// (its INKEY$ saw the shift and the key on either side of a frame's end); none counted
// unread. A failure names its seed.
TEST(SpectrumKeyEcho, ABasicReaderLookingLessOftenThanAKeyIsHeldReadsItOnceOnThe128Editors) {
  const std::string program =
      "5 PRINT \">\";\n10 LET n=0\n20 LET k$=INKEY$: IF k$=\"\" THEN GO TO 20\n"
      "30 PRINT k$;: FOR j=1 TO 400: NEXT j\n50 LET n=n+1: IF n<9 THEN GO TO 20\n";
  std::vector<std::string> texts = {"AbC", "H!x"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
    std::mt19937 random(seed);
    // A letter first: the +3 typed a digit at once after RUN starts afresh, a fault of its own.
    texts.push_back(generated(random, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 1) +
                    generated(random, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?:;+-*", 3));
  }
  for (const BasicModel& model : basic_models) {
    if (std::string_view(model.id) == "zx-spectrum-48k") continue;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      SCOPED_TRACE(fmt::format("{}, text {} (seed 1 on after the second): {}", model.id, i, text));
      plena::test::TempDir root;
      const auto result =
          plena::test::screen_run(root, every_rom,
                                  {model.id, "-basic_file", root.write("lento.bas", program).string(), "-basic_method",
                                   "inject", "-ab", model.run + text},
                                  500 + 150 * static_cast<int>(text.size()), spectrum_screen,
                                  [](const std::filesystem::path& bios) { return rom_glyphs(bios / "spectrum.rom"); });
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
      expect_echoed(result, ">" + text);
    }
  }
}

// BASIC's IN reads the keyboard for the program: a loop reading the half-row of A to G with
// IN 65022, printing the row's value for each key and waiting for it up again, gets every key
// typed, doubled ones too, none counted unread.
TEST(SpectrumKeyEcho, ABasicProgramReadingThePortWithInGetsEveryKey) {
  constexpr std::string_view echo =
      "10 LET k=IN 65022: LET k=k-32*INT (k/32): IF k=31 THEN GO TO 10\n20 PRINT k;\" \";\n"
      "30 LET j=IN 65022: IF j-32*INT (j/32)<>31 THEN GO TO 30\n40 GO TO 10\n";
  std::vector<std::string> texts = {"asdfgasdfg"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < 10) {
      text += "asdfg"[random() % 5];
      if (random() % 4 == 0) text += text.back();
    }
    texts.push_back(text);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    SCOPED_TRACE(fmt::format("text {} (seed 1 on after the first): {}", i, text));
    std::string expected;
    for (const char key : text) expected += fmt::format("{} ", 31 - (1 << std::string_view("asdfg").find(key)));
    plena::test::TempDir root;
    const auto result = run(root, "zx-spectrum-48k", basic_program(root, std::string(echo), text),
                            400 + 40 * static_cast<int>(text.size()));
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    EXPECT_EQ(printed(result->screen, expected.size()), expected) << plena::test::joined(result->screen);
    EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
  }
}

}  // namespace
