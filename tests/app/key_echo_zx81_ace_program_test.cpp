// Keys typed with -ab on the ZX81 and the Ace reach a program that reads the keyboard itself,
// BASIC's INKEY$, FORTH's INKEY or machine code reading the port with the interrupts off:
// each key is held until the program read it and let go as long, as a person types. The
// programs print what they read; the final capture's screen is read back and compared with
// what was typed. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cores/zx81_ace/capture_glyphs.hpp"
#include "cores/zx81_ace/zx81_program_lines.hpp"
#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/screen_run.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "support/typing_seeds.hpp"
#include "support/z80_assembler.hpp"

namespace {

namespace zx81 = plena::cores::zx81_ace::test;
namespace token = plena::cores::zx81_ace::test::zx81_token;
using zx81::Zx81Bytes;

using Run = plena::test::ScreenRun;

// `plenumbra <machine> <arguments> -headless -frames <frames>` on a data root holding the
// machine's ROMs, with the screen read from its capture; none without the ROMs.
std::optional<Run> run(const plena::test::TempDir& root, bool ace, std::vector<std::string> arguments, int frames) {
  const std::vector<const char*> roms =
      ace ? std::vector<const char*>{"rom-a.z1", "rom-b.z2"} : std::vector<const char*>{"zx81b.rom"};
  arguments.insert(arguments.begin(), ace ? "jupiter-ace" : "zx81");
  return plena::test::screen_run(
      root, roms, arguments, frames, zx81::zx81_ace_screen,
      [&](const std::filesystem::path& bios) { return ace ? zx81::ace_glyphs(bios) : zx81::zx81_glyphs(bios); });
}

// A ZX81 program loaded from a .p file by the text's LOAD "", then the rest of the text.
std::optional<Run> run_zx81_program(const plena::test::TempDir& root, const std::vector<Zx81Bytes>& lines,
                                    const std::string& typed, int frames, bool self_starting = false) {
  const Zx81Bytes file = self_starting ? zx81::zx81_self_starting_file(lines) : zx81::zx81_program_file_with(lines);
  if (file.empty()) return std::nullopt;
  const auto program = root.write("programa.p", std::vector<unsigned char>(file.begin(), file.end()));
  return run(root, false, {program.string(), "-ab", "j\"\"\\n" + typed}, frames);
}

// The rows from the top joined, as a text printed without line ends fills them.
std::string printed(const std::vector<std::string>& screen, std::size_t length) {
  std::string text;
  for (const std::string& row : screen) {
    if (text.size() >= length) break;
    text += row;
  }
  return text.substr(0, length);
}

// ZX81: 10 IF <key> THEN GOTO 10 / 20 PRINT "KEY", run and then given a q.
std::optional<Run> zx81_wait_for_key(const plena::test::TempDir& root, const Zx81Bytes& no_key) {
  const std::vector<Zx81Bytes> lines = {
      zx81::zx81_line(10, {{token::if_}, no_key, {token::then, token::go_to}, zx81::zx81_number(10)}),
      zx81::zx81_line(20, {{token::print, token::quote}, zx81::zx81_chars("KEY"), {token::quote}}),
  };
  return run_zx81_program(root, lines, "r\\nq", 1200);
}

struct WaitCase {
  const char* name;
  std::optional<Run> (*run)(const plena::test::TempDir& root);
  const char* shown;  // what the screen's row `row` shows at the end
  std::size_t row = 0;
};

// Each case runs to the end of its frames (exit 0: every key typed) and shows its row.
template <std::size_t n>
void expect_shown(const WaitCase (&cases)[n]) {
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    plena::test::TempDir root;
    const auto result = c.run(root);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    ASSERT_GT(result->screen.size(), c.row);
    EXPECT_EQ(result->screen[c.row], c.shown) << plena::test::joined(result->screen);
  }
}

// A program waiting in a loop for any key gets the one typed after RUN and goes on, whether
// it asks the ROM's key routine or reads the key the ROM's frame scan left in memory.
TEST(KeyEchoProgram, AProgramWaitingForAKeyGetsTheOneTyped) {
  const WaitCase cases[] = {
      {"ZX81: 10 IF INKEY$=\"\" THEN GOTO 10 / 20 PRINT \"KEY\"",
       [](const plena::test::TempDir& root) {
         return zx81_wait_for_key(root, {token::inkey, token::equals, token::quote, token::quote});
       },
       "KEY"},
      {"ZX81: 10 IF PEEK 16421=255 THEN GOTO 10 / 20 PRINT \"KEY\"",
       [](const plena::test::TempDir& root) {
         Zx81Bytes no_key = {token::peek};
         const Zx81Bytes last_k = zx81::zx81_number(16421);
         const Zx81Bytes none = zx81::zx81_number(255);
         no_key.insert(no_key.end(), last_k.begin(), last_k.end());
         no_key.push_back(token::equals);
         no_key.insert(no_key.end(), none.begin(), none.end());
         return zx81_wait_for_key(root, no_key);
       },
       "KEY"},
      {"Ace: a word that waits for the keys up, then for a key with INKEY, and prints it",
       [](const plena::test::TempDir& root) {
         return run(root, true, {"-ab", ": W CLS BEGIN INKEY 0= UNTIL BEGIN INKEY ?DUP UNTIL EMIT ;\\nW\\nq"}, 900);
       },
       "q OK"},
      {"Ace: the same reading the key variable with C@ (15398 C@)",
       [](const plena::test::TempDir& root) {
         return run(root, true, {"-ab", ": W CLS BEGIN 15398 C@ 0= UNTIL BEGIN 15398 C@ ?DUP UNTIL EMIT ;\\nW\\nq"},
                    900);
       },
       "q OK"},
  };
  expect_shown(cases);
}

