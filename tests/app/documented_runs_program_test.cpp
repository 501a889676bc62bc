// What docs/cli.md tells a user, tried through the built program as a user scripting it
// would: nothing asked for is dropped without a word, and the messages are the documented
// ones. Cases that need a machine's ROM are skipped without the shared test data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "archive/archive_fixtures.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

using Outcome = plena::test::ExecutableOutcome;

// A Spectrum tape holding a one-byte CODE block: enough for every machine to tell whose
// tape it is.
std::vector<unsigned char> spectrum_tape() {
  std::vector<unsigned char> header = {0x00, 3, 'd', 'o', 's', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 1, 0, 0, 0x80, 0, 0};
  unsigned char sum = 0;
  for (unsigned char b : header) sum ^= b;
  header.push_back(sum);
  std::vector<unsigned char> tape = {static_cast<unsigned char>(header.size()), 0};
  tape.insert(tape.end(), header.begin(), header.end());
  tape.insert(tape.end(), {3, 0, 0xFF, 0x2A, 0xFF ^ 0x2A});
  return tape;
}

std::string example_after(const std::string& doc, const std::string& heading) {
  const auto section = doc.find(heading);
  if (section == std::string::npos) return {};
  const auto start = doc.find("```json\n", section);
  if (start == std::string::npos) return {};
  const auto end = doc.find("```", start + 8);
  return doc.substr(start + 8, end - start - 8);
}

class DocumentedRuns : public ::testing::Test {
 protected:
  bool add_roms(const std::vector<const char*>& names) {
    return plena::test::copy_testdata_roms(dir / "root" / "bios", names);
  }

  Outcome run(std::vector<std::string> args, const std::string& frames = "2") {
    args.insert(args.end(), {"-headless", "-frames", frames, "-output", (dir / "captura").string(), "-datadir",
                             (dir / "root").string()});
    return plena::test::run_executable(PLENUMBRA_EXE, args);
  }

  std::string capture_crc() {
    return nlohmann::json::parse(plena::test::read_text(dir / "captura.json"))["video_crc32"].get<std::string>();
  }

  plena::test::TempDir dir;
};

// An input a port cannot take is refused before the machine starts, naming the input.
TEST_F(DocumentedRuns, AnInputThePortCannotTakeIsAnError) {
  if (!add_roms({"spectrum.rom"})) PLENA_SKIP_ABSENT() << "test data absent: spectrum.rom";
  const struct {
    std::string machine;
    std::string input;
    std::string message;
  } cases[] = {
      {"zx-spectrum-48k", R"({"frame": 0, "port": 0, "buttons": 16})",
       "inputs[1]: el puerto 0 es el teclado: toma keys, no buttons ni axes (los joysticks van desde el puerto 1)"},
      {"zx-spectrum-48k", R"({"frame": 0, "port": 0, "axes": [5]})", "inputs[1]: el puerto 0 es el teclado"},
      {"zx-spectrum-48k", R"({"frame": 0, "port": 1, "keys": ["0"]})",
       "inputs[1]: el puerto 1 es un joystick: toma buttons y axes, no keys (las teclas van en el puerto 0)"},
      {"zx-spectrum-48k", R"({"frame": 0, "port": 3, "buttons": 1})",
       "inputs[1]: la maquina no tiene el puerto 3 (el 0 es el teclado y del 1 al 2, los joysticks)"},
      {"test-pattern", R"({"frame": 0, "port": 1, "buttons": 1})",
       "inputs[1]: la maquina no tiene el puerto 1 (solo tiene el 0, el joystick)"},
  };
  for (const auto& c : cases) {
    const auto script =
        dir.write("guion.json", R"({"schema_version": 1, "inputs": [{"frame": 0, "port": 0}, )" + c.input + "]}");
    const Outcome o = run({c.machine, "-input_file", script.string()});
    EXPECT_EQ(o.code, 2) << c.input << "\n" << o.err;
    EXPECT_NE(o.err.find("error: -input_file " + script.string() + ": " + c.message), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "captura.json"));
  }
}

