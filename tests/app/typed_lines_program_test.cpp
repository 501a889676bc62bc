// Texts of many lines typed with -ab on the ZX81, the Ace and the CPCs, with the disk or the
// tape at work between the lines, read back from the final capture's screen: each key waits
// for the machine's own keyboard routine, so nothing is lost, doubled or shifted wrongly.
// Skipped without the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cores/zx81_ace/capture_glyphs.hpp"
#include "media/dsk.hpp"
#include "media/dsk_fixture.hpp"
#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/screen_run.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "support/typing_seeds.hpp"

namespace {

using plena::test::joined;
using plena::test::shows;

struct Family {
  const char* id;
  std::vector<const char*> roms;
  plena::test::TextScreen screen;
  const char* charset_rom = nullptr;  // the CPC ROM with the character set at 0x3900
};

const Family zx81{"zx81", {"zx81b.rom"}, {48, 48, 32, 24, 1}};
const Family ace{"jupiter-ace", {"rom-a.z1", "rom-b.z2"}, {48, 48, 32, 24, 1}};
// Mode 1: 40 columns, each pixel two capture pixels wide.
const Family cpc_464{"cpc-464", {"cpc464.rom"}, {64, 36, 40, 25, 2}, "cpc464.rom"};
const Family cpc_6128{"cpc-6128", {"cpc6128.rom", "cpcados.rom"}, {64, 36, 40, 25, 2}, "cpc6128.rom"};
// The Plus firmware draws the 6128's characters.
const Family cpc_6128_plus{"cpc-6128-plus", {"plus_en.bin", "cpc6128.rom"}, {64, 36, 40, 25, 2}, "cpc6128.rom"};

using plena::test::file_bytes;

// The family's character set as 8 bytes a character from code 0x20 up, from its ROM.
std::vector<std::uint8_t> glyphs(const Family& family, const std::filesystem::path& bios) {
  if (family.id == zx81.id) return plena::cores::zx81_ace::test::zx81_glyphs(bios);
  if (family.id == ace.id) return plena::cores::zx81_ace::test::ace_glyphs(bios);
  std::vector<std::uint8_t> set(96 * 8, 0);
  const auto rom = file_bytes(bios / family.charset_rom);
  if (rom.size() < 0x3900 + 96 * 8) return {};
  std::copy_n(rom.begin() + 0x3900, 96 * 8, set.begin());
  return set;
}

using Run = plena::test::ScreenRun;

// `plenumbra <family> <arguments> -headless -frames <frames>` on a data root holding the
// family's ROMs; none when a ROM is absent from the test data.
std::optional<Run> run(const plena::test::TempDir& root, const Family& family, std::vector<std::string> arguments,
                       int frames) {
  arguments.insert(arguments.begin(), family.id);
  return plena::test::screen_run(root, family.roms, arguments, frames, family.screen,
                                 [&](const std::filesystem::path& bios) { return glyphs(family, bios); });
}

// A disk holding one ASCII BASIC program, so that CAT has work.
std::vector<std::uint8_t> cpc_disk() {
  return plena::media::test::cpc_data_disk({{"DISK    BAS", "10 PRINT \"DISCO\"\r\n\x1a"}});
}

// `text` typed with -ab, with a CPC disk in the drive when `disk`.
std::optional<Run> run_typed(const plena::test::TempDir& root, const Family& family, const std::string& text, bool disk,
                             int frames) {
  std::vector<std::string> arguments = {"-ab", text};
  if (disk) arguments.insert(arguments.begin(), root.write("disco.dsk", cpc_disk()).string());
  return run(root, family, arguments, frames);
}

// The rows after the last one that reads `command`, as many as `count`.
std::vector<std::string> rows_after(const std::vector<std::string>& screen, const std::string& command,
                                    std::size_t count) {
  const auto last = std::find(screen.rbegin(), screen.rend(), command);
  if (last == screen.rend()) return {};
  const auto from = last.base();
  const auto left = static_cast<std::size_t>(std::distance(from, screen.end()));
  return {from, from + static_cast<std::ptrdiff_t>(std::min(count, left))};
}

struct Case {
  const char* name;
  const Family* family;
  bool disk;
  std::string text;
  int frames;
  std::vector<std::string> shown;
};

// Types each case's text with -ab (its disk in the drive when it has one); the run ends
// with exit 0 and the screen shows each of `shown`, within a row or, with `whole_rows`, as
// a row of its own.
void expect_shown(const std::vector<Case>& cases, bool whole_rows = false) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plena::test::TempDir root;
    const auto result = run_typed(root, *c.family, c.text, c.disk, c.frames);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << c.family->id << " ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    for (const std::string& shown : c.shown) {
      const bool found = whole_rows
                             ? std::find(result->screen.begin(), result->screen.end(), shown) != result->screen.end()
                             : shows(result->screen, shown);
      EXPECT_TRUE(found) << shown << "\n" << joined(result->screen);
    }
  }
}

