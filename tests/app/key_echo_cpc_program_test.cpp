// Keys typed with -ab on the CPCs reach a program that reads the keyboard itself: BASIC's
// INKEY(n), which tests the keys the firmware's scan leaves in its key map and takes nothing
// from its key buffer, INKEY$, and machine code reading the rows through the PPI with the
// interrupts off. The programs print what they read; the final capture's screen is read
// back and compared with what was typed. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "support/typing_seeds.hpp"
#include "support/z80_assembler.hpp"

namespace {

struct Model {
  const char* id;
  std::vector<const char*> roms;
};

const Model cpc_464{"cpc-464", {"cpc464.rom"}};
const Model cpc_6128{"cpc-6128", {"cpc6128.rom", "cpcados.rom"}};
// The Plus firmware draws the 6128's characters, read from that ROM.
const Model cpc_6128_plus{"cpc-6128-plus", {"plus_en.bin", "cpc6128.rom"}};

// Mode 1: 40 columns, each pixel two capture pixels wide.
constexpr plena::test::TextScreen mode_1{64, 36, 40, 25, 2};

std::vector<std::uint8_t> glyphs(const Model& model, const std::filesystem::path& bios) {
  std::ifstream in(bios / (model.id == cpc_464.id ? "cpc464.rom" : "cpc6128.rom"), std::ios::binary);
  const std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (rom.size() < 0x3900 + 96 * 8) return {};
  return {rom.begin() + 0x3900, rom.begin() + 0x3900 + 96 * 8};
}

struct Run {
  int code = -1;
  std::string err;
  std::vector<std::string> screen;
};

// `plenumbra <model> -ab <text> -headless -frames <frames>` on a data root holding the
// model's ROMs; none when a ROM is absent from the test data.
std::optional<Run> run_typed(const plena::test::TempDir& root, const Model& model, const std::string& text,
                             int frames) {
  if (!plena::test::copy_testdata_roms(root / "bios", model.roms)) return std::nullopt;
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, plena::test::headless_run_arguments({model.id, "-ab", text}, frames, root.path(), "final"));
  return Run{outcome.code, outcome.err,
             plena::test::capture_text(root / "final.bmp", mode_1, glyphs(model, root / "bios"))};
}

// The rows after the last one that reads `command`, joined as a text printed without line
// ends fills them, as long as `length`.
std::string printed_after(const std::vector<std::string>& screen, const std::string& command, std::size_t length) {
  const auto last = std::find(screen.rbegin(), screen.rend(), command);
  std::string text;
  for (auto row = last.base(); last != screen.rend() && row != screen.end() && text.size() < length; ++row) {
    text += *row + std::string(mode_1.columns - std::min<std::size_t>(row->size(), mode_1.columns), ' ');
  }
  return text.substr(0, std::min(length, text.size()));
}

// Waits for the keys up, then for a key, with the interrupts off, and files its key number;
// after as many keys as CALL's argument, the interrupts on, it prints each through the
// firmware's own table (KM GET TRANSLATE, TXT OUTPUT) and returns to BASIC.
constexpr std::string_view echo_code = R"(
        org 0x9000
        di
        ld bc,0xf40e
        out (c),c
        ld bc,0xf6c0
        out (c),c
        ld bc,0xf600
        out (c),c
        ld bc,0xf792
        out (c),c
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

// BASIC lines that poke the echo code at 0x9000 from hex strings and call it for `count`
// keys; empty without pasmo.
std::string code_loader(std::size_t count) {
  const auto image = plena::test::assemble_z80(echo_code);
  if (!image) return {};
  std::string hex;
  for (auto at = image->begin() + 0x9000; at != image->end(); ++at) hex += fmt::format("{:02x}", *at);
  const std::size_t half = hex.size() / 2;
  return fmt::format(
      "10 a$=\"{}\"\\n20 a$=a$+\"{}\"\\n30 FOR i=0 TO {}:POKE &9000+i,VAL(\"&\"+MID$(a$,2*i+1,2)):NEXT:CALL "
      "&9000,{}\\nRUN\\n",
      hex.substr(0, half), hex.substr(half), hex.size() / 2 - 1, count);
}