// A program that computes without reading the keys leaves the keys typed after RUN for the
// editor it comes back to: the ROM's own reads of the key its scan left (the picture's scan,
// the interrupt, the key waits) are no program reading it.
TEST(KeyEchoProgram, KeysTypedWhileAProgramComputesWaitForTheEditor) {
  const WaitCase cases[] = {
      {"ZX81: 10 FOR I=1 TO 150 / 20 NEXT I, then PRINT 6*7",
       [](const plena::test::TempDir& root) {
         const Zx81Bytes i = zx81::zx81_chars("I");
         const std::vector<Zx81Bytes> lines = {
             zx81::zx81_line(
                 10, {{token::for_}, i, {token::equals}, zx81::zx81_number(1), {token::to}, zx81::zx81_number(150)}),
             zx81::zx81_line(20, {{token::next}, i}),
         };
         return run_zx81_program(root, lines, "r\\np6*7\\n", 1200);
       },
       "42"},
      {"Ace: a word counting to 20000, then 6 7 * .",
       [](const plena::test::TempDir& root) {
         return run(root, true, {"-ab", ": L CLS 20000 0 DO LOOP ;\\nL\\n6 7 * .\\n"}, 900);
       },
       "6 7 * . 42  OK", 1},
  };
  expect_shown(cases);
}

// In FAST mode the ZX81 shows its picture, and scans its keys, only while the editor waits for
// one: after RUN leaves it there (10 FAST / 30 SLOW, stopped at 20), the lines typed into the
// editor are taken whole: line 20, which the second RUN prints in SLOW mode, where the
// screen is read. The text tries the keys that turn to keywords, the shifted
// symbols and the space.
TEST(KeyEchoProgram, TypedLinesReachTheZx81EditorInFastMode) {
  constexpr std::string_view text = "IF A<>B THEN (1+2)*3/4-5=6;7,8.9:$?";
  plena::test::TempDir root;
  const std::vector<Zx81Bytes> lines = {
      zx81::zx81_line(10, {{token::fast}}),
      zx81::zx81_line(20, {{token::stop}}),
      zx81::zx81_line(30, {{token::slow}}),
  };
  const auto result = run_zx81_program(root, lines, fmt::format("r\\n20p\"{}\"\\nr\\n", text), 1500);
  if (!result) PLENA_SKIP_ABSENT() << "test data absent: the ZX81 ROM";
  EXPECT_EQ(result->code, 0) << result->err;
  EXPECT_EQ(printed(result->screen, text.size()), text) << plena::test::joined(result->screen);
}

std::string db_list(std::string_view table) {
  std::string bytes;
  for (const char c : table) bytes += fmt::format("{},", static_cast<unsigned>(static_cast<unsigned char>(c)));
  bytes.pop_back();
  return bytes;
}

// Scans rows 1 to 6 of the keyboard port itself with the interrupts off and writes the
// character of each key pressed (from the table after the code) where `at_screen` points HL,
// waiting for every key up before the next; returns after `count` keys with `end`. With a
// `shifted` table it reads SHIFT (row 0) first, before the rows, and takes that table while
// SHIFT is down.
std::string echo_code(unsigned origin, std::string_view at_screen, std::size_t count, std::string_view end,
                      std::string_view table, std::string_view shifted = {}) {
  const std::string choose = shifted.empty() ? "ld hl,table" : R"(ld a,0xFE
        in a,(0xFE)
        ld hl,table
        rra
        jr c,plain
        ld hl,shifted
plain:)";
  return fmt::format(R"(
        org {}
        di
        {}
        ld e,{}
next:   call scan
        jr nz,next
down:   call scan
        jr z,down
        ld (hl),a
        inc hl
        dec e
        jr nz,next
        {}
scan:   push hl
        {}
        ld bc,0xFDFE
row:    in a,(c)
        cpl
        and 0x1F
        jr nz,found
        inc hl
        inc hl
        inc hl
        inc hl
        inc hl
        rlc b
        ld a,b
        cp 0x7F
        jr nz,row
        pop hl
        xor a
        ret
found:  rrca
        jr c,got
        inc hl
        jr found
got:    ld a,(hl)
        pop hl
        or a
        ret
table:  db {}
shifted: db {}
)",
                     origin, at_screen, count, end, choose, db_list(table), db_list(shifted.empty() ? table : shifted));
}

// The keys of rows 1 to 6, which both machines place alike, in row order.
constexpr std::string_view scanned_keys = "asdfgqwert1234509876poiuy?lkjh";

std::vector<std::uint8_t> assembled(const std::string& source, unsigned origin) {
  auto image = plena::test::assemble_z80(source);
  if (!image) {
    ADD_FAILURE() << image.error();
    return {};
  }
  return {image->begin() + origin, image->end()};
}

// A text of `length` characters drawn from `from`.
std::string generated(std::mt19937& random, std::string_view from, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += from[random() % from.size()];
  return text;
}

struct EchoCase {
  const char* name;
  // The -ab text and frames for a typed text, and the text the program prints for it.
  std::optional<Run> (*run)(const plena::test::TempDir& root, const std::string& text);
  std::string_view alphabet;
  std::string (*shown)(const std::string& text);
  std::size_t first_row = 0;  // where the printed text starts
  std::size_t longest = 47;   // the longest text it can show
};

std::string as_typed(const std::string& text) { return text; }
std::string in_capitals(const std::string& text) {
  std::string capitals = text;
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return capitals;
}

int frames_for(const std::string& text, int per_key) { return 700 + static_cast<int>(text.size()) * per_key; }

