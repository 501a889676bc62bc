#pragma once
// The CPC's key-echo programs and the generated texts fed to them, typed through -ab and
// through the window alike: a BASIC program printing each key INKEY$ takes from the
// firmware's buffer, and machine code that reads the rows through the PPI with the
// interrupts off and prints the keys only once it has them all. A seed gives the model, the
// text and the way it is read, so both roads meet the same case.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "support/capture_text.hpp"
#include "support/z80_assembler.hpp"
#include "support/z80_key_scans.hpp"

namespace plena::cores::cpc::test {

struct EchoModel {
  const char* id;
  std::vector<const char*> roms;
  const char* font_rom;  // the ROM whose characters the screen shows
};

inline const EchoModel cpc_464{"cpc-464", {"cpc464.rom"}, "cpc464.rom"};
inline const EchoModel cpc_6128{"cpc-6128", {"cpc6128.rom", "cpcados.rom"}, "cpc6128.rom"};
// The Plus firmware draws the 6128's characters, read from that ROM.
inline const EchoModel cpc_6128_plus{"cpc-6128-plus", {"plus_en.bin", "cpc6128.rom"}, "cpc6128.rom"};

// BASIC's screen, mode 1: 40 columns of 25 rows, each pixel two pixels wide in a headless
// capture.
inline constexpr std::size_t echo_columns = 40;
inline constexpr plena::test::TextScreen mode_1_capture{64, 36, 40, 25, 2};

// The model's characters from 0x20 up, 8 bytes each, as its ROM in `bios` holds them; empty
// without the ROM.
inline std::vector<std::uint8_t> echo_glyphs(const EchoModel& model, const std::filesystem::path& bios) {
  std::ifstream in(bios / model.font_rom, std::ios::binary);
  const std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (rom.size() < 0x3900 + 96 * 8) return {};
  return {rom.begin() + 0x3900, rom.begin() + 0x3900 + 96 * 8};
}

// Waits for the keys up, then for a key, with the interrupts off, and files its key number;
// after as many keys as CALL's argument, the interrupts on, it prints each through the
// firmware's own table (KM GET TRANSLATE, TXT OUTPUT) and returns to BASIC.
inline const std::string echo_code = std::string(R"(
        org 0x9000
        di)") + std::string(plena::test::cpc_keyboard_setup) +
                                     R"(
        ld hl,buf
next:   call scan
        jr nz,next
down:   call scan
        jr z,down
        ld (hl),e
        inc hl
        dec (ix+0)
        jr nz,next
        ld (hl),0xff
        ld bc,0xf782
        out (c),c
        ld bc,0xf600
        out (c),c
        ei
        ld hl,buf
show:   ld a,(hl)
        inc a
        ret z
        dec a
        push hl
        call 0xbb2a
        call 0xbb5a
        pop hl
        inc hl
        jr show
scan:   ld de,0x4000
row:    ld b,0xf6
        out (c),d
        ld b,0xf4
        in a,(c)
        cpl
        or a
        jr nz,onbit
        ld a,e
        add a,8
        ld e,a
        inc d
        ld a,d
        cp 0x4a
        jr nz,row
        xor a
        ret
onbit:  rrca
        ret c
        inc e
        jr onbit
buf:
)";

// INKEY$ takes each key once from the firmware's buffer, so the program needs no wait for
// the key to go up.
inline std::string basic_echo_program(std::size_t) {
  return "10 k$=INKEY$:IF k$=\"\" THEN 10\n20 PRINT k$;:GOTO 10\nRUN\n";
}

// BASIC lines that poke `code` (assembled at 0x9000) from hex strings and call it; empty
// without pasmo.
inline std::string poked_code_program(std::string_view code, std::string_view call_arguments) {
  const auto image = plena::test::assemble_z80(code);
  if (!image) return {};
  std::string hex;
  for (auto at = image->begin() + 0x9000; at != image->end(); ++at) hex += fmt::format("{:02x}", *at);
  const std::size_t half = hex.size() / 2;
  return fmt::format(
      "10 a$=\"{}\"\n20 a$=a$+\"{}\"\n30 FOR i=0 TO {}:POKE &9000+i,VAL(\"&\"+MID$(a$,2*i+1,2)):NEXT:CALL "
      "&9000{}\nRUN\n",
      hex.substr(0, half), hex.substr(half), hex.size() / 2 - 1, call_arguments);
}

