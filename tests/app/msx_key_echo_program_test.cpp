// Texts typed with -ab into a cartridge that reads the keyboard rows itself, through the
// program on every shipped MSX model with C-BIOS (Debian's cbios package) standing in for
// the model's ROMs, read back from the final capture's screen: the run ends with exit 0
// and the cartridge shows each character that was typed. Skipped without cbios or pasmo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/key_echo.hpp"
#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/shipped_definition.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "support/typing_seeds.hpp"

namespace {

namespace msx = plena::cores::msx::test;

// The character set of a C-BIOS main ROM, 8 bytes a character from code 0x20 up: where the
// BIOS's CGTABL word points.
std::vector<std::uint8_t> font(const std::vector<std::uint8_t>& rom) {
  const std::size_t at = rom[4] | rom[5] << 8;
  return {rom.begin() + static_cast<std::ptrdiff_t>(at + 0x20 * 8),
          rom.begin() + static_cast<std::ptrdiff_t>(at + 0x80 * 8)};
}

// What SCREEN 1 shows of the echoed text, 32 characters a row, each character read as the
// first one drawn the same (the Japanese set draws 'l' and '|' alike, and RETURN's
// character blank).
std::vector<std::string> screen_of(const std::string& echoed, const std::vector<std::uint8_t>& glyphs) {
  std::vector<std::string> rows(24);
  for (std::size_t at = 0; at < echoed.size() && at / 32 < rows.size(); ++at) {
    const std::size_t code = static_cast<unsigned char>(echoed[at]) - 0x20;
    std::size_t same = 0;
    while (!std::equal(glyphs.begin() + same * 8, glyphs.begin() + same * 8 + 8, glyphs.begin() + code * 8)) ++same;
    rows[at / 32] += static_cast<char>(0x20 + same);
  }
  for (std::string& row : rows) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  return rows;
}

// The -ab form of a text: ENTER as \n and a backslash doubled; given after '=', since a
// text may begin with '-'.
std::string autoboot_text(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

struct EchoOutcome {
  int code = -1;
  std::string err;
  // The screen's rows as the capture shows them, and as they show the text typed.
  std::vector<std::string> shown;
  std::vector<std::string> expected;
};

// `text` typed with -ab into the echo cartridge reading `reading` on `model` (every
// `pause_frames` frames where it reads every few), the screen read back from the final
// capture.
EchoOutcome run_echo(const char* model, msx::RowReading reading, const std::string& text, unsigned pause_frames = 4) {
  const nlohmann::json& definition = plena::test::shipped_definition(model);
  const auto cartridge = msx::echo_cartridge(model, reading, pause_frames);
  EXPECT_TRUE(cartridge) << cartridge.error();
  if (!cartridge) return {};
  plena::test::TempDir root;
  EXPECT_TRUE(msx::write_cbios_stand_ins(root / "bios", definition));
  std::ofstream(root / "eco.rom", std::ios::binary)
      .write(reinterpret_cast<const char*>(cartridge->data()), static_cast<std::streamsize>(cartridge->size()));
  // A person's press and release (with SHIFT before and after), or two of the program's
  // reads down and two up, and C-BIOS's start; a run too short fails with its own exit.
  const std::size_t frames_per_key = reading == msx::RowReading::ppi_every_few_frames ? 8 * pause_frames : 20;
  const std::string frames = std::to_string(900 + frames_per_key * text.size());
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, {model, (root / "eco.rom").string(), "-headless", "-frames", frames, "-output",
                      (root / "eco").string(), "-datadir", root.path().string(), "-ab=" + autoboot_text(text)});
  const std::vector<std::uint8_t> glyphs = font(msx::cbios_stand_in(definition, 0));
  const bool msx1 = model == std::string("msx-cf3000") || model == std::string("msx-vg8020");
  const plena::test::TextScreen screen{msx1 ? 16u : 32u, 24, 32, 24, msx1 ? 1u : 2u};
  return {outcome.code, outcome.err, plena::test::capture_text(root / "eco.bmp", screen, glyphs),
          screen_of(msx::as_echoed(text), glyphs)};
}

TEST(MsxKeyEchoProgram, GeneratedTextsTypedWithAbReachACartridgeReadingTheRowsItself) {
  if (!std::filesystem::exists(msx::cbios_folder / "cbios_main_msx1.rom")) PLENA_SKIP_ABSENT() << "cbios is missing";
  for (const std::uint32_t seed : msx::typing_seeds()) {
    const msx::EchoRun run = msx::echo_run(seed);
    SCOPED_TRACE(run.name);
    const EchoOutcome outcome = run_echo(run.model, run.reading, run.text);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.shown, outcome.expected) << plena::test::joined(outcome.shown);
  }
}

// The rows joined as a text printed on from the top left fills them, as long as `length`.
std::string printed(const std::vector<std::string>& rows, std::size_t length) {
  std::string text;
  for (const std::string& row : rows) text += row + std::string(32 - std::min<std::size_t>(row.size(), 32), ' ');
  return text.substr(0, std::min(length, text.size()));
}

// A program that reads the rows only every few frames gets every key, and the run counts
// exactly the keys it missed: the frames between its reads are frames where nothing read,
// not frames where nothing tells who reads. Each seed picks the model.
TEST(MsxKeyEchoProgram, ACartridgeReadingEveryFewFramesGetsEveryKey) {
  if (!std::filesystem::exists(msx::cbios_folder / "cbios_main_msx1.rom")) PLENA_SKIP_ABSENT() << "cbios is missing";
  const std::string_view alphabet = "abcdefghijkxyzABCDXYZ0123456789!#$%&()*+-=/?@[]<>;:,.";
  for (const unsigned pause_frames : {4u, 7u}) {
    for (const std::uint32_t seed : plena::test::typing_seeds({1, 2})) {
      std::mt19937 random(seed + pause_frames);
      const char* model = msx::msx_models[random() % msx::msx_models.size()];
      // Long enough to go on well after the BIOS's interrupt fell silent.
      std::string text;
      for (std::size_t length = 60 + random() % 30; text.size() < length;) {
        text += alphabet[random() % alphabet.size()];
        if (random() % 3 == 0) text += text.back();
      }
      SCOPED_TRACE(fmt::format("seed {}, {}, every {} frames: {}", seed, model, pause_frames, text));
      const EchoOutcome outcome = run_echo(model, msx::RowReading::ppi_every_few_frames, text, pause_frames);
      ASSERT_EQ(outcome.code, 0) << outcome.err;
      const std::string wanted = printed(outcome.expected, text.size());
      const std::string shown = printed(outcome.shown, text.size());
      EXPECT_EQ(shown, wanted) << plena::test::joined(outcome.shown);
      EXPECT_EQ(plena::test::keys_reported_unread(outcome.err), plena::test::keys_missed(wanted, shown)) << outcome.err;
    }
  }
}

}  // namespace
