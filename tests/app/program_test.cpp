// Runs the built executable the way a user does and checks its streams and exit code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/usage.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

using Outcome = plena::test::ExecutableOutcome;

// Without a stdout_path, what the program prints is returned in the outcome's out.
Outcome run_plenumbra(const std::vector<std::string>& args, const std::string& stdout_path = {}) {
  return plena::test::run_executable(PLENUMBRA_EXE, args, stdout_path);
}

TEST(Program, Version) {
  const Outcome o = run_plenumbra({"-version"});
  EXPECT_EQ(o.code, 0);
  // Compared whole, newline included, so anything else printed to stdout fails the test.
  EXPECT_EQ(o.out, "plenumbra 0.1.0\n");
  EXPECT_EQ(o.err, "");
}

TEST(Program, HelpAndUsage) {
  const Outcome help = run_plenumbra({"--HELP"});
  EXPECT_EQ(help.code, 0);
  // The expected text comes from the same function the program is built with, so this checks that
  // the option reaches it and that nothing is added, not the wording.
  EXPECT_EQ(help.out, plena::cli::short_help_text());
  const Outcome usage = run_plenumbra({"-su"});
  EXPECT_EQ(usage.code, 0);
  EXPECT_EQ(usage.out, plena::cli::print_usage());
  EXPECT_EQ(usage.err, "");
}

// An output that takes nothing is reported with its reason, as the listings do.
TEST(Program, UnwritableOutputGivesSevenAndSaysWhy) {
  // Writing to /dev/full fails with "no space left", which gives a full disk without filling one.
  // Systems without the device skip the test.
  if (access("/dev/full", W_OK) != 0) PLENA_SKIP_ABSENT() << "no /dev/full";
  // The first setup sends stdout to the full device; the second names no path and sets the flag
  // for a run whose stdout is not open.
  const struct {
    plena::test::ExecutableSetup setup;
    std::string reason;
  } outputs[] = {
      {{"/dev/full"}, "no queda espacio donde va la salida"},
      {{{}, true}, "la salida estandar no esta abierta"},
  };
  for (const auto& output : outputs) {
    // Short and long outputs are both tried, since a buffered stream may not notice a failed write
    // until it is flushed.
    for (const char* command : {"-version", "-help", "-showusage"}) {
      const Outcome o = plena::test::run_executable(PLENUMBRA_EXE, {command}, output.setup);
      EXPECT_EQ(o.code, 7) << command;
      EXPECT_EQ(o.err, "error: no se pudo escribir la salida: " + output.reason + "\n") << command;
    }
  }
}

TEST(Program, CommandLineErrorsGiveTwoLinesAndCodeOne) {
  // Follows the error line in every case, and goes to stderr with it, leaving stdout empty.
  const std::string hint = "plenumbra -help muestra la ayuda; plenumbra -showusage, todas las opciones.\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-frobnicate"}, "error: opcion desconocida: -frobnicate\n"},
      // The requested level is unknown when parsing fails: the hint is written anyway.
      {{"-loglevel", "error", "-frames", "0"}, "error: -frames debe ser un entero entre 1 y 10000000\n"},
      // Braces in the argument are printed as they are.
      {{"-{}"}, "error: opcion desconocida: -{}\n"},
  };
  for (const auto& [args, first_line] : cases) {
    const Outcome o = run_plenumbra(args);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, first_line + hint);
  }
}