// The echo code, called for `count` keys.
inline std::string code_echo_program(std::size_t count) {
  return poked_code_program(echo_code, fmt::format(",{}", count));
}

// The key numbers of a, b, ... z, 0 ... 9 and the space, and three function keys never
// typed, in the order the INKEY(n) echo tests them.
inline constexpr std::string_view inkey_characters = "abcdefghijklmnopqrstuvwxyz0123456789 ###";
inline constexpr std::string_view inkey_numbers =
    "69,54,62,61,58,53,52,44,35,45,37,36,38,46,34,27,67,50,60,51,42,55,59,63,43,71,32,64,65,57,56,49,48,41,40,33,"
    "47,13,14,20";

// A BASIC loop that tests `keys` keys with INKEY(n) on every pass, as a game's does, prints
// the one found down (a capital with SHIFT) and waits for it up.
inline std::string inkey_loop_program(std::size_t keys) {
  return fmt::format(
      "10 DIM k({0}):FOR i=0 TO {0}:READ k(i):NEXT:c$=\"{1}\"\n"
      "20 j=-1:FOR i=0 TO {0}:s=INKEY(k(i)):IF s<>-1 THEN j=i:t=s\n"
      "30 NEXT:IF j<0 THEN 20\n"
      "40 d$=MID$(c$,j+1,1):IF t=32 THEN d$=UPPER$(d$)\n"
      "50 PRINT d$;\n"
      "60 IF INKEY(k(j))<>-1 THEN 60\n"
      "70 GOTO 20\n"
      "80 DATA {2}\nRUN\n",
      keys - 1, inkey_characters.substr(0, keys), inkey_numbers);
}

// Every key's character alone and with SHIFT, by key number, as the keys are marked; '#'
// for a key that makes none here (the cursor and function keys, SHIFT, CTRL, and SHIFT 2,
// whose quote a BASIC string cannot hold).
inline std::string key_table(bool shifted) {
  struct Key {
    int number;
    char plain;
    char shift;
  };
  static constexpr Key keys[] = {
      {17, '[', '{'}, {19, ']', '}'}, {25, '-', '='}, {26, '@', '|'}, {27, 'p', 'P'},  {28, ';', '+'}, {29, ':', '*'},
      {30, '/', '?'}, {31, '.', '>'}, {32, '0', '_'}, {33, '9', ')'}, {34, 'o', 'O'},  {35, 'i', 'I'}, {36, 'l', 'L'},
      {37, 'k', 'K'}, {38, 'm', 'M'}, {39, ',', '<'}, {40, '8', '('}, {41, '7', '\''}, {42, 'u', 'U'}, {43, 'y', 'Y'},
      {44, 'h', 'H'}, {45, 'j', 'J'}, {46, 'n', 'N'}, {47, ' ', ' '}, {48, '6', '&'},  {49, '5', '%'}, {50, 'r', 'R'},
      {51, 't', 'T'}, {52, 'g', 'G'}, {53, 'f', 'F'}, {54, 'b', 'B'}, {55, 'v', 'V'},  {56, '4', '$'}, {57, '3', '#'},
      {58, 'e', 'E'}, {59, 'w', 'W'}, {60, 's', 'S'}, {61, 'd', 'D'}, {62, 'c', 'C'},  {63, 'x', 'X'}, {64, '1', '!'},
      {65, '2', '#'}, {67, 'q', 'Q'}, {69, 'a', 'A'}, {71, 'z', 'Z'}};
  std::string table(80, '#');
  for (const Key& key : keys) table[static_cast<std::size_t>(key.number)] = shifted ? key.shift : key.plain;
  return table;
}

