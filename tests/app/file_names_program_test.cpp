// File names as the system has them, through the built program: a ROM folder that is a
// file, or that cannot be read, ends the run in its own words; names in bios/ and on the command line that are not
// UTF-8 (a Latin-1 disk's) are opened as their bytes and printed escaped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "util/crc32.hpp"
#include "util/text_decode.hpp"

namespace {

namespace fs = std::filesystem;
using Outcome = plena::test::ExecutableOutcome;

class FileNames : public ::testing::Test {
 protected:
  bool add_roms(const fs::path& bios, const std::vector<const char*>& names) {
    return plena::test::copy_testdata_roms(bios, names);
  }
  Outcome run(std::vector<std::string> args, const fs::path& root, int frames = 2) {
    return plena::test::run_executable(PLENUMBRA_EXE,
                                       plena::test::headless_run_arguments(std::move(args), frames, root, "captura"));
  }
  void write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  plena::test::TempDir dir;
};

// The ROM folder's name taken by a file, as by a link to nothing, would have every ROM
// reported missing: the run says what is there instead.
TEST_F(FileNames, ARomFolderThatIsAFileEndsTheRun) {
  write(dir / "Y" / "bios", "x\n");
  const Outcome o = plena::test::run_executable(PLENUMBRA_EXE, {"zx81", "-headless", "-datadir", (dir / "Y").string()});
  EXPECT_EQ(o.code, 2) << o.err;
  EXPECT_EQ(o.err, "error: la carpeta de las ROMs no es una carpeta: " + (dir / "Y" / "bios").string() + "\n");
}

// A ROM folder that may not be read would have every ROM reported missing too: the run says
// it cannot read it, with the system's reason, whether it may be neither listed nor
// entered, listed but not entered, or entered but not listed; a command that checks the
// ROMs says the same. Root reads any folder through its right to pass over permissions: as
// root the program is started without that right.
TEST_F(FileNames, ARomFolderThatCannotBeReadEndsTheRun) {
  const fs::path root = dir / "Y";
  write(root / "bios" / "spectrum.rom", "x");
  const struct {
    fs::perms mode;
    const char* what;
  } modes[] = {
      {fs::perms::none, "neither listed nor entered"},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
       "listed, not entered"},
      {fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
       "entered, not listed"},
  };
  const std::vector<std::vector<std::string>> commands{{"zx-spectrum-48k", "-headless"},
                                                       {"-verifyroms", "zx-spectrum-48k"}};
  for (const auto& m : modes) {
    for (std::vector<std::string> args : commands) {
      SCOPED_TRACE(std::string(m.what) + ": " + args[0]);
      args.insert(args.end(), {"-datadir", root.string()});
      std::string program = PLENUMBRA_EXE;
      if (::geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) PLENA_SKIP_ABSENT() << "setpriv absent: root reads any folder";
        args.insert(args.begin(), {"--bounding-set=-dac_override,-dac_read_search", program});
        program = "/usr/bin/setpriv";
      }
      fs::permissions(root / "bios", m.mode);
      const Outcome o = plena::test::run_executable(program, args);
      fs::permissions(root / "bios", fs::perms::owner_all);
      if (o.err.starts_with("setpriv:")) PLENA_SKIP_ABSENT() << o.err;
      EXPECT_EQ(o.code, 2) << o.err;
      EXPECT_EQ(o.err,
                "error: no se puede leer la carpeta de las ROMs: " + (root / "bios").string() + ": permiso denegado\n");
    }
  }
}

