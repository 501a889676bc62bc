// Each option in each kind of run, through the built program: the option table says which
// runs take it, docs/cli.md shows the same table, and a run given an option it would not use
// is refused before it starts, naming the option, instead of dropping it without a word.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/options.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace plena::cli {
namespace {

using Outcome = test::ExecutableOutcome;

constexpr RunMode all_run_modes[] = {RunMode::window, RunMode::headless, RunMode::command};

std::string run_modes_reference() {
  std::ifstream in(PLENUMBRA_CLI_REFERENCE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cells of the option's row in the reference's table of runs: "si" or "no" for the
// window, the headless run and a command.
std::vector<std::string> documented_modes(const std::string& doc, std::string_view name) {
  const auto table = doc.find("### En que corridas vale cada opcion");
  if (table == std::string::npos) return {};
  const std::string row_start = "\n| `-" + std::string(name) + "` |";
  const auto row = doc.find(row_start, table);
  if (row == std::string::npos || doc.find("\n### ", table + 1) < row) return {};
  std::istringstream cells(doc.substr(row + row_start.size(), doc.find('\n', row + 1) - row - row_start.size()));
  std::vector<std::string> found;
  for (std::string cell; std::getline(cells, cell, '|');) {
    const auto first = cell.find_first_not_of(' ');
    if (first != std::string::npos) found.push_back(cell.substr(first, cell.find_last_not_of(' ') - first + 1));
  }
  return found;
}

TEST(OptionModes, TheReferenceShowsTheTableTheProgramKeeps) {
  const std::string doc = run_modes_reference();
  ASSERT_FALSE(doc.empty()) << "missing " << PLENUMBRA_CLI_REFERENCE;
  for (const OptionSpec& spec : option_table()) {
    std::vector<std::string> expected;
    for (const RunMode mode : all_run_modes) expected.push_back(takes_mode(spec.modes, mode) ? "si" : "no");
    EXPECT_EQ(documented_modes(doc, spec.names[0]), expected) << "-" << spec.names[0];
  }
}

// The message names the option itself, not one whose name merely begins the same way.
bool names_option(const std::string& text, std::string_view name) {
  const std::string dashed = "-" + std::string(name);
  for (auto at = text.find(dashed); at != std::string::npos; at = text.find(dashed, at + 1)) {
    const auto after = at + dashed.size();
    if (after == text.size() || (!std::isalnum(static_cast<unsigned char>(text[after])) && text[after] != '_'))
      return true;
  }
  return false;
}

class OptionModesProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root);
    script = dir.write("guion.json", R"({"schema_version": 1, "inputs": []})");
    program = dir.write("hola.bas", "10 REM hola\n");
  }

  // The option with a value it takes, and what it needs beside it (after it, so that a
  // refusal names the option tried first).
  std::vector<std::string> sample(const OptionSpec& spec) const {
    const std::string name = "-" + std::string(spec.names[0]);
    switch (spec.id) {
      case OptionId::systeminfo:
      case OptionId::machine: return {name, "test-pattern"};
      case OptionId::datadir: return {name, root.string()};
      case OptionId::autoboot_command: return {name, "x"};
      case OptionId::autoboot_delay: return {name, "0", "-ab", "x"};
      case OptionId::basic_file: return {name, program.string()};
      case OptionId::basic_method: return {name, "inject", "-basic_file", program.string()};
      case OptionId::crt: return {name, "off"};
      case OptionId::frames: return {name, "2"};
      case OptionId::stop_after_load: return {name, "0"};
      case OptionId::input_file: return {name, script.string()};
      case OptionId::output:
      case OptionId::capturefinal: return {name, (dir / "captura").string()};
      case OptionId::trace: return {name, (dir / "rastreo.txt").string()};
      case OptionId::loglevel: return {name, "warn"};
      default: return {name};
    }
  }

  // A run of the test pattern in the mode, or a catalogue listing, with the option added;
  // a command is tried alone in its own mode.
  std::vector<std::string> arguments(const OptionSpec& spec, RunMode mode) const {
    std::vector<std::string> args;
    switch (mode) {
      case RunMode::window: args = {"-machine", "test-pattern", "-frames", "2"}; break;
      case RunMode::headless:
        args = {"-machine", "test-pattern", "-headless", "-frames", "2", "-output", (dir / "captura").string()};
        break;
      case RunMode::command:
        if (!is_command(spec.id)) args = {"-listfull"};
        break;
    }
    const auto option = sample(spec);
    args.insert(args.end(), option.begin(), option.end());
    args.insert(args.end(), {"-datadir", root.string()});
    return args;
  }