// ZX81 BASIC: 5 IF INKEY$<>"" THEN GOTO 5 / 10 LET K$=INKEY$ / 20 IF K$="" THEN GOTO 10 /
// 30 PRINT K$; / 40 GOTO 5.
std::optional<Run> zx81_basic_echo(const plena::test::TempDir& root, const std::string& text) {
  const Zx81Bytes k_string = zx81::zx81_chars("K$");
  const std::vector<Zx81Bytes> lines = {
      zx81::zx81_line(
          5, {{token::if_, token::inkey, token::not_equal, token::quote, token::quote, token::then, token::go_to},
              zx81::zx81_number(5)}),
      zx81::zx81_line(10, {{token::let}, k_string, {token::equals, token::inkey}}),
      zx81::zx81_line(20, {{token::if_},
                           k_string,
                           {token::equals, token::quote, token::quote, token::then, token::go_to},
                           zx81::zx81_number(10)}),
      zx81::zx81_line(30, {{token::print}, k_string, {token::semicolon}}),
      zx81::zx81_line(40, {{token::go_to}, zx81::zx81_number(5)}),
  };
  return run_zx81_program(root, lines, "r\\n" + text, frames_for(text, 40));
}

// Runs ZX81 machine code from a REM line at 16514 in FAST mode (1 REM <code> / 10 FAST /
// 20 RAND USR 16514 / 30 SLOW), typing `text` to it.
std::optional<Run> run_zx81_fast_code(const plena::test::TempDir& root, const Zx81Bytes& code,
                                      const std::string& text) {
  constexpr unsigned origin = 16514;
  const std::vector<Zx81Bytes> lines = {
      zx81::zx81_line(1, {{token::rem}, code}),
      zx81::zx81_line(10, {{token::fast}}),
      zx81::zx81_line(20, {{token::rand, token::usr}, zx81::zx81_number(origin)}),
      zx81::zx81_line(30, {{token::slow}}),
  };
  return run_zx81_program(root, lines, "r\\n" + text, frames_for(text, 20));
}

// ZX81 machine code in a REM line at 16514, run in FAST mode: 1 REM <code> / 10 FAST /
// 20 RAND USR 16514 / 30 SLOW; it writes the keys on the screen's first row (16K: a full
// display). The picture FAST mode shows stands apart from SLOW mode's, where the text is read.
std::optional<Run> zx81_code_echo(const plena::test::TempDir& root, const std::string& text) {
  constexpr unsigned origin = 16514;
  std::string table;
  for (const char c : in_capitals(std::string(scanned_keys))) {
    table += static_cast<char>(plena::media::ZX81_CHARSET.find(c));
  }
  // The display file follows the program: its address is read when the code runs.
  const auto code = assembled(echo_code(origin, "ld hl,(0x400C)\n        inc hl", text.size(), "ret", table), origin);
  if (code.empty()) return std::nullopt;
  return run_zx81_fast_code(root, code, text);
}

// The ZX81's characters on the keys of rows 1 to 6 with SHIFT, where a key gives one (0
// for a keyword, an editing key or none).
constexpr char zx81_shifted_bytes[] = "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\")($\0\0=+-\0";
constexpr std::string_view zx81_shifted_keys(zx81_shifted_bytes, sizeof zx81_shifted_bytes - 1);

// The same REM-line code reading SHIFT before the rows, with the ZX81's symbols on them.
std::optional<Run> zx81_code_shift_echo(const plena::test::TempDir& root, const std::string& text) {
  constexpr unsigned origin = 16514;
  const auto in_charset = [](std::string_view keys) {
    std::string table;
    for (const char c : keys) table += c == 0 ? char{0} : static_cast<char>(plena::media::ZX81_CHARSET.find(c));
    return table;
  };
  const auto code =
      assembled(echo_code(origin, "ld hl,(0x400C)\n        inc hl", text.size(), "ret",
                          in_charset(in_capitals(std::string(scanned_keys))), in_charset(zx81_shifted_keys)),
                origin);
  if (code.empty()) return std::nullopt;
  return run_zx81_fast_code(root, code, text);
}

// ZX81 machine code in a REM line at 16514, run in SLOW mode (1 REM <code> / 10 RAND USR
// 16514): it never reads the port but waits on LAST_K, which the picture's scan fills every
// frame, for the keys up and then for a key (the shift key alone is none) that the ROM's
// KEY-DECODE knows, and writes the key's character on the screen's first row, as ZX81 games
// read their keys.
std::optional<Run> zx81_last_key_echo(const plena::test::TempDir& root, const std::string& text) {
  constexpr unsigned origin = 16514;
  const auto code = assembled(fmt::format(R"(
        org {}
        ld hl,(0x400C)
        inc hl
        ld e,{}
next:   ld bc,(0x4025)
        inc bc
        ld a,b
        or c
        jr nz,next
down:   ld bc,(0x4025)
        ld a,c
        inc a
        jr z,down
        push hl
        push de
        call 0x07BD
        ld a,(hl)
        pop de
        pop hl
        jr nc,down
        ld (hl),a
        inc hl
        dec e
        jr nz,next
        ret
)",
                                          origin, text.size()),
                              origin);
  if (code.empty()) return std::nullopt;
  const std::vector<Zx81Bytes> lines = {
      zx81::zx81_line(1, {{token::rem}, code}),
      zx81::zx81_line(10, {{token::rand, token::usr}, zx81::zx81_number(origin)}),
  };
  return run_zx81_program(root, lines, "r\\n" + text, frames_for(text, 20));
}

// Ace FORTH: a word that clears the screen and, for ever, waits for the keys up, then for a
// key, and prints it; `key` leaves the key down, or 0.
std::optional<Run> ace_word_echo(const plena::test::TempDir& root, const std::string& key, const std::string& text) {
  return run(
      root, true,
      {"-ab", fmt::format(": E CLS BEGIN BEGIN {0} 0= UNTIL BEGIN {0} ?DUP UNTIL EMIT 0 UNTIL ;\\nE\\n", key) + text},
      frames_for(text, 20));
}