// A folder inside bios/ that may not be read is passed over and told, as a file there that
// may not be read is: otherwise the user would see only the ROM it holds reported missing.
// Neither listed nor entered, listed but not entered, entered but not listed, and entered
// only by its owner (the program runs as no owner of it: without the right to pass over
// permissions, where the test runs as root).
TEST_F(FileNames, AFolderInTheRomFolderThatCannotBeReadIsTold) {
  const fs::path root = dir / "Y";
  const fs::path inner = root / "bios" / "sub";
  if (!add_roms(inner, {"zx81b.rom"})) PLENA_SKIP_ABSENT() << "test data absent: zx81b.rom";
  const fs::perms modes[] = {
      fs::perms::none, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
      fs::perms::owner_exec};
  for (const fs::perms mode : modes) {
    for (std::vector<std::string> args : {std::vector<std::string>{"zx81", "-headless", "-frames", "2"},
                                          std::vector<std::string>{"-verifyroms", "zx81"}}) {
      SCOPED_TRACE(fmt::format("{:o}: {}", static_cast<unsigned>(mode), args[0]));
      args.insert(args.end(), {"-datadir", root.string()});
      std::string program = PLENUMBRA_EXE;
      if (::geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) PLENA_SKIP_ABSENT() << "setpriv absent: root reads any folder";
        args.insert(args.begin(), {"--bounding-set=-dac_override,-dac_read_search", program});
        program = "/usr/bin/setpriv";
      }
      fs::remove(root / "config" / "bios-index.json");
      fs::permissions(inner, mode);
      const Outcome o = plena::test::run_executable(program, args);
      fs::permissions(inner, fs::perms::owner_all);
      if (o.err.starts_with("setpriv:")) PLENA_SKIP_ABSENT() << o.err;
      EXPECT_NE(o.err.find("aviso: bios: se ignora no se pudo leer: " + inner.string() + ": permiso denegado\n"),
                std::string::npos)
          << o.err;
      EXPECT_NE(o.code, 0) << o.err;  // the ROM in it is missing
    }
  }
}