// A BASIC loop over all 80 key numbers but SHIFT's and CTRL's, 78 keys a pass as a game
// that reads the whole keyboard does, each tested with INKEY(n) (a pass takes about two
// thirds of a second, more with `delay` turns of an empty FOR loop before each test): it
// prints the last key found down, as SHIFT showed it, and waits for that key up.
inline std::string every_key_loop_program(std::size_t, unsigned delay = 0) {
  const std::string pause = delay == 0 ? "" : fmt::format("FOR d=1 TO {}:NEXT:", delay);
  return fmt::format(
      "10 k$=\"\":FOR i=0 TO 79:IF i<>21 AND i<>23 THEN k$=k$+CHR$(i+32)\n"
      "11 NEXT\n"
      "12 c$=\"{}\"\n"
      "13 s$=\"{}\"\n"
      "20 j=-1:FOR i=1 TO 78:{}n=ASC(MID$(k$,i,1))-32:t=INKEY(n):IF t<>-1 THEN j=n:u=t\n"
      "30 NEXT:IF j<0 THEN 20\n"
      "40 IF u AND 32 THEN PRINT MID$(s$,j+1,1); ELSE PRINT MID$(c$,j+1,1);\n"
      "50 IF INKEY(j)<>-1 THEN 50\n"
      "60 GOTO 20\n"
      "RUN\n",
      key_table(false), key_table(true), pause);
}

// Machine code at 0x9000 doing what the loop above does through KM TEST KEY, waiting for two
// frame flybacks after each key it tests (a pass takes about a second and a half), and
// printing the key found through KM GET TRANSLATE or KM GET SHIFT.
inline constexpr std::string_view key_test_loop_code = R"(
        org 0x9000
pass:   ld d,0xff
        ld b,0
key:    ld a,b
        cp 21
        jr z,skip
        cp 23
        jr z,skip
        push bc
        push de
        call 0xbb1e
        ld a,c
        pop de
        pop bc
        jr z,up
        ld d,b
        ld e,a
up:     push bc
        push de
        call 0xbd19
        call 0xbd19
        pop de
        pop bc
skip:   inc b
        ld a,b
        cp 80
        jr nz,key
        ld a,d
        inc a
        jr z,pass
        ld a,d
        bit 5,e
        jr nz,shifted
        call 0xbb2a
        jr show
shifted:
        call 0xbb30
show:   call 0xbb5a
release:
        ld a,d
        push de
        call 0xbb1e
        pop de
        jr nz,release
        jr pass
)";

struct EchoProgram {
  const char* name;
  // What is typed before the text, ending with RUN; empty when it cannot be made.
  std::string (*program)(std::size_t text_length);
  std::string_view alphabet;
  int frames_per_key;
  // How often in a hundred a character is typed twice in a row: a key pressed again at once
  // must come up where the program sees it up between the two presses.
  unsigned twice_percent = 0;
};

inline const std::vector<EchoProgram>& echo_programs() {
  static const std::vector<EchoProgram> programs = {
      {"BASIC INKEY$", basic_echo_program, "abcxyzABCXYZ0189,.;:!?#$%&()*+-=/@[]<>", 12},
      // One key at a time: a shifted key would show as SHIFT, the first key of the rows.
      {"machine code with the interrupts off", code_echo_program, "abcdefghijklmnopqrstuvwxyz0123456789", 12},
  };
  return programs;
}

struct EchoCase {
  const EchoModel* model;
  std::string text;
};

// The model and the text a seed gives for a program.
inline EchoCase echo_case(const EchoProgram& program, std::uint32_t seed) {
  static const std::vector<const EchoModel*> models = {&cpc_464, &cpc_6128, &cpc_6128_plus};
  std::mt19937 random(seed);
  const EchoModel* model = models[random() % models.size()];
  const std::size_t length = 8 + random() % 50;
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const char character = program.alphabet[random() % program.alphabet.size()];
    text += character;
    if (program.twice_percent > 0 && random() % 100 < program.twice_percent) text += character;
  }
  return {model, text};
}

// The rows after the last one that reads `command`, joined as a text printed without line
// ends fills them, as long as `length`.
inline std::string printed_after(const std::vector<std::string>& screen, const std::string& command,
                                 std::size_t length) {
  const auto last = std::find(screen.rbegin(), screen.rend(), command);
  std::string text;
  for (auto row = last.base(); last != screen.rend() && row != screen.end() && text.size() < length; ++row) {
    text += *row + std::string(echo_columns - std::min(row->size(), echo_columns), ' ');
  }
  return text.substr(0, std::min(length, text.size()));
}

}  // namespace plena::cores::cpc::test