// Ace machine code at 0x8000, its bytes pushed last first and stored by a word, then called
// after CLS, with `text` typed behind.
std::optional<Run> ace_code_run(const plena::test::TempDir& root, const std::vector<std::uint8_t>& code,
                                const std::string& text) {
  if (code.empty()) return std::nullopt;
  std::string bytes;
  for (auto at = code.rbegin(); at != code.rend(); ++at) bytes += fmt::format("{} ", *at);
  const std::string typed =
      ": P 0 DO 32768 I + C! LOOP ;\\n" + bytes + std::to_string(code.size()) + " P\\nCLS 32768 CALL\\n" + text;
  return run(root, true, {"-ab", typed}, frames_for(text, 20) + static_cast<int>(bytes.size()) * 8);
}

// Ace FORTH waiting with INKEY.
std::optional<Run> ace_forth_echo(const plena::test::TempDir& root, const std::string& text) {
  return ace_word_echo(root, "INKEY", text);
}

// Ace machine code that writes the keys on the screen's third row and returns to FORTH with
// JP (IY).
std::optional<Run> ace_code_echo(const plena::test::TempDir& root, const std::string& text) {
  constexpr unsigned origin = 0x8000;
  return ace_code_run(
      root, assembled(echo_code(origin, "ld hl,0x2440", text.size(), "ei\n        jp (iy)", scanned_keys), origin),
      text);
}

// The Ace machine code reading SHIFT before the rows: capitals with it (the digits give
// editing keys there and echo nothing).
std::optional<Run> ace_code_shift_echo(const plena::test::TempDir& root, const std::string& text) {
  constexpr unsigned origin = 0x8000;
  std::string capitals = in_capitals(std::string(scanned_keys));
  for (char& c : capitals) {
    if (c < 'A' || c > 'Z') c = 0;
  }
  return ace_code_run(
      root,
      assembled(echo_code(origin, "ld hl,0x2440", text.size(), "ei\n        jp (iy)", scanned_keys, capitals), origin),
      text);
}

// Ace FORTH reading the key the frame interrupt leaves at 15398 (LASTK) with C@, as the
// INKEY word above waits.
std::optional<Run> ace_last_key_echo(const plena::test::TempDir& root, const std::string& text) {
  return ace_word_echo(root, "15398 C@", text);
}

// The same reading LASTK and the countdown beside it with @, keeping the key's byte.
std::optional<Run> ace_last_key_word_echo(const plena::test::TempDir& root, const std::string& text) {
  return ace_word_echo(root, "15398 @ 255 AND", text);
}

// Ace machine code with the interrupts on, waiting on LASTK as the word above does; it
// writes the keys on the screen's third row.
std::optional<Run> ace_code_last_key_echo(const plena::test::TempDir& root, const std::string& text) {
  constexpr unsigned origin = 0x8000;
  const auto code = assembled(fmt::format(R"(
        org {}
        ld hl,0x2440
        ld e,{}
next:   ld a,(0x3C26)
        or a
        jr nz,next
down:   ld a,(0x3C26)
        or a
        jr z,down
        ld (hl),a
        inc hl
        dec e
        jr nz,next
        jp (iy)
)",
                                          origin, text.size()),
                              origin);
  return ace_code_run(root, code, text);
}

