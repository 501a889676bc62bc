// Bad input through the built program, as a user hands it over: what the program says
// and the exit code it ends with. Cases that need a machine's ROM are skipped without the
// shared test data.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "archive/archive_fixtures.hpp"
#include "media/dsk.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "util/crc32.hpp"

namespace {

using Outcome = plena::test::ExecutableOutcome;

// A data root of its own, with the named ROMs of the test data in its bios folder.
class BadInputProgram : public ::testing::Test {
 protected:
  bool add_roms(const std::vector<const char*>& names) {
    return plena::test::copy_testdata_roms(dir / "root" / "bios", names);
  }

  Outcome run(std::vector<std::string> args) {
    args.insert(args.end(), {"-headless", "-frames", "2", "-output", (dir / "captura").string(), "-datadir",
                             (dir / "root").string()});
    return plena::test::run_executable(PLENUMBRA_EXE, args);
  }

  plena::test::TempDir dir;
};

TEST_F(BadInputProgram, AFolderOrALinkLoopAsMediumSaysWhatItIs) {
  std::filesystem::create_directories(dir / "juego.tap");
  std::filesystem::create_symlink(dir / "bucle.tap", dir / "bucle.tap");
  const struct {
    std::filesystem::path path;
    std::string text;
  } cases[] = {
      {dir / "juego.tap", "es una carpeta, no un archivo: "},
      {dir / "bucle.tap", "el enlace da vueltas sin llegar a un archivo: "},
  };
  for (const auto& c : cases) {
    const Outcome o = run({"zx81", c.path.string()});
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_NE(o.err.find("error: " + c.text + c.path.string() + "\n"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("no existe"), std::string::npos) << o.err;
  }
}

// A list line with a NUL byte in it is a bad entry, told with the list and the line: the
// name is never cut at the byte and opened as another file.
TEST_F(BadInputProgram, AListLineWithANulByteIsABadEntry) {
  if (!add_roms({"spectrum.rom"})) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  dir.write("ok.tap", std::vector<unsigned char>{19, 0, 0, 0});
  const auto list = dir.write("lista.m3u", std::string_view("# cinta\nok.tap\0evil\n", 20));
  const Outcome o = run({"zx-spectrum-48k", list.string()});
  EXPECT_EQ(o.code, 2) << o.err;
  EXPECT_NE(o.err.find("error: " + list.string() + ": la linea 2 tiene un byte nulo\n"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "root" / "saves"));
}

// A member name without the UTF-8 flag is in the archive's code page, 437: an old archive
// with accented names opens, and the machine gets the name as text (the test pattern
// refuses a .nada file by its name). Only a name that claims UTF-8 and is not is the
// container's fault.
TEST_F(BadInputProgram, ZipMemberNamesInCodePage437OpenAndFalseUtf8IsBadContent) {
  const struct {
    std::string name;
    std::uint16_t flags;
    int code;
    std::string message;
  } cases[] = {
      {"A\xA5O.BIN", 0, 0, "2 cuadros de test-pattern"},
      {"A\xA5O.NADA", 0, 3, "contenido no reconocido: 'A\xC3\x91O.NADA'"},
      {"A\xA5O.BIN", 0x800, 2, "el nombre de \"A\\xa5O.BIN\" no es texto UTF-8"},
  };
  for (const auto& c : cases) {
    const auto zip = plena::test::make_zip({{c.name, {1, 2, 3, 4}, 0, c.flags}});
    const Outcome o = run({"test-pattern", dir.write("viejo.zip", zip.bytes).string()});
    EXPECT_EQ(o.code, c.code) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
}

// A ROM that a stale index of the bios folder places under a wrong CRC-32 still starts its
// machine: the files are read again before the ROM is called missing.
TEST_F(BadInputProgram, AStaleBiosIndexDoesNotStopAMachine) {
  if (!add_roms({"zx81b.rom"})) PLENA_SKIP_ABSENT() << "test data absent: zx81b.rom";
  ASSERT_EQ(run({"zx81"}).code, 0);
  const auto cache = dir / "root" / "config" / "bios-index.json";
  std::string text = plena::test::read_text(cache);
  const std::string whole = "[1378629560,8192,0,0]";  // the CRC-32 522c37b8 of the whole ROM
  ASSERT_NE(text.find(whole), std::string::npos) << text;
  text.replace(text.find(whole), whole.size(), "[1378629561,8192,0,0]");
  dir.write("root/config/bios-index.json", text);
  const Outcome o = run({"zx81"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(plena::test::read_text(cache).find(whole), std::string::npos);
}

// JSON nested far deeper than the file's size alone would stop (a copy of the parsed value
// recursed once per level until the stack ran out): an input script is refused, a
// configuration layer or the BIOS index is passed over with a word, and every file stays.
TEST_F(BadInputProgram, DeeplyNestedJsonIsRefusedNamingItsFile) {
  constexpr int depth = 100000;
  const auto nested = [](const std::string& head, const std::string& tail) {
    std::string text = head;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text.append(depth, '}');
    return text + tail;
  };
  const std::string layer = nested("{\"schema_version\":1,\"options\":", "}");
  const std::string content(16, '\x5a');
  const auto content_path = dir.write("juego.bin", content);
  const auto crc = plena::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
  const struct {
    std::string file;
    std::string text;
    int code;
    std::string message;
  } cases[] = {
      {"guion.json", nested("{\"schema_version\":1,\"options\":", ",\"inputs\":[]}"), 2, "-input_file "},
      {"root/config/global.json", layer, 0, "aviso: config global ignorada ("},
      {"root/config/test-pattern/system.json", layer, 0, "aviso: config sistema ignorada ("},
      {fmt::format("root/config/games/{:08x}.json", crc), layer, 0, "aviso: config juego ignorada ("},
  };
  for (const auto& c : cases) {
    const auto path = dir.write(c.file, c.text);
    std::vector<std::string> args{"test-pattern", content_path.string()};
    if (c.file == "guion.json") args.insert(args.end(), {"-input_file", path.string()});
    const Outcome o = run(args);
    EXPECT_EQ(o.code, c.code) << c.file << "\n" << o.err;
    EXPECT_NE(o.err.find(c.message + path.string()), std::string::npos) << c.file << "\n" << o.err;
    EXPECT_NE(o.err.find("JSON anidado a mas de 256 niveles"), std::string::npos) << c.file << "\n" << o.err;
    EXPECT_EQ(plena::test::read_text(path), c.text) << c.file;
    std::filesystem::remove(path);
  }
}

// A script that is no JSON object is told where it goes wrong, by line and column, and what
// was expected there; so is anything after the document, a NUL byte as much as a word.
TEST_F(BadInputProgram, AScriptThatIsNoJsonObjectIsToldWhereAndWhat) {
  // 600 inputs, one to a line from line 4; the one on line 503 lacks its comma.
  std::string long_script = "{\n\"schema_version\": 1,\n\"inputs\": [\n";
  for (int line = 4; line < 604; ++line) {
    long_script += "  {\"frame\": 0, \"port\": 0, \"buttons\": " + std::to_string(line % 16) + "}";
    long_script += line == 503 || line == 603 ? "\n" : ",\n";
  }
  long_script += "]\n}\n";
  const std::string valid = "{\"schema_version\": 1,\n \"inputs\": [{\"frame\": 0, \"port\": 0}]}\n";
  const struct {
    std::string name;
    std::string text;
    std::string message;
  } cases[] = {
      {"sin_coma.json", long_script, "linea 504, columna 3: se esperaba ',' o ']', pero hay '{'"},
      {"cortado.json", valid.substr(0, 40),
       "linea 2, columna 19: se esperaba '\"' al final de la cadena, pero el texto termina"},
      {"despues.json", valid + "xyz\n", "linea 3, columna 1: se esperaba el final del texto, pero hay 'xyz'"},
      {"nulo.json", valid + std::string(1, '\0'),
       "linea 3, columna 1: se esperaba el final del texto, pero hay un byte nulo"},
      {"comentario.json", "{\"schema_version\": 1, // version\n \"inputs\": []}",
       "linea 1, columna 23: se esperaba un nombre entre comillas, pero hay un comentario ('//'), que JSON no admite"},
      {"nan.json", "{\"schema_version\": 1, \"inputs\": [{\"frame\": 0, \"port\": 0, \"axes\": [NaN]}]}",
       "linea 1, columna 67: se esperaba un valor, pero hay 'NaN'"},
      {"utf8.json", "{\"schema_version\": 1, \"inputs\": [], \"nota\": \"a\xff\"}",
       "linea 1, columna 47: la cadena no es texto UTF-8 valido (byte 0xFF)"},
      {"uno.json", "1\n", "linea 1, columna 1: se esperaba un objeto JSON ('{'), pero hay '1'"},
  };
  for (const auto& c : cases) {
    const auto path = dir.write(c.name, c.text);
    const Outcome o = run({"test-pattern", "-input_file", path.string()});
    EXPECT_EQ(o.code, 2) << c.name << "\n" << o.err;
    EXPECT_NE(o.err.find("error: -input_file " + path.string() + ": " + c.message + "\n"), std::string::npos)
        << c.name << "\n"
        << o.err;
  }
}

TEST_F(BadInputProgram, ADeeplyNestedBiosIndexIsRebuilt) {
  if (!add_roms({"zx81b.rom"})) PLENA_SKIP_ABSENT() << "test data absent: zx81b.rom";
  std::string text = "{\"schema_version\":1,\"files\":";
  text.append(100000, '[');
  text.append(100000, ']');
  dir.write("root/config/bios-index.json", text + "}");
  const Outcome o = run({"zx81"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.err.find("JSON anidado a mas de 256 niveles"), std::string::npos) << o.err;
  EXPECT_NE(plena::test::read_text(dir / "root" / "config" / "bios-index.json").find("[1378629560,8192,0,0]"),
            std::string::npos);
}

TEST_F(BadInputProgram, OptionalRomsMissingAreNotReportedOnEveryRun) {
  if (!add_roms({"spectrum.rom"})) PLENA_SKIP_ABSENT() << "test data absent: spectrum.rom";
  const Outcome o = run({"zx-spectrum-48k"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err.find("opcional"), std::string::npos) << o.err;
}

// A .dsk that ends before the tracks its own header announces is refused with the track.
TEST_F(BadInputProgram, ADiskCutShortIsRefusedNamingTheTrack) {
  if (!add_roms({"cpc6128.rom", "cpcados.rom"})) PLENA_SKIP_ABSENT() << "test data absent: the CPC 6128 ROMs";
  auto disk = plena::media::new_formatted_disk({1, 40, 9, 0xC1, 2, 0x52, 0xE5, {}});
  ASSERT_TRUE(disk) << disk.error().message;
  const std::size_t block = std::size_t{(*disk)[0x34]} * 256;
  const struct {
    const char* name;
    std::size_t size;
    std::string message;
  } cases[] = {
      {"mitad.dsk", 1000, "mitad.dsk: pista 0: el archivo esta cortado, faltan 4120 bytes de sus sectores"},
      {"dos.dsk", 256 + 2 * block, "dos.dsk: el archivo esta cortado: faltan las pistas 2 a 39"},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> cut(disk->begin(), disk->begin() + static_cast<std::ptrdiff_t>(c.size));
    const Outcome o = run({"cpc-6128", dir.write(c.name, cut).string()});
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
}

// A data root that is a file was taken for an empty folder (every ROM missing), and an
// empty one for the current folder.
TEST_F(BadInputProgram, ADataRootThatIsNoFolderIsRefused) {
  const auto file = dir.write("raiz", std::string_view("no es una carpeta"));
  const Outcome given = plena::test::run_executable(PLENUMBRA_EXE, {"zx81", "-headless", "-datadir", file.string()});
  EXPECT_EQ(given.code, 2) << given.err;
  EXPECT_EQ(given.err, "error: la raiz de datos no es una carpeta: " + file.string() + "\n");

  ASSERT_EQ(setenv("PLENUMBRA_HOME", file.string().c_str(), 1), 0);
  const Outcome home = plena::test::run_executable(PLENUMBRA_EXE, {"zx81", "-headless"});
  unsetenv("PLENUMBRA_HOME");
  EXPECT_EQ(home.code, 2) << home.err;
  EXPECT_EQ(home.err, given.err);

  const Outcome empty = plena::test::run_executable(PLENUMBRA_EXE, {"zx81", "-headless", "-datadir", ""});
  EXPECT_EQ(empty.code, 1) << empty.err;
  EXPECT_EQ(empty.err.substr(0, empty.err.find('\n')), "error: falta el valor de -datadir <carpeta>");
}

// Every write that fails says which file and why, in one shape: the capture, and the
// index of the bios folder.
TEST_F(BadInputProgram, AFailedWriteNamesTheFileAndTheReason) {
  std::filesystem::create_directories(dir / "captura.bmp");
  const Outcome capture = run({"test-pattern"});
  EXPECT_EQ(capture.code, 7) << capture.err;
  EXPECT_NE(capture.err.find("error: no se pudo escribir: " + (dir / "captura.bmp").string() +
                             ": en su lugar hay una carpeta\n"),
            std::string::npos)
      << capture.err;
  std::filesystem::remove(dir / "captura.bmp");

  if (!add_roms({"zx81b.rom"})) PLENA_SKIP_ABSENT() << "test data absent: zx81b.rom";
  dir.write("root/config", std::string_view("no es una carpeta"));
  const Outcome index = run({"zx81"});
  EXPECT_EQ(index.code, 0) << index.err;
  EXPECT_NE(index.err.find("bios: no se pudo guardar el indice: no se pudo escribir: " +
                           (dir / "root" / "config" / "bios-index.json").string() +
                           ": una parte de la ruta no es una carpeta\n"),
            std::string::npos)
      << index.err;
}

}  // namespace
