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
// machine's saves folder goes): with and without the window, the loss is told once, on one
// Spanish line that gives the cause, whatever the interface's language; the failure the
// window's status bar shows as it happens is not logged beside it.
TEST(ConsoleLines, AFailedSaveIsToldOnceInSpanish) {
  plena::test::TempDir root;
  if (!plena::test::copy_testdata_roms(root / "bios", {"spectrum.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  std::filesystem::create_directories(root / "saves");
  root.write("saves/zx-spectrum-48k", std::string("no es una carpeta"));
  const plena::test::OffscreenWindowEnvironment offscreen;
  const EnvironmentVariable language("LANG", "C.UTF-8");
  const EnvironmentVariable all("LC_ALL", "C.UTF-8");
  const std::vector<std::string> run = {"zx-spectrum-48k",   "-ab", "10p1\\ns\"x\"\\n\\n", "-frames", "900", "-datadir",
                                        root.path().string()};
  struct Way {
    const char* name;
    std::vector<std::string> options;
  };
  std::vector<Way> ways = {{"headless", {"-headless", "-output", (root / "shot").string()}}};
  if (PLENUMBRA_WINDOW) ways.push_back({"window", {"-capturefinal", (root / "final").string()}});
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), way.options.begin(), way.options.end());
    const auto outcome = plena::test::run_executable(PLENUMBRA_EXE, arguments);
    EXPECT_EQ(outcome.code, 7) << outcome.err;
    const std::string cause = "una parte de la ruta no es una carpeta";
    std::vector<std::string> told;
    for (const std::string& line : lines_of(outcome.err)) {
      if (line.find(cause) != std::string::npos) told.push_back(line);
    }
    ASSERT_EQ(told.size(), 1u) << outcome.err;
    EXPECT_TRUE(told[0].starts_with("error: emulacion: ")) << told[0];
    EXPECT_NE(told[0].find("lo escrito no se pudo guardar y se pierde"), std::string::npos) << told[0];
  }
}

}  // namespace