// The reference's joystick example, run on the machine it names against a program that
// prints what the Kempston port reads: it ends holding up, as a script holding up all
// along does, and unlike no script.
TEST_F(DocumentedRuns, TheReferenceJoystickExampleReachesTheKempston) {
  if (!add_roms({"spectrum.rom"})) PLENA_SKIP_ABSENT() << "test data absent: spectrum.rom";
  if (!std::filesystem::exists("/usr/bin/zmakebas")) PLENA_SKIP_ABSENT() << "zmakebas absent";
  std::ifstream in(PLENUMBRA_CLI_REFERENCE, std::ios::binary);
  std::ostringstream doc;
  doc << in.rdbuf();
  const std::string example = example_after(doc.str(), "### `-input_file`");
  ASSERT_FALSE(example.empty());
  const auto source = dir.write("kempston.bas", "10 PRINT AT 0,0;IN 31;\"   \"\n20 GO TO 10\n");
  const auto tap = dir / "kempston.tap";
  ASSERT_EQ(plena::test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tap.string(), source.string()}).code,
            0);
  std::vector<std::string> crcs;
  for (const std::string& script :
       {example, std::string(R"({"schema_version": 1, "inputs": []})"), std::string(R"({"schema_version": 1, "inputs": [
                                      {"frame": 0, "port": 1, "buttons": 1}]})")}) {
    const auto file = dir.write("guion.json", script);
    const Outcome o = run({"zx-spectrum-48k", tap.string(), "-input_file", file.string()}, "400");
    ASSERT_EQ(o.code, 0) << script << "\n" << o.err;
    crcs.push_back(capture_crc());
  }
  EXPECT_EQ(crcs[0], crcs[2]);
  EXPECT_NE(crcs[0], crcs[1]);
}

TEST_F(DocumentedRuns, AFinalCaptureWithoutAWindowIsRefused) {
  const Outcome o = run({"test-pattern", "-capturefinal", (dir / "final").string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("error: -capturefinal solo vale con ventana (sin ventana, la captura es la de -output)\n"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "final.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "captura.json"));
}

TEST_F(DocumentedRuns, ExtraArgumentsToACommandAreRefused) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-listsystems", "zx*"}, "sobra el argumento zx*: -listsystems no lleva argumentos"},
      {{"-validate", "zx81"}, "sobra el argumento zx81: -validate no lleva argumentos"},
      {{"-listmedia", "jupiter-ace", "extra"}, "sobra el argumento extra: -listmedia lleva solo [patron]"},
      {{"zx81", "-listroms"}, "sobra el argumento zx81: -listroms lleva solo [patron]"},
      {{"-systeminfo", "zx81", "otra"}, "sobra el argumento otra: -systeminfo lleva solo <maquina>"},
  };
  for (const auto& c : cases) {
    const Outcome o = plena::test::run_executable(PLENUMBRA_EXE, c.args);
    EXPECT_EQ(o.code, 1) << c.message;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.find("error: " + c.message + "\n"), 0u) << o.err;
  }
}

// A file the test pattern's definition does not declare is refused as the other machines
// refuse theirs, and the machine it is for is named.
TEST_F(DocumentedRuns, TheTestPatternRefusesAFileItDoesNotTake) {
  const auto tape = dir.write("prueba.tap", spectrum_tape());
  const Outcome o = run({"test-pattern", tape.string()}, "5");
  EXPECT_EQ(o.code, 3) << o.err;
  EXPECT_NE(o.err.find("contenido no reconocido: 'prueba.tap' (content_unrecognized)\n"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("error: para abrirlo, elija la maquina "), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "captura.json"));
  // What it declares still seeds the pattern.
  EXPECT_EQ(run({"test-pattern", dir.write("semilla.bin", std::string("1234")).string()}, "5").code, 0);
}