TEST(Program, HeadlessTestPatternWritesTheCaptureAndTheTrace) {
  plena::test::TempDir dir;
  // The folder "capturas" is not created here, so the run has to make it for its capture. A
  // missing folder for the trace is an error instead, as the table of run failures shows.
  const std::string prefix = (dir / "capturas" / "out").string();
  const std::string trace = (dir / "t.txt").string();
  const Outcome o = run_plenumbra({"test-pattern", "-headless", "-frames", "100", "-output", prefix, "-trace", trace,
                                   "-datadir", dir.path().string()});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "");
  const std::string bmp = plena::test::read_text(prefix + ".bmp");
  // A BMP starts with a 14-byte file header and a 40-byte picture header, so more than 54 bytes
  // means there are pixels too.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // The ordered variant keeps the members as they stand in the file. The plain json type would
  // sort them, and the order could not be checked below.
  const auto record = nlohmann::ordered_json::parse(plena::test::read_text(prefix + ".json"));
  std::vector<std::string> keys;
  for (const auto& item : record.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"machine", "frames", "width", "height", "video_crc32", "audio_crc32",
                                            "audio_samples", "sample_rate", "channels"}));
  EXPECT_EQ(record["machine"], "test-pattern");
  EXPECT_EQ(record["frames"], 100);
  EXPECT_TRUE(std::regex_match(record["video_crc32"].get<std::string>(), std::regex("[0-9a-f]{8}")));
  const std::string lines = plena::test::read_text(trace);
  std::size_t count = 0;
  std::size_t start = 0;
  const std::regex line("FRAME=\\d{6} TICK=\\d{10} VCRC=[0-9a-f]{8}");
  // Takes one line per turn, from start up to the next newline, then moves start past it. Text
  // after the last newline never enters the loop; the comparison of start with the size catches
  // it.
  for (std::size_t end = lines.find('\n'); end != std::string::npos; end = lines.find('\n', start)) {
    EXPECT_TRUE(std::regex_match(lines.substr(start, end - start), line));
    ++count;
    start = end + 1;
  }
  // One line for each of the 100 frames asked for.
  EXPECT_EQ(count, 100u);
  EXPECT_EQ(start, lines.size());
  const std::string last = "100 cuadros de test-pattern: imagen " + record["video_crc32"].get<std::string>();
  // Searched for rather than compared, as the log may hold other lines.
  EXPECT_NE(o.err.find(last), std::string::npos) << o.err;
}

TEST(Program, AStopPointAddsTheStopMember) {
  plena::test::TempDir dir;
  const std::string prefix = (dir / "out").string();
  const Outcome o = run_plenumbra({"test-pattern", "-headless", "-frames", "5", "-stop_after_load", "0", "-output",
                                   prefix, "-datadir", dir.path().string()});
  ASSERT_EQ(o.code, 0) << o.err;
  const auto record = nlohmann::ordered_json::parse(plena::test::read_text(prefix + ".json"));
  // The nine members of an ordinary record plus "stop". Nothing is loaded by the test pattern, so
  // the run ends at its frame limit and the reason is "frames".
  EXPECT_EQ(record.size(), 10u);
  EXPECT_EQ(record["stop"], "frames");
  EXPECT_EQ(record["frames"], 5);
}

// Code 7 stands for an output that could not be written, 3 for a machine that is not known and 2
// for an input file that does not exist.
TEST(Program, RunFailuresGiveTheirExitCodes) {
  plena::test::TempDir dir;
  const std::string data = dir.path().string();
  const std::string prefix = (dir / "out").string();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"test-pattern", "-headless", "-output", prefix, "-trace", (dir / "no" / "t.txt").string()},
       7,
       "error: no se pudo crear el archivo de rastreo: " + (dir / "no" / "t.txt").string() +
           ": la carpeta no existe\n"},
      {{"test-pattern", "-headless", "-frames", "3", "-output", "/proc/no/out"},
       7,
       "error: no se pudo escribir: /proc/no/out.bmp: la carpeta no existe\n"},
      {{"nosuch", "juego.tap"}, 3, "error: maquina desconocida o con definicion invalida: nosuch\n"},
      {{(dir / "falta.tap").string(), "-headless"},
       2,
       "error: no existe el archivo: " + (dir / "falta.tap").string() + "\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Every case gets the temporary data root, so the outcome does not depend on what the user
    // running the tests has in theirs.
    args.insert(args.end(), {"-datadir", data});
    const Outcome o = run_plenumbra(args);
    EXPECT_EQ(o.code, c.code) << o.err;
    // Other log lines may come first, but the error has to be the last thing printed.
    EXPECT_TRUE(o.err.ends_with(c.message)) << o.err;
  }
  // Only the first case uses this prefix: a trace that cannot be created has to end the run before
  // any capture is written.
  EXPECT_FALSE(std::filesystem::exists(prefix + ".bmp"));
}