const std::vector<EchoCase>& echo_cases() {
  static const std::vector<EchoCase> cases = {
      {"ZX81 BASIC INKEY$", zx81_basic_echo, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$:?()><=+-*/;,.\"", as_typed},
      // One row of the display file: 32 characters, then its NEWLINE.
      {"ZX81 machine code in FAST mode", zx81_code_echo, "asdfgqwert1234509876poiuylkjh", in_capitals, 0, 32},
      {"Ace FORTH INKEY", ace_forth_echo,
       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+-/:;<=>?@[]^_{}|~", as_typed},
      {"Ace machine code with the interrupts off", ace_code_echo, "asdfgqwert1234509876poiuylkjh", as_typed, 2},
      {"ZX81 machine code reading SHIFT first", zx81_code_shift_echo, "asdfgqwert1234509876poiuylkjh\")($=+-",
       in_capitals, 0, 32},
      {"Ace machine code reading SHIFT first", ace_code_shift_echo, "asdfgqwert1234509876poiuylkjhASDFGQWERTPOIUYLKJH",
       as_typed, 2},
      {"ZX81 machine code waiting on LAST_K", zx81_last_key_echo,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$:?()><=+-*/;,.\"", as_typed, 0, 32},
      {"Ace FORTH reading LASTK with C@", ace_last_key_echo,
       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+-/:;<=>?@[]^_{}|~", as_typed},
      {"Ace FORTH reading LASTK with @", ace_last_key_word_echo,
       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+-/:;<=>?@[]^_{}|~", as_typed},
      {"Ace machine code waiting on LASTK", ace_code_last_key_echo,
       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+-/:;<=>?@[]^_{}|~", as_typed, 2},
  };
  return cases;
}

// A TZX file's bytes: its header, then blocks appended one by one.
struct TzxBytes {
  std::vector<unsigned char> bytes = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
  TzxBytes& u8(unsigned value) {
    bytes.push_back(static_cast<unsigned char>(value));
    return *this;
  }
  TzxBytes& u16(unsigned value) { return u8(value & 0xFF).u8(value >> 8); }
  TzxBytes& u32(std::uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
  TzxBytes& pause(unsigned ms) { return u8(0x20).u16(ms); }
  TzxBytes& tone(unsigned pulse, unsigned count) { return u8(0x12).u16(pulse).u16(count); }
  // A ZX81 program as the ROM's SAVE sends it (a generalized data block): its name, the last
  // code with bit 7 set, then the bytes from VERSN on; four pulses for a 0 bit, nine for a 1.
  TzxBytes& zx81_program(const Zx81Bytes& name, const Zx81Bytes& program) {
    Zx81Bytes stream = name;
    stream.back() |= 0x80;
    stream.insert(stream.end(), program.begin(), program.end());
    constexpr unsigned most_pulses = 18;
    const auto length = static_cast<std::uint32_t>(2 + 4 + 2 + 4 + 2 + 2 * (1 + 2 * most_pulses) + stream.size());
    u8(0x19).u32(length).u16(0).u32(0).u8(0).u8(0).u32(static_cast<std::uint32_t>(stream.size() * 8));
    u8(most_pulses).u8(2);
    for (const unsigned high_pulses : {4U, 9U}) {
      u8(3);  // each bit starts high
      unsigned pulses = 0;
      for (unsigned i = 0; i < high_pulses; ++i, pulses += 2) u16(530).u16(i + 1 < high_pulses ? 520 : 4689);
      for (; pulses < most_pulses; ++pulses) u16(0);
    }
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return *this;
  }
};

// A loader in RAM reading the keyboard while it loads: `LOAD ""` brings in a program that
// runs itself (1 REM <code> / 10 FAST / 20 RAND USR 16514 / 30 SLOW, NXTLIN at line 10),
// whose machine code counts the edges of the tone after it on the tape through the port it
// reads every key row from, noting any key it sees down meanwhile; then it echoes the keys
// typed, as the echo programs above. Keys typed after the LOAD wait for the tape: none is
// down while it loads, every one reaches the program after. The screen's first row shows L
// (no key during the load, K otherwise) and the keys.
TEST(KeyEchoProgram, KeysTypedAfterLoadWaitForAZx81LoaderInRam) {
  constexpr unsigned origin = 16514;
  constexpr unsigned edges = 3000;
  const auto code_of = [](char c) { return static_cast<unsigned>(plena::media::ZX81_CHARSET.find(c)); };
  std::string table;
  for (const char c : in_capitals(std::string(scanned_keys))) table += static_cast<char>(code_of(c));
  const std::string loader = fmt::format(R"(ld hl,(0x400C)
        inc hl
        ld (hl),{}
        ld de,{}
        ld c,0
load:   xor a
        in a,(0xFE)
        ld b,a
        and 0x1F
        cp 0x1F
        jr z,nokey
        ld (hl),{}
nokey:  ld a,b
        and 0x80
        cp c
        jr z,load
        ld c,a
        dec de
        ld a,d
        or e
        jr nz,load
        inc hl)",
                                         code_of('L'), edges, code_of('K'));
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2, 3})) {
    std::mt19937 random(seed);
    const std::string text = generated(random, "asdfgqwert1234509876poiuylkjh", 8 + random() % 20);
    SCOPED_TRACE(fmt::format("seed {}: {}", seed, text));
    const auto code = assembled(echo_code(origin, loader, text.size(), "ret", table), origin);
    ASSERT_FALSE(code.empty());
    const Zx81Bytes first_line = zx81::zx81_line(1, {{token::rem}, code});
    const std::vector<Zx81Bytes> lines = {
        first_line,
        zx81::zx81_line(10, {{token::fast}}),
        zx81::zx81_line(20, {{token::rand, token::usr}, zx81::zx81_number(origin)}),
        zx81::zx81_line(30, {{token::slow}}),
    };
    Zx81Bytes program = zx81::zx81_program_file_with(lines);
    if (program.empty()) PLENA_SKIP_ABSENT() << "test data absent: the ZX81 ROM";
    // NXTLIN: the line the interpreter goes on with once LOAD has brought the program in.
    constexpr std::size_t next_line = 0x4029 - 0x4009;
    const auto line_10 = static_cast<unsigned>(0x407D + first_line.size());
    program[next_line] = static_cast<std::uint8_t>(line_10);
    program[next_line + 1] = static_cast<std::uint8_t>(line_10 >> 8);
    // About 1.7 s of tone, a pulse of 1000 T-states (3.5 MHz) each.
    const TzxBytes tape =
        TzxBytes{}.pause(1000).zx81_program(zx81::zx81_chars("CARGADOR"), program).pause(500).tone(1000, edges * 2);
    // The ROM's LOAD takes the program whole, or reads its signal as it plays (about ten
    // seconds); the tape runs on into the tone either way.
    for (const bool fast_load : {true, false}) {
      SCOPED_TRACE(fast_load ? "fast load" : "the ROM reading the signal");
      plena::test::TempDir root;
      const auto file = root.write("cargador.tzx", tape.bytes);
      const auto script =
          root.write("guion.json", fmt::format(R"({{"schema_version":1,"options":{{"fast_load":{}}},"inputs":[]}})",
                                               fast_load ? "true" : "false"));
      const auto result = run(root, false, {file.string(), "-input_file", script.string(), "-ab", "j\"\"\\n" + text},
                              frames_for(text, 20) + (fast_load ? 300 : 900));
      ASSERT_TRUE(result);
      EXPECT_EQ(result->code, 0) << result->err;
      const std::string expected = "L" + in_capitals(text);
      EXPECT_EQ(printed(result->screen, expected.size()), expected) << plena::test::joined(result->screen);
    }
  }
}

// Generated texts typed into each echo program come out whole, in order, each key once. A
// failure names its seed and text; PLENUMBRA_TYPING_SEEDS=<n> runs n more seeds.
TEST(KeyEchoProgram, EchoProgramsPrintEveryKeyTypedInOrder) {
  for (const EchoCase& c : echo_cases()) {
    for (const std::uint32_t seed : plena::test::typing_seeds({1, 2})) {
      std::mt19937 random(seed);
      const std::string text = generated(random, c.alphabet, 8 + random() % (c.longest - 7));
      SCOPED_TRACE(fmt::format("{}, seed {}: {}", c.name, seed, text));
      plena::test::TempDir root;
      const auto result = c.run(root, text);
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      const std::string expected = c.shown(text);
      const std::vector<std::string> rows(
          result->screen.begin() + static_cast<std::ptrdiff_t>(std::min(c.first_row, result->screen.size())),
          result->screen.end());
      EXPECT_EQ(printed(rows, expected.size()), expected) << plena::test::joined(result->screen);
    }
  }
}

// Letters, some typed twice in a row, from `seed`.
std::string doubled_letters(std::uint32_t seed, std::size_t length) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) {
    text += static_cast<char>('a' + random() % 26);
    if (random() % 4 == 0) text += text.back();
  }
  return text;
}