// Another machine's file names that machine on a second line, whichever family refuses it;
// a container holding only another machine's file holds nothing for this one.
TEST_F(DocumentedRuns, AnotherMachinesFileIsNamedAndItsArchiveHoldsNothing) {
  const auto tape = dir.write("dos.tap", spectrum_tape());
  const auto zip = dir.write("solotap.zip", plena::test::make_zip({{"dos.tap", spectrum_tape()}}).bytes);
  const auto program = dir.write("juego.p", std::string(200, '\x76'));
  const struct {
    std::vector<const char*> roms;
    std::vector<std::string> args;
    std::string first_line;
    std::string machine;  // empty: any
  } cases[] = {
      {{"cpc6128.rom", "cpcados.rom"}, {"cpc-6128", tape.string()}, "contenido no reconocido", ""},
      {{"zx81b.rom"}, {"zx81", tape.string()}, "dos.tap", ""},
      {{"spectrum.rom"}, {"zx-spectrum-48k", program.string()}, "juego.p", "zx81"},
      {{"cpc6128.rom", "cpcados.rom"},
       {"cpc-6128", zip.string()},
       "error: " + zip.string() + ": ningun archivo de adentro es de esta maquina\n",
       ""},
  };
  std::vector<std::pair<std::vector<std::string>, std::string>> archives;
  if (std::filesystem::exists("/usr/bin/7z")) {
    const auto seven = dir / "dos.7z";
    ASSERT_EQ(plena::test::run_executable("/usr/bin/7z", {"a", "-bd", "-y", seven.string(), tape.string()}).code, 0);
    archives.push_back({{"cpc-6128", seven.string()}, seven.string()});
  } else if (plena::test::require_all()) {
    FAIL() << "7z absent";
  }
  for (const auto& c : cases) {
    if (!add_roms(c.roms)) PLENA_SKIP_ABSENT() << "test data absent: " << c.roms.front();
    const Outcome o = run(c.args);
    EXPECT_EQ(o.code, 3) << c.args[0] << "\n" << o.err;
    EXPECT_NE(o.err.find(c.first_line), std::string::npos) << o.err;
    const std::string second = "error: para abrirlo, elija la maquina " + c.machine;
    EXPECT_NE(o.err.find(second), std::string::npos) << o.err;
  }
  for (const auto& [args, container] : archives) {
    const Outcome o = run(args);
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_NE(o.err.find("error: " + container + ": ningun archivo de adentro es de esta maquina\n"), std::string::npos)
        << o.err;
  }
}

// Claims the reference makes about what the program says: each message is in the
// reference, and the program gives it with the exit code the reference names.
TEST_F(DocumentedRuns, TheReferenceQuotesWhatTheProgramSays) {
  if (!add_roms({"spectrum.rom", "cpc6128.rom", "cpcados.rom"})) PLENA_SKIP_ABSENT() << "test data absent: ROMs";
  std::ifstream in(PLENUMBRA_CLI_REFERENCE, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  // The reference wraps its lines: compare with single blanks.
  std::string doc;
  for (char c : read.str()) {
    if (c == '\n') c = ' ';
    if (c == ' ' && !doc.empty() && doc.back() == ' ') continue;
    doc += c;
  }
  const auto labels = dir.write(
      "etiquetas.json", R"({"schema_version": 1, "inputs": [{"frame": 0, "port": 0, "keys": ["CAPS SHIFT"]}]})");
  dir.write("root/config/cpc-6128/system.json", R"({"schema_version": 1, "options": {"crtc_type": "9"}})");
  const struct {
    std::vector<std::string> args;
    bool headless;
    int code;
    std::string quote;
  } cases[] = {
      {{"-listroms", "zx-spectrum-16k"}, false, 3, "No hay maquinas que coincidan con 'zx-spectrum-16k'."},
      {{"zx-spectrum-48k", "-input_file", labels.string()}, true, 2, "tecla desconocida: CAPS SHIFT"},
      {{"gx4000", "-ab", "x"},
       true,
       4,
       "type_text: ningun caracter del texto se puede tipear en el CPC (invalid_argument)"},
      {{"cpc-6128"}, true, 0, "aviso: config sistema: "},
  };
  for (const auto& c : cases) {
    EXPECT_NE(doc.find(c.quote), std::string::npos) << "the reference lacks: " << c.quote;
    const Outcome o = c.headless ? run(c.args)
                                 : plena::test::run_executable(
                                       PLENUMBRA_EXE, {c.args[0], c.args[1], "-datadir", (dir / "root").string()});
    EXPECT_EQ(o.code, c.code) << c.quote << "\n" << o.err;
    EXPECT_NE((o.out + o.err).find(c.quote), std::string::npos) << o.out << o.err;
  }
}

}  // namespace