// A trace the disk would not take is named with the reason, and what was cut short of it
// goes; a device named as the trace is refused before the run and stays where it is.
TEST(Program, ATraceThatCouldNotBeWrittenIsNamedAndLeftNoFile) {
  if (access("/dev/full", W_OK) != 0) PLENA_SKIP_ABSENT() << "no /dev/full";
  plena::test::TempDir dir;
  const std::string trace = (dir / "t.txt").string();
  // A trace line has 42 characters and a newline, so 300 frames need 12,900 bytes. The limit of
  // 4096 is reached after some 95 lines, in the middle of the run.
  const struct {
    std::string path;
    std::uint64_t max_file_bytes;
    std::string message;
  } cases[] = {
      {trace, 4096,
       "error: no se pudo escribir el archivo de rastreo " + trace + ": el archivo llego al tamano maximo permitido"},
      {"/dev/full", 0, "error: no se pudo crear el archivo de rastreo: /dev/full: es un dispositivo, no un archivo"},
  };
  for (const auto& c : cases) {
    plena::test::ExecutableSetup setup;
    setup.max_file_bytes = c.max_file_bytes;
    const Outcome o =
        plena::test::run_executable(PLENUMBRA_EXE,
                                    {"test-pattern", "-headless", "-frames", "300", "-output", (dir / "out").string(),
                                     "-trace", c.path, "-datadir", dir.path().string()},
                                    setup);
    EXPECT_EQ(o.code, 7) << o.err;
    EXPECT_TRUE(o.err.ends_with(c.message + "\n")) << o.err;
  }
  EXPECT_FALSE(std::filesystem::exists(trace));
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// An error the session reports is in the log already: the failed run prints it once.
TEST(Program, ASessionErrorIsPrintedOnce) {
  plena::test::TempDir dir;
  // The script is valid JSON with an option the machine does not have, so the error comes from the
  // session and not from reading the file.
  const auto script = dir.write("guion.json", R"({"schema_version": 1, "options": {"nosuch": 1}, "inputs": []})");
  const Outcome o = run_plenumbra({"test-pattern", "-headless", "-frames", "3", "-input_file", script.string(),
                                   "-output", (dir / "out").string(), "-datadir", dir.path().string()});
  EXPECT_EQ(o.code, 1) << o.err;
  std::size_t lines = 0;
  // Each search starts one character after the last hit, which counts every occurrence in the log.
  for (std::size_t at = o.err.find("opcion invalida: nosuch"); at != std::string::npos;
       at = o.err.find("opcion invalida: nosuch", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << o.err;
}

// A window that cannot start: SDL finds no such video driver (or the build has no window).
TEST(Program, WindowThatCannotStartExitsWith8) {
  plena::test::TempDir dir;
  // The child process inherits this environment. The variable is removed right after the run so
  // that later tests in this process do not start with it.
  setenv("SDL_VIDEO_DRIVER", "nonexistent", 1);
  const Outcome o = run_plenumbra({"test-pattern", "-datadir", dir.path().string()});
  unsetenv("SDL_VIDEO_DRIVER");
  EXPECT_EQ(o.code, 8) << o.err;
  EXPECT_TRUE(o.err.starts_with("error: no se pudo iniciar SDL3: ") ||
              o.err == "error: esta compilacion no tiene ventana: use -headless o los comandos de listado\n")
      << o.err;
}

}  // namespace
