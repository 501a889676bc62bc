#pragma once
// Real ROMs from the shared test data and real media made by Debian's tools, for the
// Spectrum tests that load content end to end. Each helper answers nothing when its ROM
// or tool is absent, so the test can skip.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cores/spectrum/screen_text.hpp"
#include "cores/spectrum/spectrum_host.hpp"
#include "media/peer_tools.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum::test {

// Adds every named ROM of the test data folder; false when one is absent.
inline bool add_test_roms(SpectrumHost& host, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const auto file = plena::test::testdata_file("roms/" + name);
    if (!file || !host.add_rom_file(*file)) return false;
  }
  return true;
}

// `10 PRINT "PLENUMBRA"` saved by zmakebas as prueba.tap, autostarting at line 10.
inline std::optional<std::vector<std::uint8_t>> prueba_tap(const plena::test::TempDir& dir) {
  const auto zmakebas = plena::test::find_tool("zmakebas");
  if (!zmakebas) return std::nullopt;
  const auto source = dir.write("prueba.bas", "10 PRINT \"PLENUMBRA\"\n");
  const auto tap = dir / "prueba.tap";
  if (plena::test::run_executable(*zmakebas, {"-a", "10", "-o", tap.string(), source.string()}).code != 0) {
    return std::nullopt;
  }
  return plena::test::read_bytes(tap);
}

// The same tape converted to .tzx by tapeconv.
inline std::optional<std::vector<std::uint8_t>> prueba_tzx(const plena::test::TempDir& dir) {
  const auto tapeconv = plena::test::find_tool("tapeconv");
  if (!tapeconv || !prueba_tap(dir)) return std::nullopt;
  const auto tzx = dir / "prueba.tzx";
  if (plena::test::run_executable(*tapeconv, {(dir / "prueba.tap").string(), tzx.string()}).code != 0) {
    return std::nullopt;
  }
  return plena::test::read_bytes(tzx);
}

// The screen's text read with the character set of the last 16 KB of a ROM image.
inline std::vector<std::string> core_screen(const SpectrumCore& core, const std::vector<std::uint8_t>& charset_image) {
  plena_memory_view screen{};
  if (core.api().memory(core.get(), PLENA_MEMORY_VIDEO, &screen) != PLENA_STATUS_OK) return {};
  const std::span<const std::uint8_t> rom(charset_image.data() + (charset_image.size() - 0x4000), 0x4000);
  return screen_text(std::span<const std::uint8_t>(screen.data, screen.size), rom);
}

inline bool screen_shows(const std::vector<std::string>& lines, std::string_view text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// Runs frames until the text shows or the frame budget is spent; the frames it took.
inline std::optional<int> run_until_shown(SpectrumCore& core, const std::vector<std::uint8_t>& charset_image,
                                          std::string_view text, int budget) {
  for (int frame = 0; frame < budget; frame += 10) {
    core.run_frames(10);
    if (screen_shows(core_screen(core, charset_image), text)) return frame + 10;
  }
  return std::nullopt;
}

}  // namespace plena::cores::spectrum::test