// A few texts of many lines with the machine busy between them: CAT works the disk with
// the interrupts off for a while, SAVE writes a tape. Every line arrives as typed.
TEST(TypedLines, EveryLineArrivesWholeWithTheDiskOrTapeAtWorkBetween) {
  const std::vector<Case> cases = {
      {"6128 catalogue then a line",
       &cpc_6128,
       true,
       "CAT\\nPRINT \"F\",30000\\n",
       1500,
       {"PRINT \"F\",30000", "F             30000"}},
      {"6128 lines between catalogues",
       &cpc_6128,
       true,
       "10 PRINT \"A<>\";1\\nCAT\\n20 PRINT \"b,;\";2\\nCAT\\n30 PRINT \"C|@\";3\\nRUN\\n",
       3000,
       {"A<> 1", "b,; 2", "C|@ 3"}},
      {"6128 Plus catalogue then a line",
       &cpc_6128_plus,
       true,
       "CAT\\nPRINT \"F\",30000\\n",
       1500,
       {"DISK    .BAS", "F             30000"}},
      {"464 lines around a tape save",
       &cpc_464,
       false,
       "10 PRINT \"X\";1\\nSAVE\"A\"\\n \\n20 PRINT \"Y\";2\\nRUN\\n",
       3000,
       {"Saving A block 1", "X 1", "Y 2"}},
      {"Ace definitions",
       &ace,
       false,
       ": A1 11 . ;\\n: B2 22 . ;\\n: C3 33 . ;\\nC3 A1 B2\\n",
       1200,
       {": A1 11 . ;", ": C3 33 . ;", "C3 33 A1 11 B2 22"}},
  };
  expect_shown(cases);
}

// The firmware's CAPS LOCK (464 at 0xB4E8, 6128 and Plus at 0xB632) and SHIFT LOCK (0xB4E7,
// 0xB631), set by the text's first line as a program could: the typer reads them before
// each key, so the rest of the text comes out as written.
TEST(TypedLines, TextComesOutAsWrittenWhateverTheLocks) {
  const std::vector<Case> cases = {
      {"464 caps lock", &cpc_464, false, "POKE &B4E8,255\\nPRINT \"aB,1\"\\n", 700, {"aB,1"}},
      {"464 shift lock", &cpc_464, false, "POKE &B4E7,255\\nPRINT \"a1,b\"\\n", 700, {"a1,b"}},
      {"6128 both locks on a stored line",
       &cpc_6128,
       false,
       "POKE &B631,255:POKE &B632,255\\n10 PRINT \"xY;2\"\\nRUN\\n",
       900,
       {"xY;2"}},
      {"6128 Plus caps lock", &cpc_6128_plus, false, "POKE &B632,255\\nPRINT \"aB,1\"\\n", 900, {"aB,1"}},
  };
  // The printed row alone: the typed command shows the same text between its quotes.
  expect_shown(cases, true);
}

// Backspace and the cursor keys named in a text by their control characters (0x08, left
// 0x1D, right 0x1C) come in their turn: 12, DELETE, 4, left, 3, right, 5 is 1345.
TEST(TypedLines, EditingKeysInATextComeInTheirTurn) {
  const std::string edits = std::string("\b4\x1d") + "3\x1c" + "5";
  const std::vector<Case> cases = {
      {"ZX81", &zx81, false, "10p12" + edits + "\nr\n", 600, {"1345"}},
      {"Ace", &ace, false, "12" + edits + " .\n", 600, {"1345 . 1345"}},
      {"6128", &cpc_6128, false, "PRINT 12" + edits + "\n", 600, {"1345"}},
  };
  expect_shown(cases);
}

// A text and what the machine shows for it once it ran.
struct Generated {
  std::string text;
  std::string command;  // the last line typed, after which `rows` are shown
  std::vector<std::string> rows;
  bool disk = false;
  int frames = 0;
};

std::string pick(std::mt19937& random, std::string_view from, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += from[random() % from.size()];
  return out;
}

