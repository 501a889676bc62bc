// Texts typed with -ab into a cartridge that reads the keyboard rows itself, through the
// program on every shipped MSX model with C-BIOS (Debian's cbios package) standing in for
// the model's ROMs, read back from the final capture's screen: the run ends with exit 0
// and the cartridge shows each character that was typed. Skipped without cbios or pasmo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST(MsxKeyEchoProgram, GeneratedTextsTypedWithAbReachACartridgeReadingTheRowsItself) {
  if (!std::filesystem::exists(msx::cbios_folder / "cbios_main_msx1.rom")) PLENA_SKIP_ABSENT() << "cbios is missing";
  for (const std::uint32_t seed : msx::typing_seeds()) {
    const msx::EchoRun run = msx::echo_run(seed);
    SCOPED_TRACE(run.name);
    const char* model = run.model;
    const std::string& text = run.text;
    const nlohmann::json& definition = plena::test::shipped_definition(model);
    const auto cartridge = msx::echo_cartridge(model, run.reading);
    if (!cartridge) PLENA_SKIP_ABSENT() << cartridge.error();
    plena::test::TempDir root;
    ASSERT_TRUE(msx::write_cbios_stand_ins(root / "bios", definition));
    std::ofstream(root / "eco.rom", std::ios::binary)
        .write(reinterpret_cast<const char*>(cartridge->data()), static_cast<std::streamsize>(cartridge->size()));
    // A person's press and release (with SHIFT before and after) and C-BIOS's start; a run
    // too short fails with its own exit.
    const std::string frames = std::to_string(900 + 20 * text.size());
    const auto outcome = plena::test::run_executable(
        PLENUMBRA_EXE, {model, (root / "eco.rom").string(), "-headless", "-frames", frames, "-output",
                        (root / "eco").string(), "-datadir", root.path().string(), "-ab=" + autoboot_text(text)});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const std::vector<std::uint8_t> glyphs = font(msx::cbios_stand_in(definition, 0));
    const bool msx1 = model == std::string("msx-cf3000") || model == std::string("msx-vg8020");
    const plena::test::TextScreen screen{msx1 ? 16u : 32u, 24, 32, 24, msx1 ? 1u : 2u};
    const auto shown = plena::test::capture_text(root / "eco.bmp", screen, glyphs);
    EXPECT_EQ(shown, screen_of(msx::as_echoed(text), glyphs)) << plena::test::joined(shown);
  }
}

}  // namespace