// The Ace's words `words` typed, then `name` run after CLS with `text` typed to it.
std::optional<Run> run_ace_word(const plena::test::TempDir& root, std::string_view words, std::string_view name,
                                const std::string& text) {
  return run(root, true, {"-ab", fmt::format("{}\\nCLS {}\\n{}", words, name, text)}, frames_for(text, 150));
}

// ZX81 BASIC that looks for a key only now and then and waits on every pass for its release:
// 10 LET K$=INKEY$ / 20 IF K$<>"" THEN GOTO 60 / 30 FOR I=1 TO <delay> / 40 NEXT I /
// 50 GOTO 10 / 60 PRINT K$; / 70 IF INKEY$<>"" THEN GOTO 70 / 80 GOTO 10.
std::optional<Run> zx81_slow_look_echo(const plena::test::TempDir& root, const std::string& text, std::uint32_t delay,
                                       int frames_per_key) {
  const Zx81Bytes k_string = zx81::zx81_chars("K$");
  const Zx81Bytes i_name = zx81::zx81_chars("I");
  const std::vector<Zx81Bytes> lines = {
      zx81::zx81_line(10, {{token::let}, k_string, {token::equals, token::inkey}}),
      zx81::zx81_line(20, {{token::if_},
                           k_string,
                           {token::not_equal, token::quote, token::quote, token::then, token::go_to},
                           zx81::zx81_number(60)}),
      zx81::zx81_line(
          30, {{token::for_}, i_name, {token::equals}, zx81::zx81_number(1), {token::to}, zx81::zx81_number(delay)}),
      zx81::zx81_line(40, {{token::next}, i_name}),
      zx81::zx81_line(50, {{token::go_to}, zx81::zx81_number(10)}),
      zx81::zx81_line(60, {{token::print}, k_string, {token::semicolon}}),
      zx81::zx81_line(
          70, {{token::if_, token::inkey, token::not_equal, token::quote, token::quote, token::then, token::go_to},
               zx81::zx81_number(70)}),
      zx81::zx81_line(80, {{token::go_to}, zx81::zx81_number(10)}),
  };
  return run_zx81_program(root, lines, "r\\n" + text, frames_for(text, frames_per_key));
}

// One pace per program: a loop that looks for a key only now and then (a delay between its
// looks) and then waits on every pass for the key's release gets every key typed at the pace
// of its slow look, none counted unread: ZX81 BASIC with a FOR loop, FORTH on the Ace with a
// DO loop. A failure names its seed.
TEST(KeyEchoProgram, ALoopWithASlowLookAndAFastReleaseWaitGetsEveryKey) {
  std::vector<std::string> texts = {"abcdefghijklmnop"};
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) texts.push_back(doubled_letters(seed, 10));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    for (const bool ace : {false, true}) {
      SCOPED_TRACE(fmt::format("{}, text {} (seed 1 on after the first): {}", ace ? "Ace" : "ZX81", i, text));
      plena::test::TempDir root;
      const auto result = ace ? run_ace_word(root,
                                             ": W 0 DO LOOP ; : R6 BEGIN BEGIN 6000 W INKEY ?DUP UNTIL DUP EMIT "
                                             "BEGIN INKEY 0= UNTIL 13 = UNTIL ;",
                                             "R6", text)
                              : zx81_slow_look_echo(root, text, 40, 120);
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      // The Ace shows the word it runs before the keys.
      const std::string expected = ace ? "R6 " + text : in_capitals(text);
      EXPECT_EQ(printed(result->screen, expected.size()), expected) << plena::test::joined(result->screen);
      EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
    }
  }
}

