#pragma once
// A headless run of the program on a test's data root and the text its final capture
// shows, for the tests that read back what a run typed or loaded. Needs PLENUMBRA_EXE.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace plena::test {

// A file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ScreenRun {
  int code = -1;
  std::string err;
  std::vector<std::string> screen;
};

// `plenumbra <arguments> -headless -frames <frames>` on the data root `root`, once the test
// data's `roms` are in its bios folder; the screen is read from the final capture with the
// character set `glyphs` makes from that folder, and stays empty when it makes none. None
// when a ROM is absent from the test data.
inline std::optional<ScreenRun> screen_run(
    const TempDir& root, const std::vector<const char*>& roms, const std::vector<std::string>& arguments, int frames,
    const TextScreen& screen, const std::function<std::vector<std::uint8_t>(const std::filesystem::path&)>& glyphs) {
  if (!copy_testdata_roms(root / "bios", roms)) return std::nullopt;
  const ExecutableOutcome outcome =
      run_executable(PLENUMBRA_EXE, headless_run_arguments(arguments, frames, root.path(), "final"));
  ScreenRun run{outcome.code, outcome.err, {}};
  const std::vector<std::uint8_t> set = glyphs(root / "bios");
  if (!set.empty()) run.screen = capture_text(root / "final.bmp", screen, set);
  return run;
}

}  // namespace plena::test