// A broken container named in Latin-1 is warned about under its escaped name, at the
// default level and under -verifyroms; a ROM in a Latin-1 subfolder is found there and its
// debug line names the folder escaped. Every line stays UTF-8.
TEST_F(FileNames, NamesInTheRomFolderThatAreNotUtf8AreShownEscaped) {
  const fs::path root = dir / "raiz";
  if (!add_roms(root / "bios" / "m\xfasica", {"zx81b.rom"})) PLENA_SKIP_ABSENT() << "test data absent: zx81b.rom";
  write(root / "bios" / "\xe9.zip", "no es un zip");
  const std::string shown = (root / "bios").string() + "/\\xe9.zip";
  const Outcome o = run({"zx81", "-verbose"}, root);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(plena::is_valid_utf8(o.err)) << o.err;
  EXPECT_NE(o.err.find("aviso: bios: se ignora " + shown + ": "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("desde m\\xfasica/zx81b.rom"), std::string::npos) << o.err;

  fs::remove(root / "config" / "bios-index.json");
  const Outcome verify = plena::test::run_executable(PLENUMBRA_EXE, {"-verifyroms", "zx81", "-datadir", root.string()});
  EXPECT_TRUE(plena::is_valid_utf8(verify.err)) << verify.err;
  EXPECT_NE(verify.err.find("aviso: bios: se ignora " + shown + ": "), std::string::npos) << verify.err;
}

// On Linux a file name is bytes: a tape, a data root, a capture, a trace, an input script and
// a BASIC program named in Latin-1 are opened as given, and every line naming them is UTF-8.
TEST_F(FileNames, PathsOnTheCommandLineThatAreNotUtf8AreOpenedAsGiven) {
  PLENA_REQUIRE_TESTDATA(tape, "programs/stime.tap");
  const fs::path root = dir / "datos\xe9";
  if (!add_roms(root / "bios", {"spectrum.rom"})) PLENA_SKIP_ABSENT() << "test data absent: the 48K ROM";
  const fs::path latin_tape = dir /
                              "casta\xf1"
                              "a.tap";
  fs::copy_file(tape, latin_tape);
  write(dir / "e\xe9.txt", R"({"schema_version": 1, "inputs": [{"frame": 0, "port": 0, "keys": ["a"]}]})");
  write(dir / "p\xe9.bas", "10 PRINT 1\n");
  const fs::path output = dir / "sal\xe9";
  const fs::path trace = dir / "r\xe9.txt";
  const Outcome o =
      plena::test::run_executable(PLENUMBRA_EXE, {"zx-spectrum-48k", latin_tape.string(), "-headless", "-frames", "2",
                                                  "-datadir", root.string(), "-output", output.string(), "-trace",
                                                  trace.string(), "-input_file", (dir / "e\xe9.txt").string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(plena::is_valid_utf8(o.err)) << o.err;
  EXPECT_NE(o.err.find((dir / "sal\\xe9.json").string()), std::string::npos) << o.err;
  EXPECT_TRUE(fs::exists(dir / "sal\xe9.json"));
  EXPECT_TRUE(fs::exists(dir / "sal\xe9.bmp"));
  EXPECT_TRUE(fs::exists(trace));

  const Outcome basic = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx-spectrum-48k", "-headless", "-frames", "2", "-datadir", root.string(), "-output",
                      output.string(), "-basic_file", (dir / "p\xe9.bas").string()});
  EXPECT_TRUE(plena::is_valid_utf8(basic.err)) << basic.err;
  EXPECT_EQ(basic.err.find("-basic_file"), std::string::npos) << basic.err;

  // One that is not there is named escaped.
  const Outcome missing = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx-spectrum-48k", (dir / "otra\xf1.tap").string(), "-headless", "-datadir", root.string()});
  EXPECT_EQ(missing.code, 2) << missing.err;
  EXPECT_TRUE(plena::is_valid_utf8(missing.err)) << missing.err;
  EXPECT_NE(missing.err.find("otra\\xf1.tap"), std::string::npos) << missing.err;
}

// What a machine saves to a tape goes to a working copy named after the file's own name,
// not after its printed one: files whose printed names end alike ("a\\xf1b.tap" and
// "xf1b.tap", "back\\slash.tap" and "slash.tap"), with the same bytes, each keep what was
// saved to them, and only a file run again starts from its own copy.
TEST_F(FileNames, EachFileSavedToHasAWorkingCopyOfItsOwnName) {
  const fs::path root = dir / "raiz";
  if (!add_roms(root / "bios", {"spectrum.rom"})) PLENA_SKIP_ABSENT() << "test data absent: the 48K ROM";
  // A header and 16 bytes of code, as SAVE "juego" CODE writes them.
  const std::string tape = std::string("\x13\x00\x00\x03juego     \x10\x00\x00\x80\x00\x80\x41", 21) +
                           std::string("\x12\x00\xff", 3) + std::string(16, '\xc9') + '\xff';
  const std::string crc = fmt::format(
      "{:08x}", plena::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(tape.data()), tape.size())));
  write(dir / "p.bas", "10 PRINT 1\n");
  const auto save_to = [&](const std::string& name) {
    const Outcome o = run({"zx-spectrum-48k", (dir / name).string(), "-basic_file", (dir / "p.bas").string(),
                           "-basic_method", "inject", "-ab", "s\"x\"\\n \\n", "-loglevel", "info"},
                          root, 3000);
    EXPECT_EQ(o.code, 0) << o.err;
    return o.err;
  };
  const struct {
    std::string file;
    std::string copy;
  } cases[] = {
      {"a\xf1"
       "b.tap",
       "a%F1b {" + crc + "}.tap"},
      {"xf1b.tap", "xf1b [" + crc + "].tap"},
      {"back\\slash.tap", "back\\slash [" + crc + "].tap"},
      {"slash.tap", "slash [" + crc + "].tap"},
      {"a\xc3\xb1o.tap", "a\xc3\xb1o [" + crc + "].tap"},
  };
  const fs::path saves = root / "saves" / "zx-spectrum-48k";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write(dir / c.file, tape);
    const std::string err = save_to(c.file);
    EXPECT_EQ(err.find("se abre su copia de trabajo"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(saves / c.copy)) << err;
  }
  std::size_t copies = 0;
  for (const auto& entry : fs::directory_iterator(saves)) copies += entry.path().extension() == ".tap";
  EXPECT_EQ(copies, std::size(cases));
  const std::string again = save_to(cases[0].file);
  EXPECT_NE(again.find("a\\xf1b.tap: se abre su copia de trabajo"), std::string::npos) << again;
}

// A text that names no file is still refused when it is not UTF-8, as any unknown one, its
// bytes escaped.
TEST_F(FileNames, AMachineNameThatIsNotUtf8IsRefusedEscaped) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"zx\xff", "juego.tap"}, std::vector<std::string>{"-machine", "zx\xff", "-headless"}}) {
    const Outcome o = plena::test::run_executable(PLENUMBRA_EXE, args);
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_EQ(o.err, "error: maquina desconocida o con definicion invalida: zx\\xff\n");
  }
}

}  // namespace