// A loop whose delay grows with each pass that found no key, back to none after a key (whose
// release it waits for), gets every key typed at the pace it has then, a chord first or last
// as a plain key (on the Ace doubled too), none counted unread: ZX81 BASIC with a FOR loop
// growing by 5 turns a pass, FORTH on the Ace with a DO loop growing by 300. A failure names
// its seed.
TEST(KeyEchoProgram, ALoopGrowingSlowerEachPassGetsEveryChord) {
  const Zx81Bytes k_string = zx81::zx81_chars("K$");
  const Zx81Bytes i_name = zx81::zx81_chars("I");
  const std::vector<Zx81Bytes> lines = {
      zx81::zx81_line(10, {{token::let}, zx81::zx81_chars("D="), zx81::zx81_number(0)}),
      zx81::zx81_line(20, {{token::let}, k_string, {token::equals, token::inkey}}),
      zx81::zx81_line(30, {{token::if_},
                           k_string,
                           {token::not_equal, token::quote, token::quote, token::then, token::go_to},
                           zx81::zx81_number(70)}),
      zx81::zx81_line(40, {{token::let}, zx81::zx81_chars("D=D+"), zx81::zx81_number(5)}),
      zx81::zx81_line(
          50, {{token::for_}, i_name, {token::equals}, zx81::zx81_number(1), {token::to}, zx81::zx81_chars("D")}),
      zx81::zx81_line(55, {{token::next}, i_name}),
      zx81::zx81_line(60, {{token::go_to}, zx81::zx81_number(20)}),
      zx81::zx81_line(70, {{token::print}, k_string, {token::semicolon}}),
      zx81::zx81_line(80, {{token::let}, zx81::zx81_chars("D="), zx81::zx81_number(0)}),
      zx81::zx81_line(
          90, {{token::if_, token::inkey, token::not_equal, token::quote, token::quote, token::then, token::go_to},
               zx81::zx81_number(90)}),
      zx81::zx81_line(100, {{token::go_to}, zx81::zx81_number(20)}),
  };
  struct Machine {
    bool ace;
    std::vector<std::string> texts;
    std::string_view from;  // the seeds' texts
  };
  const std::vector<Machine> machines = {
      {false, {"$AB", "AB$", "A$B)C"}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$()+-=\""},
      {true, {"Aab", "abC", "aBBc", "A;;b"}, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789;:+-=*"},
  };
  for (const Machine& machine : machines) {
    std::vector<std::string> texts = machine.texts;
    for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
      std::mt19937 random(seed);
      texts.push_back(generated(random, machine.from, 10));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      SCOPED_TRACE(
          fmt::format("{}, text {} (seed 1 on after the fixed ones): {}", machine.ace ? "Ace" : "ZX81", i, text));
      plena::test::TempDir root;
      const auto result = machine.ace ? run_ace_word(root,
                                                     ": W 0 DO LOOP ; : G 0 BEGIN BEGIN 300 + DUP W INKEY ?DUP UNTIL "
                                                     "EMIT DROP 0 BEGIN INKEY 0= UNTIL 0 UNTIL ;",
                                                     "G", text)
                                      : run_zx81_program(root, lines, "r\\n" + text, frames_for(text, 150));
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      // The Ace shows the word it runs before the keys.
      const std::string expected = machine.ace ? "G " + text : text;
      const std::string shown = printed(result->screen, expected.size());
      EXPECT_EQ(shown, expected) << plena::test::joined(result->screen);
      EXPECT_EQ(plena::test::keys_reported_unread(result->err), plena::test::keys_missed(expected, shown))
          << result->err;
    }
  }
}

// The ZX81's symbols, each on a key with SHIFT, some typed twice in a row, from `seed`.
std::string doubled_symbols(std::uint32_t seed, std::size_t length) {
  constexpr std::string_view symbols = "$:?()><=+-*/;,\"";
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) {
    text += random() % 3 == 0 ? static_cast<char>('A' + random() % 26) : symbols[random() % symbols.size()];
    if (random() % 3 == 0) text += text.back();
  }
  return text;
}

// The ZX81's shifted symbols typed twice in a row, or one after another, reach an INKEY$ echo
// that waits a while between its looks and every frame for the release, whatever its delay:
// each a press of SHIFT and its key that the program sees go down and come up, none lost and
// the count of keys nothing read true. A failure names its seed.
TEST(KeyEchoProgram, ShiftedKeysTypedTwiceReachAZx81Echo) {
  struct Text {
    std::string text;
    std::uint32_t delay;
  };
  std::vector<Text> texts = {{"ZZ,,+N//$", 10}, {":?:?:?AB", 10}, {"3YY<155\"(ULMCPEOQP??Y:", 25}};
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2})) {
    texts.push_back({doubled_symbols(seed, 14), 5 + seed * 7 % 50});
  }
  for (const Text& t : texts) {
    SCOPED_TRACE(fmt::format("FOR to {}: {}", t.delay, t.text));
    plena::test::TempDir root;
    const auto result = zx81_slow_look_echo(root, t.text, t.delay, 150);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the ZX81 ROM";
    EXPECT_EQ(result->code, 0) << result->err;
    const std::string shown = printed(result->screen, t.text.size());
    EXPECT_EQ(shown, t.text) << plena::test::joined(result->screen);
    EXPECT_EQ(plena::test::keys_reported_unread(result->err), plena::test::keys_missed(t.text, shown)) << result->err;
  }
}