// A program that waits for one key gets the one typed after RUN and goes on, on every model.
TEST(CpcKeyEchoProgram, AProgramWaitingForAKeyGetsTheOneTyped) {
  struct Case {
    const char* name;
    const Model* model;
    std::string text;
  };
  const std::string inkey_69 = "10 IF INKEY(69)<>0 THEN 10\\n20 PRINT \"GOT\"\\nRUN\\na";
  const std::string inkey_string = "10 IF INKEY$=\"\" THEN 10\\n20 PRINT \"GOT\"\\nRUN\\nq";
  const std::vector<Case> cases = {
      {"464 INKEY(69)", &cpc_464, inkey_69},
      {"6128 INKEY(69)", &cpc_6128, inkey_69},
      {"6128 Plus INKEY(69)", &cpc_6128_plus, inkey_69},
      {"464 INKEY$", &cpc_464, inkey_string},
      {"6128 INKEY$", &cpc_6128, inkey_string},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plena::test::TempDir root;
    const auto result = run_typed(root, *c.model, c.text, 900);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << c.model->id << " ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    EXPECT_NE(std::find(result->screen.begin(), result->screen.end(), "GOT"), result->screen.end())
        << plena::test::joined(result->screen);
  }
}

std::string generated(std::mt19937& random, std::string_view from, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += from[random() % from.size()];
  return text;
}

struct EchoCase {
  const char* name;
  // The whole -ab text for a typed text, and the frames it needs.
  std::string (*typed)(const std::string& text);
  std::string_view alphabet;
  int frames_per_key;
};

// INKEY$ takes each key once from the firmware's buffer, so the program needs no wait for
// the key to go up.
std::string basic_echo(const std::string& text) {
  return "10 k$=INKEY$:IF k$=\"\" THEN 10\\n20 PRINT k$;:GOTO 10\\nRUN\\n" + text;
}

std::string code_echo(const std::string& text) {
  const std::string loader = code_loader(text.size());
  return loader.empty() ? std::string() : loader + text;
}

const std::vector<EchoCase>& echo_cases() {
  static const std::vector<EchoCase> cases = {
      {"BASIC INKEY$", basic_echo, "abcxyzABCXYZ0189,.;:!?#$%&()*+-=/@[]<>", 12},
      // One key at a time: a shifted key would show as SHIFT, the first key of the rows.
      {"machine code with the interrupts off", code_echo, "abcdefghijklmnopqrstuvwxyz0123456789", 12},
  };
  return cases;
}

// Generated texts typed into each echo program come out whole, in order, each key once; each
// seed picks the model. A failure names its seed and text; PLENUMBRA_TYPING_SEEDS=<n> runs n
// more seeds.
TEST(CpcKeyEchoProgram, EchoProgramsPrintEveryKeyTypedInOrder) {
  const std::vector<const Model*> models = {&cpc_464, &cpc_6128, &cpc_6128_plus};
  for (const EchoCase& c : echo_cases()) {
    for (const std::uint32_t seed : plena::test::typing_seeds({1, 2})) {
      std::mt19937 random(seed);
      const Model& model = *models[random() % models.size()];
      const std::string text = generated(random, c.alphabet, 8 + random() % 50);
      SCOPED_TRACE(fmt::format("{} on {}, seed {}: {}", c.name, model.id, seed, text));
      const std::string typed = c.typed(text);
      if (typed.empty()) PLENA_SKIP_ABSENT() << "pasmo is not installed";
      plena::test::TempDir root;
      const auto result = run_typed(root, model, typed, 1500 + static_cast<int>(text.size()) * c.frames_per_key);
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << model.id << " ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      EXPECT_EQ(printed_after(result->screen, "RUN", text.size()), text) << plena::test::joined(result->screen);
    }
  }
}

}  // namespace
