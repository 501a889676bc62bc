// What a window run writes on its console when the machine's writes cannot be saved: each
// failure once, in Spanish, whatever the interface's language. Through the built program,
// off screen. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets a variable of the environment while it lives.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value, 1);
  }
  ~EnvironmentVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A program saved to a new tape whose working copy cannot be made (a file stands where the
// machine's saves folder goes): the failure is told when it happens and the loss at the
// close, each on one Spanish line, as a run without a window tells them, and the status
// bar's copy of them is not logged again, in English or in Spanish.
TEST(ConsoleLines, AFailedSaveInAWindowRunIsToldOnceInSpanish) {
  if (!PLENUMBRA_WINDOW) GTEST_SKIP() << "built without the window";
  plena::test::TempDir root;
  if (!plena::test::copy_testdata_roms(root / "bios", {"spectrum.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  std::filesystem::create_directories(root / "saves");
  root.write("saves/zx-spectrum-48k", std::string("no es una carpeta"));
  const plena::test::OffscreenWindowEnvironment offscreen;
  const EnvironmentVariable language("LANG", "C.UTF-8");
  const EnvironmentVariable all("LC_ALL", "C.UTF-8");
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx-spectrum-48k", "-ab", "10p1\\ns\"x\"\\n\\n", "-frames", "900", "-capturefinal",
                      (root / "final").string(), "-datadir", root.path().string()});
  EXPECT_EQ(outcome.code, 7) << outcome.err;
  const std::string cause = "una parte de la ruta no es una carpeta";
  std::vector<std::string> told;
  for (const std::string& line : lines_of(outcome.err)) {
    if (line.find(cause) == std::string::npos) continue;
    EXPECT_TRUE(line.starts_with("error: emulacion: ")) << line;
    EXPECT_EQ(std::count(told.begin(), told.end(), line), 0) << line;
    told.push_back(line);
  }
  ASSERT_EQ(told.size(), 2u) << outcome.err;
  EXPECT_NE(told[1].find("lo escrito no se pudo guardar y se pierde"), std::string::npos) << told[1];
}

}  // namespace