// A program that reads two keys itself, each down and then up, and returns to the editor: the
// ROM takes the line typed after at once, whole, none of its keys lost or typed twice and
// none counted unread, whether the program's last key was a plain one or a chord, with an
// ENTER before the line, and whether the program looked at the keys every frame or came back
// to them slowly (the editor, busy with each key it takes, is no program between its looks).
// ZX81 BASIC from a .p, run by RUN or starting by itself once loaded: 10 PRINT ">"; /
// 20 LET K$=INKEY$ / 21 IF K$="" THEN GOTO 20 / (22 FOR I=1 TO 10 / 23 NEXT I /) 24 PRINT K$; /
// 25 IF INKEY$<>"" THEN GOTO 25, and lines 30 to 35 the same (or without line 35, stopping
// with its last key still down); the Ace: a word reading two keys with INKEY the same way,
// with or without a count to 1000 after each.
TEST(KeyEchoProgram, AProgramHandingBackToTheEditorLeavesItTheKeys) {
  struct Case {
    bool ace;
    std::string keys;            // what the program reads
    std::string line;            // then typed to the editor
    bool last_up = true;         // the ZX81 program waits for its last key up before it stops
    bool slow = false;           // a delay after each key read
    bool self_starting = false;  // the ZX81 program starts once loaded, with no RUN typed
    std::string answer = "42";   // what the line prints
    std::uint32_t seed = 0;      // the seed that made the case, 0 for none
  };
  std::vector<Case> cases = {
      {false, "AB", "p6*7\\n"},
      {false, "A$", "p6*7\\n"},
      {false, "A*", "p6*7\\n"},
      {false, "AB", "\\np6*7\\n"},
      {false, ",/", "\\np6*7\\n"},
      {false, "AB", "p6*7\\n", false},
      {false, "A$", "p6*7\\n", false},
      {false, "AB", "p6*7\\n", true, true},
      {false, "A$", "p6*7\\n", true, true},
      {false, "AB", "\\np6*7\\n", true, true},
      {false, ",/", "p6*7\\n", false, true},
      {false, "AB", "p6*7\\n", true, false, true},
      {false, "AB", "p6*7\\n", true, true, true},
      {false, "AB", "\\np6*7\\n", true, true, true},
      {false, "A$", "p6*7\\n", false, true, true},
      {true, "ab", "6 7 * .\\n"},
      {true, "aB", "6 7 * .\\n"},
      {true, "a+", "6 7 * .\\n"},
      {true, "A:", "6 7 * .\\n"},
      {true, "ab", "6 7 * .\\n", true, true},
      {true, "aB", "6 7 * .\\n", true, true},
      {true, "A:", "6 7 * .\\n", true, true},
  };
  // Seeded cases: two keys of letters, capitals and shifted symbols, a product of two digits
  // typed after them (with an ENTER before it or not), slow or not, on each machine. A failure
  // names its seed; PLENUMBRA_TYPING_SEEDS=<n> runs n more.
  for (const std::uint32_t seed : plena::test::typing_seeds({1})) {
    std::mt19937 random(seed);
    const auto pick = [&random](std::string_view from) { return from[random() % from.size()]; };
    const auto digit = [&random] { return static_cast<int>(2 + random() % 8); };
    const int a = digit();
    const int b = digit();
    const bool enter = random() % 2 == 0;
    const bool slow = random() % 2 == 0;
    const bool last_up = random() % 3 != 0;
    const bool self_starting = random() % 2 == 0;
    const std::string zx81_keys = {pick("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), pick("ABZ$,/*:?()<>.;-+=")};
    const std::string ace_keys = {pick("abcdefghijklmnopqrstuvwxyz"), pick("abzABZ+:;*")};
    cases.push_back({false, zx81_keys, fmt::format("{}p{}*{}\\n", enter ? "\\n" : "", a, b), last_up, slow,
                     self_starting, std::to_string(a * b), seed});
    cases.push_back(
        {true, ace_keys, fmt::format("{} {} * .\\n", a, b), true, slow, false, std::to_string(a * b), seed});
  }
  const Zx81Bytes k_string = zx81::zx81_chars("K$");
  const Zx81Bytes i_name = zx81::zx81_chars("I");
  const auto read_key = [&](std::uint16_t first, bool slow, bool wait_up) {
    std::vector<Zx81Bytes> read = {
        zx81::zx81_line(first, {{token::let}, k_string, {token::equals, token::inkey}}),
        zx81::zx81_line(first + 1, {{token::if_},
                                    k_string,
                                    {token::equals, token::quote, token::quote, token::then, token::go_to},
                                    zx81::zx81_number(first)}),
    };
    if (slow) {
      read.push_back(zx81::zx81_line(
          first + 2,
          {{token::for_}, i_name, {token::equals}, zx81::zx81_number(1), {token::to}, zx81::zx81_number(10)}));
      read.push_back(zx81::zx81_line(first + 3, {{token::next}, i_name}));
    }
    read.push_back(zx81::zx81_line(first + 4, {{token::print}, k_string, {token::semicolon}}));
    if (wait_up) {
      read.push_back(zx81::zx81_line(first + 5, {{token::if_, token::inkey, token::not_equal, token::quote,
                                                  token::quote, token::then, token::go_to},
                                                 zx81::zx81_number(first + 5)}));
    }
    return read;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}: {} then {}{}{}{}{}", c.ace ? "Ace" : "ZX81", c.keys, c.line, c.slow ? ", slow" : "",
                             c.self_starting ? ", starting by itself" : "", c.last_up ? "" : ", last key down",
                             c.seed != 0 ? fmt::format(", seed {}", c.seed) : ""));
    plena::test::TempDir root;
    std::optional<plena::test::ScreenRun> result;
    if (c.ace) {
      const std::string delay = c.slow ? "1000 0 DO LOOP " : "";
      result = run(root, true,
                   {"-ab", ": T CLS .\" >\" 2 0 DO BEGIN INKEY ?DUP UNTIL EMIT " + delay +
                               "BEGIN INKEY 0= UNTIL LOOP ;\\nT\\n" + c.keys + c.line},
                   1200);
    } else {
      std::vector<Zx81Bytes> lines = {
          zx81::zx81_line(10, {{token::print, token::quote}, zx81::zx81_chars(">"), {token::quote, token::semicolon}})};
      for (const std::uint16_t first : {20, 30}) {
        const std::vector<Zx81Bytes> read = read_key(first, c.slow, first == 20 || c.last_up);
        lines.insert(lines.end(), read.begin(), read.end());
      }
      result = run_zx81_program(root, lines, (c.self_starting ? "" : "r\\n") + c.keys + c.line, 1500, c.self_starting);
    }
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    // The ZX81 clears the screen for the line's answer: its program's echo is gone by then.
    if (c.ace) {
      EXPECT_TRUE(plena::test::shows(result->screen, ">" + c.keys + " OK")) << plena::test::joined(result->screen);
    }
    // The answer alone on the ZX81's cleared screen, after the line on the Ace's.
    const std::string line = c.line.substr(0, c.line.size() - 2);
    const bool answered = c.ace ? plena::test::shows(result->screen, line + " " + c.answer)
                                : !result->screen.empty() &&
                                      (result->screen[0] == c.answer || result->screen[0].starts_with(c.answer + " "));
    EXPECT_TRUE(answered) << plena::test::joined(result->screen);
    EXPECT_EQ(result->err.find("nada leyo"), std::string::npos) << result->err;
  }
}

}  // namespace