  test::TempDir dir;
  std::filesystem::path root = dir / "root";
  std::filesystem::path script;
  std::filesystem::path program;
};

TEST_F(OptionModesProgram, EveryOptionIsTakenOrRefusedByName) {
  const test::OffscreenWindowEnvironment offscreen;
  for (const RunMode mode : all_run_modes) {
    if (mode == RunMode::window && !PLENUMBRA_WINDOW) continue;
    for (const OptionSpec& spec : option_table()) {
      // -headless is what makes a run headless: in a window run it is not an option given.
      if (mode == RunMode::window && spec.id == OptionId::headless) continue;
      const auto args = arguments(spec, mode);
      SCOPED_TRACE(testing::PrintToString(args));
      const Outcome o = test::run_executable(PLENUMBRA_EXE, args);
      if (takes_mode(spec.modes, mode)) {
        EXPECT_NE(o.code, 1) << o.err;
        EXPECT_EQ(o.err.find("vale con"), std::string::npos) << o.err;
      } else {
        EXPECT_EQ(o.code, 1) << o.err;
        EXPECT_EQ(o.err.find("error: "), 0u) << o.err;
        EXPECT_TRUE(names_option(o.err.substr(0, o.err.find('\n')), spec.names[0])) << o.err;
        EXPECT_TRUE(o.out.empty()) << o.out;
      }
    }
  }
}