// ZX81: numbered PRINT lines of numbers and strings with every character that has its own
// key, then RUN; each line prints one row.
Generated zx81_text(std::mt19937& random) {
  Generated g;
  const std::size_t lines = 6 + random() % 8;
  unsigned number = 1 + random() % 20;
  for (std::size_t i = 0; i < lines; ++i) {
    std::string shown;
    if (random() % 2 == 0) {
      shown = std::to_string(1 + random() % 99999);
      g.text += std::to_string(number) + "p" + shown + "\\n";
    } else {
      const std::string body = pick(random, "abcxyz0189$:?()><=+-*/;,.", 1 + random() % 10);
      g.text += std::to_string(number) + "p\"" + body + "\"\\n";
      for (char ch : body) shown += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    g.rows.push_back(shown);
    number += 1 + random() % 30;
  }
  g.text += "r\\n";
  g.frames = 400 + static_cast<int>(g.text.size()) * 12;
  return g;
}

// Ace: words that print a number each, then one line that runs them all.
Generated ace_text(std::mt19937& random) {
  Generated g;
  const std::size_t words = 3 + random() % 6;
  std::string call;
  std::string shown;
  for (std::size_t i = 0; i < words; ++i) {
    const std::string name = pick(random, "ABCDEFGHJKLMNPQRSTUVWXYZ", 1) + std::to_string(i);
    const std::string value = std::to_string(random() % 999);
    g.text += ": " + name + " " + value + " . ;\\n";
    g.rows.push_back(": " + name + " " + value + " . ;");
    if (i < 3) {
      call += (call.empty() ? "" : " ") + name;
      shown += (shown.empty() ? "" : " ") + name + " " + value;
    }
  }
  g.text += call + "\\n";
  g.rows.push_back(shown);
  g.frames = 400 + static_cast<int>(g.text.size()) * 10;
  return g;
}

// CPC 6128: numbered PRINT lines of strings with shifted and unshifted characters and a
// number, CAT between some of them, then RUN.
Generated cpc_text(std::mt19937& random) {
  Generated g;
  g.disk = true;
  const std::size_t lines = 3 + random() % 6;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::string body = pick(random, "aZbY09<>,.;:!?#$%&()*+-=/@[]|", 1 + random() % 10);
    const std::string value = std::to_string(random() % 99999);
    g.text += std::to_string(10 * (i + 1)) + " PRINT \"" + body + "\";" + value + "\\n";
    if (random() % 3 == 0) g.text += "CAT\\n";
    g.rows.push_back(body + " " + value);
  }
  g.text += "RUN\\n";
  g.command = "RUN";
  g.frames = 600 + static_cast<int>(g.text.size()) * 12;
  return g;
}

struct RandomFamily {
  const Family* family;
  Generated (*generate)(std::mt19937&);
};

// Random texts of many lines per family: the machine shows what was typed, character for
// character. A failure names its seed and text.
TEST(TypedLines, RandomTextsAreStoredAsTyped) {
  const std::vector<RandomFamily> families = {{&zx81, zx81_text}, {&ace, ace_text}, {&cpc_6128, cpc_text}};
  for (const RandomFamily& entry : families) {
    for (const std::uint32_t seed : plena::test::typing_seeds({1, 2, 3})) {
      std::mt19937 random(seed);
      const Generated g = entry.generate(random);
      SCOPED_TRACE(std::string(entry.family->id) + " seed " + std::to_string(seed) + ": " + g.text);
      plena::test::TempDir root;
      const auto result = run_typed(root, *entry.family, g.text, g.disk, g.frames);
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << entry.family->id << " ROMs";
      ASSERT_EQ(result->code, 0) << result->err;
      if (!g.command.empty()) {
        EXPECT_EQ(rows_after(result->screen, g.command, g.rows.size()), g.rows) << joined(result->screen);
      } else if (entry.family == &zx81) {
        // RUN clears the screen: the rows are the program's output from the top.
        const std::vector<std::string> top(
            result->screen.begin(),
            result->screen.begin() + static_cast<std::ptrdiff_t>(std::min(g.rows.size(), result->screen.size())));
        EXPECT_EQ(top, g.rows) << joined(result->screen);
      } else {
        for (const std::string& row : g.rows) {
          EXPECT_TRUE(shows(result->screen, row)) << row << "\n" << joined(result->screen);
        }
      }
    }
  }
}

}  // namespace