// Sets environment variables (or removes them, for a null value) while it lives.
class EnvironmentChange {
 public:
  explicit EnvironmentChange(std::vector<std::pair<std::string, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value) {
        setenv(name.c_str(), value, 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ~EnvironmentChange() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  EnvironmentChange(const EnvironmentChange&) = delete;
  EnvironmentChange& operator=(const EnvironmentChange&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A text to type or a program to load given without a machine starts the machine the
// launcher picks, as -frames does; the machine chooser would drop them. Here that machine
// has no ROM, so the run ends for it before any window; the chooser would instead have
// ended on a window system that cannot start.
TEST_F(OptionModesProgram, ATextToTypeWithoutAMachineStartsOne) {
  if (!PLENUMBRA_WINDOW) GTEST_SKIP() << "built without the window";
  const EnvironmentChange no_window(
      {{"SDL_VIDEO_DRIVER", "ninguno"}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
  for (const std::vector<std::string>& given :
       {std::vector<std::string>{"-ab", "x"}, std::vector<std::string>{"-basic_file", program.string()}}) {
    auto args = given;
    args.insert(args.end(), {"-datadir", root.string()});
    const Outcome o = test::run_executable(PLENUMBRA_EXE, args);
    EXPECT_EQ(o.code, 5) << testing::PrintToString(args) << "\n" << o.err;
    EXPECT_EQ(o.err.find("SDL3"), std::string::npos) << o.err;
  }
}

// Asked for by name, each refusal says what to use instead, and nothing is run, listed or
// written.
TEST_F(OptionModesProgram, ARunIsRefusedBeforeItStarts) {
  const std::string prefix = (dir / "salida").string();
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"test-pattern", "-frames", "10", "-output", prefix},
       "-output solo vale con -headless (con ventana, la captura es la de -capturefinal)"},
      {{"test-pattern", "-headless", "-crt", "full", "-output", prefix},
       "-crt solo vale con ventana (sin ventana, la captura es el cuadro de la maquina, sin efecto de TV)"},
      {{"test-pattern", "-headless", "-frameblend", "-output", prefix},
       "-frameblend solo vale con ventana (sin ventana, la captura es el cuadro de la maquina, sin mezclar)"},
      {{"test-pattern", "-headless", "-window", "-output", prefix},
       "-window solo vale con ventana (con -headless no se abre ninguna)"},
      {{"test-pattern", "-headless", "-nowindow", "-output", prefix},
       "-nowindow solo vale con ventana (con -headless no se abre ninguna)"},
      {{"-listroms", "zx81", "-headless", "-frames", "5", "-output", prefix, "-input_file", "nope.json",
        "-stop_after_load", "2"},
       "-headless no vale con -listroms: un comando no arranca ninguna maquina"},
      {{"test-pattern", "-headless", "-autoboot_delay", "5", "-output", prefix},
       "-autoboot_delay solo vale con -autoboot_command o -basic_file (es la espera antes de tipear o cargar)"},
      {{"test-pattern", "-headless", "-basic_method", "inject", "-output", prefix},
       "-basic_method solo vale con -basic_file"},
      {{"test-pattern", "-capturefinal", prefix},
       "-capturefinal solo vale con -frames (la captura es la del ultimo cuadro de -frames)"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args.insert(args.end(), {"-datadir", root.string()});
    const Outcome o = test::run_executable(PLENUMBRA_EXE, args);
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "error: " + c.message) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    for (const char* written : {"salida.bmp", "salida.json"}) EXPECT_FALSE(std::filesystem::exists(dir / written));
  }
}

// Script entries: a value that cannot be one is told as such, and an entry the run would
// never apply is refused before the first frame, with the file and the entry named.
TEST_F(OptionModesProgram, ScriptEntriesOutOfRangeOrBeyondTheRunAreRefused) {
  const struct {
    std::string inputs;
    std::string message;  // empty: the run goes ahead
  } cases[] = {
      {R"({"frame": -1, "port": 0})", "inputs[0]: frame fuera de rango: va de 0 a 18446744073709551615"},
      {R"({"frame": 18446744073709551616, "port": 0})",
       "inputs[0]: frame fuera de rango: va de 0 a 18446744073709551615"},
      {R"({"frame": 1.5, "port": 0})", "inputs[0]: frame tiene que ser un numero entero (numero de cuadro, desde 0)"},
      {R"({"frame": 0, "port": 4294967296})", "inputs[0]: port fuera de rango: va de 0 a 4294967295"},
      {R"({"frame": 0, "port": 0}, {"frame": 2, "port": 0, "buttons": 1})",
       "inputs[1]: frame 2 queda despues del final de la corrida: con -frames 2 la ultima entrada va en el frame 1"},
      {R"({"frame": 1, "port": 0, "buttons": 1})", ""},
  };
  for (const auto& c : cases) {
    const auto file = dir.write("entradas.json", R"({"schema_version": 1, "inputs": [)" + c.inputs + "]}");
    const Outcome o =
        test::run_executable(PLENUMBRA_EXE, {"test-pattern", "-headless", "-frames", "2", "-input_file", file.string(),
                                             "-output", (dir / "salida").string(), "-datadir", root.string()});
    if (c.message.empty()) {
      EXPECT_EQ(o.code, 0) << c.inputs << "\n" << o.err;
      continue;
    }
    EXPECT_EQ(o.code, 2) << c.inputs << "\n" << o.err;
    EXPECT_EQ(o.err, "error: -input_file " + file.string() + ": " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "salida.json"));
  }
}

// On a 48K the second joystick port starts with nothing connected: buttons for it would be
// dropped by the machine, unless the script's own options connect a device first.
TEST_F(OptionModesProgram, ButtonsForAPortWithNothingConnectedAreRefused) {
  if (!test::copy_testdata_roms(root / "bios", {"spectrum.rom"})) {
    PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  }
  const struct {
    std::string script;
    int code;
    std::string message;
  } cases[] = {
      {R"({"schema_version": 1, "inputs": [{"frame": 0, "port": 2, "buttons": 16}]})", 2,
       "inputs[0]: el puerto 2 no tiene nada conectado (\"none\"): buttons y axes no llegarian a la maquina (se "
       "conecta un dispositivo con la opcion joystick2 en options)"},
      {R"({"schema_version": 1, "options": {"joystick1": "none"},
          "inputs": [{"frame": 0, "port": 1, "buttons": 16}]})",
       2,
       "inputs[0]: el puerto 1 no tiene nada conectado (\"none\"): buttons y axes no llegarian a la maquina (se "
       "conecta un dispositivo con la opcion joystick1 en options)"},
      {R"({"schema_version": 1, "options": {"joystick2": "kempston"},
          "inputs": [{"frame": 0, "port": 2, "buttons": 16}]})",
       0, ""},
  };
  for (const auto& c : cases) {
    const auto file = dir.write("entradas.json", c.script);
    const Outcome o = test::run_executable(
        PLENUMBRA_EXE, {"zx-spectrum-48k", "-headless", "-frames", "2", "-input_file", file.string(), "-output",
                        (dir / "salida").string(), "-datadir", root.string()});
    EXPECT_EQ(o.code, c.code) << c.script << "\n" << o.err;
    if (!c.message.empty()) {
      EXPECT_NE(o.err.find("error: -input_file " + file.string() + ": " + c.message + "\n"), std::string::npos)
          << o.err;
    }
  }
}

}  // namespace
}  // namespace plena::cli
