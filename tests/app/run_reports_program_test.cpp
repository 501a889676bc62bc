// What a run reports is what happened, seen through the built program: a load reported
// only after one, captures whole or absent, warnings told once, nothing left behind by a
// killed run, hints that fit the file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "archive/archive_fixtures.hpp"
#include "media/dsk.hpp"
#include "media/msx_disk.hpp"
#include "media/trdos.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "util/text_decode.hpp"

namespace {

namespace fs = std::filesystem;
using Outcome = plena::test::ExecutableOutcome;

class RunReports : public ::testing::Test {
 protected:
  bool add_roms(const std::vector<const char*>& names) {
    return plena::test::copy_testdata_roms(dir / "root" / "bios", names);
  }

  Outcome run(std::vector<std::string> args, int frames = 2) {
    return plena::test::run_executable(
        PLENUMBRA_EXE, plena::test::headless_run_arguments(std::move(args), frames, dir / "root", "captura"));
  }

  nlohmann::json capture() { return nlohmann::json::parse(plena::test::read_text(dir / "root" / "captura.json")); }

  plena::test::TempDir dir;
};

// A blank disk gives its machine a catalogue to read and no boot file to find: the drive
// turns, but nothing loads, and the run goes on to its last frame.
TEST_F(RunReports, ABlankDiskIsNoLoad) {
  const auto plus3 = plena::media::new_formatted_disk({});
  const auto trd = plena::media::new_trdos_disk();
  const fs::path plus3_disk = dir.write("blank.dsk", std::vector<unsigned char>(plus3->begin(), plus3->end()));
  const fs::path trd_disk = dir.write("blank.trd", std::vector<unsigned char>(trd.begin(), trd.end()));
  const struct {
    const char* machine;
    fs::path disk;
    const char* seconds;
    std::vector<const char*> roms;
  } cases[] = {
      {"zx-spectrum-plus3", plus3_disk, "0", {"40092.ic7", "40093.ic8"}},
      {"zx-spectrum-plus3", plus3_disk, "3", {"40092.ic7", "40093.ic8"}},
      {"pentagon-128k", trd_disk, "0", {"128p-0.rom", "zx128_1.rom", "trd503.rom"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " -stop_after_load " + c.seconds);
    if (!add_roms(c.roms)) PLENA_SKIP_ABSENT() << "test data absent: " << c.machine << " ROMs";
    const Outcome o = run({c.machine, c.disk.string(), "-stop_after_load", c.seconds}, 600);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(capture()["stop"], "frames");
    EXPECT_EQ(capture()["frames"], 600);
  }
}

// A +3 disk looked through for its boot file "DISK" loads nothing when it holds only another
// file; one holding "DISK" loads it. Both disks are saved by the +3 itself.
TEST_F(RunReports, ABootSearchIsNoLoad) {
  if (!add_roms({"40092.ic7", "40093.ic8"})) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path program = dir.write("p.bas", std::string_view("10 PRINT 1\n"));
  const auto saved_as = [&](const std::string& name) {
    const auto blank = plena::media::new_formatted_disk({});
    const fs::path disk = dir.write(name + "-blanco.dsk", std::vector<unsigned char>(blank->begin(), blank->end()));
    const Outcome saved = run({"zx-spectrum-plus3", disk.string(), "-basic_file", program.string(), "-basic_method",
                               "inject", "-ab", "SAVE \"" + name + "\"\n"},
                              3000);
    EXPECT_EQ(saved.code, 0) << saved.err;
    // The machine's disk is its working copy, the one file of the machine's saves.
    const fs::path saves = dir / "root" / "saves" / "zx-spectrum-plus3";
    fs::path copy;
    for (const auto& entry : fs::directory_iterator(saves)) {
      if (entry.path().extension() == ".dsk") copy = entry.path();
    }
    const fs::path result = dir / (name + ".dsk");
    fs::copy_file(copy, result);
    fs::remove_all(saves);
    return result;
  };
  const struct {
    std::string file;
    const char* stop;
  } cases[] = {{"other", "frames"}, {"DISK", "load_end"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path disk = saved_as(c.file);
    const Outcome o = run({"zx-spectrum-plus3", disk.string(), "-stop_after_load", "0"}, 3000);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(capture()["stop"], c.stop);
    EXPECT_EQ(capture()["frames"] == 3000, std::string(c.stop) == "frames") << capture()["frames"];
  }
}

// A disk that fills up while the capture is written: the picture fits, its record does not,
// and neither is left. The disk is a small file system of a user namespace's own, where
// the system lets a user mount one.
TEST_F(RunReports, ACaptureThatDoesNotFitLeavesNeitherFile) {
  const fs::path out = dir / "lleno";
  fs::create_directories(out);
  const std::string unshare = "/usr/bin/unshare";
  const auto in_small_disk = [&](const std::string& command) {
    // 57 pages: the test pattern's picture of 230,454 bytes, and not one more.
    return plena::test::run_executable(
        unshare, {"-rm", "sh", "-c", "mount -t tmpfs -o size=233472 tmpfs '" + out.string() + "' && " + command});
  };
  if (!fs::exists(unshare) || in_small_disk("true").code != 0) {
    GTEST_SKIP() << "no file system of its own can be mounted here";
  }
  const Outcome o = in_small_disk("'" + std::string(PLENUMBRA_EXE) + "' test-pattern -headless -frames 2 -output '" +
                                  (out / "captura").string() + "' -datadir '" + (dir / "root").string() +
                                  "'; code=$?; ls -A '" + out.string() + "'; exit $code");
  EXPECT_EQ(o.code, 7) << o.err;
  EXPECT_EQ(o.out, "") << o.err;
  EXPECT_NE(o.err.find("no se pudo escribir: " + (out / "captura.json").string()), std::string::npos) << o.err;
}

// What a run killed while it wrote a working copy left beside it goes with the machine's
// next run; a file of that shape whose writer still runs stays, as does every file the
// user named otherwise.
TEST_F(RunReports, TemporariesOfAKilledRunGoWithTheNextRun) {
  if (!add_roms({"spectrum.rom"})) PLENA_SKIP_ABSENT() << "test data absent: the 48K ROM";
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    pause();
    _exit(0);
  }
  const fs::path saves = dir / "root" / "saves" / "zx-spectrum-48k";
  const std::string copy = "juego [0a1b2c3d].tap";
  const fs::path left = dir.write(saves / (copy + "." + std::to_string(writer) + "-2.tmp"), std::string_view("medio"));
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  const fs::path kept[] = {
      dir.write(saves / (copy + "." + std::to_string(getpid()) + "-1.tmp"), std::string_view("en uso")),
      dir.write(saves / "notas.tmp", std::string_view("mias")),
      dir.write(saves / (copy + ".tmp"), std::string_view("mias")),
  };
  const Outcome o = run({"zx-spectrum-48k"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_FALSE(fs::exists(left));
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
}

// Every number of an input script past what its field holds is refused alike, before the
// run: none is cut down to a value the machine would take.
TEST_F(RunReports, ScriptNumbersPastTheirRangeAreRefusedAlike) {
  const struct {
    const char* input;
    const char* quote;
  } cases[] = {
      {R"({"frame": 0, "port": 4294967296})", "inputs[0]: port fuera de rango: va de 0 a 4294967295"},
      {R"({"frame": 0, "port": 0, "buttons": 4294967312})", "inputs[0]: buttons fuera de rango: va de 0 a 4294967295"},
      {R"({"frame": 18446744073709551616, "port": 0})",
       "inputs[0]: frame fuera de rango: va de 0 a 18446744073709551615"},
  };
  for (const auto& c : cases) {
    const fs::path script =
        dir.write("guion.json", std::string(R"({"schema_version": 1, "inputs": [)") + c.input + "]}");
    const Outcome o = run({"test-pattern", "-input_file", script.string()});
    EXPECT_EQ(o.code, 2) << c.input << "\n" << o.err;
    EXPECT_NE(o.err.find(c.quote), std::string::npos) << o.err;
  }
}

// A data root that is a loop of links, or a link to nothing, is no folder, as a file there
// is not; nor is one below such a link, which no write could ever make: the run says so in
// its own words and ends before looking for anything in it.
TEST_F(RunReports, ADataRootThatIsNoFolderEndsTheRun) {
  fs::create_symlink(dir / "bucle", dir / "bucle");
  fs::create_symlink(dir / "nada", dir / "suelto");
  const fs::path file = dir.write("archivo", std::string_view("x"));
  for (const fs::path& root :
       {dir / "bucle", dir / "suelto", file, dir / "bucle" / "sub", dir / "suelto" / "sub", file / "sub"}) {
    const Outcome o = plena::test::run_executable(
        PLENUMBRA_EXE,
        {"test-pattern", "-headless", "-frames", "1", "-output", (dir / "c").string(), "-datadir", root.string()});
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_EQ(o.err, "error: la raiz de datos no es una carpeta: " + root.string() + "\n");
  }
}

// A ROM folder that is a link looping on itself or leading nowhere is named as such,
// instead of every ROM being reported missing.
TEST_F(RunReports, ARomFolderLinkToNoFolderEndsTheRun) {
  if (!add_roms({"zx81b.rom"})) PLENA_SKIP_ABSENT() << "test data absent: zx81b.rom";
  fs::remove_all(dir / "root" / "bios");
  for (const fs::path& target : {dir / "root" / "bios", dir / "ninguna"}) {
    SCOPED_TRACE(target.string());
    fs::remove(dir / "root" / "bios");
    fs::create_symlink(target, dir / "root" / "bios");
    const Outcome o = run({"zx81"});
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_EQ(o.err, "error: la carpeta de las ROMs es un enlace que no lleva a ninguna carpeta: " +
                         (dir / "root" / "bios").string() + "\n");
  }
}

// A container with only a text in it holds nothing for any machine: the run says so, as
// it does for another machine's medium, instead of handing the text to the machine.
TEST_F(RunReports, AnArchiveOfATextAloneHoldsNothingForTheMachine) {
  if (!add_roms({"spectrum.rom"})) PLENA_SKIP_ABSENT() << "test data absent: the 48K ROM";
  const std::vector<std::uint8_t> text = {'h', 'o', 'l', 'a', '\n'};
  const auto zip_bytes = plena::test::make_zip({{"leeme.txt", text}}).bytes;
  const fs::path zip = dir.write("juego.zip", std::vector<unsigned char>(zip_bytes.begin(), zip_bytes.end()));
  const Outcome o = run({"zx-spectrum-48k", zip.string()});
  EXPECT_EQ(o.code, 3) << o.err;
  EXPECT_NE(o.err.find(zip.string() + ": ningun archivo de adentro es de esta maquina"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("contenido no reconocido"), std::string::npos) << o.err;
}

// An ignored global.json is read by every part of a run that needs it (the launcher, the
// window, its chooser) and told about once, whatever the mode.
TEST_F(RunReports, AnIgnoredGlobalLayerIsToldOnce) {
  dir.write("root/config/global.json", std::string_view("{}"));
  const std::string warning = "aviso: config global ignorada (";
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (auto at = text.find(warning); at != std::string::npos; at = text.find(warning, at + 1)) ++n;
    return n;
  };
  const Outcome headless = run({"test-pattern"});
  EXPECT_EQ(headless.code, 0) << headless.err;
  EXPECT_EQ(count(headless.err), 1u) << headless.err;
  if (!PLENUMBRA_WINDOW) return;
  plena::test::OffscreenWindowEnvironment offscreen;
  const Outcome window =
      plena::test::run_executable(PLENUMBRA_EXE, {"test-pattern", "-frames", "3", "-datadir", (dir / "root").string()});
  EXPECT_EQ(window.code, 0) << window.err;
  EXPECT_EQ(count(window.err), 1u) << window.err;
}

// User text of any length comes back in a message cut to its start, with its length: a
// key name in an input script, a machine named in global.json or on the command line.
TEST_F(RunReports, LongUserTextIsQuotedCutWithItsLength) {
  const std::string start(60, 'k');
  const std::string name = start + std::string(99940, 'k');
  const std::string cut = start + "... (100000 caracteres)";
  const fs::path script = dir.write(
      "guion.json", R"({"schema_version": 1, "inputs": [{"frame": 0, "port": 0, "keys": [")" + name + "\"]}]}");
  dir.write("root/config/global.json", R"({"schema_version": 1, "machine": ")" + name + "\"}");
  const struct {
    std::vector<std::string> args;
    std::string quote;
  } cases[] = {
      {{"zx-spectrum-48k", "-input_file", script.string()}, "tecla desconocida: " + cut + "\n"},
      {{"-machine", name}, "maquina desconocida o con definicion invalida: " + cut + "\n"},
      {{"zx-spectrum-48k"}, "config global: la maquina " + cut + " no esta en el catalogo, se ignora\n"},
  };
  add_roms({"spectrum.rom"});
  for (const auto& c : cases) {
    const Outcome o = run(c.args);
    EXPECT_NE(o.err.find(c.quote), std::string::npos) << o.err.substr(0, 400);
    EXPECT_LT(o.err.size(), 2000u);
  }
}

// A .dsk no reader takes gets no machine named to open it with; one another family's
// reader takes names that family's machine.
TEST_F(RunReports, AnUnreadableDiskNamesNoMachine) {
  if (!add_roms({"40092.ic7", "40093.ic8", "cpc6128.rom", "cpcados.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: the +3 and CPC 6128 ROMs";
  const auto msx = plena::media::new_msx_disk();
  const struct {
    std::string name;
    std::vector<unsigned char> bytes;
    bool hint;
  } disks[] = {
      {"vacio.dsk", {}, false},
      {"texto.dsk", {'h', 'o', 'l', 'a', '\n'}, false},
      {"ceros.dsk", std::vector<unsigned char>(194816, 0), false},
      {"msx.dsk", std::vector<unsigned char>(msx.begin(), msx.end()), true},
  };
  for (const char* machine : {"zx-spectrum-plus3", "cpc-6128"}) {
    for (const auto& d : disks) {
      SCOPED_TRACE(std::string(machine) + " " + d.name);
      const fs::path disk = dir.write(d.name, d.bytes);
      const Outcome o = run({machine, disk.string()});
      EXPECT_NE(o.code, 0) << o.err;
      EXPECT_EQ(o.err.find("para abrirlo, elija la maquina msx-") != std::string::npos, d.hint) << o.err;
      if (!d.hint) {
        EXPECT_EQ(o.err.find("elija la maquina"), std::string::npos) << o.err;
      }
    }
  }
}

// A machine is named for a file only when that machine's own reader takes it: random or
// empty disks and tapes name none, loose or in a container, while another family's disk
// still names that family's machine.
TEST_F(RunReports, OnlyAMachineWhoseReaderTakesTheFileIsNamed) {
  if (!add_roms({"spectrum.rom", "cpc464.rom", "cpc6128.rom", "cpcados.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: the 48K, CPC 464 and CPC 6128 ROMs";
  std::mt19937 random(115);
  std::vector<unsigned char> noise(3000);
  for (auto& byte : noise) byte = static_cast<unsigned char>(random());
  const auto msx = plena::media::new_msx_disk();
  const auto zip = plena::test::make_zip({{"juego.tap", plena::test::Bytes(noise.begin(), noise.end())}}).bytes;
  const struct {
    const char* machine;
    std::string name;
    std::vector<unsigned char> bytes;
    std::string named;  // the start of the machine named, or empty for none
  } cases[] = {
      {"zx-spectrum-48k", "azar.dsk", noise, ""},
      {"zx-spectrum-48k", "vacio.dsk", {}, ""},
      {"zx-spectrum-48k", "msx.dsk", std::vector<unsigned char>(msx.begin(), msx.end()), "msx-"},
      {"zx-spectrum-48k", "azar.trd", noise, ""},
      {"zx-spectrum-48k", "ceros.trd", std::vector<unsigned char>(655360, 0), ""},
      {"cpc-6128", "azar.tap", noise, ""},
      {"cpc-6128", "azar.zip", std::vector<unsigned char>(zip.begin(), zip.end()), ""},
      {"cpc-464", "azar.dsk", noise, ""},
      {"cpc-6128", "azar.cpr", noise, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.name);
    const fs::path file = dir.write(c.name, c.bytes);
    const Outcome o = run({c.machine, file.string()});
    EXPECT_NE(o.code, 0) << o.err;
    EXPECT_EQ(o.err.find("necesitan otra maquina"), std::string::npos) << o.err;
    if (c.named.empty()) {
      EXPECT_EQ(o.err.find("elija la maquina"), std::string::npos) << o.err;
    } else {
      EXPECT_NE(o.err.find("para abrirlo, elija la maquina " + c.named), std::string::npos) << o.err;
    }
  }
}

// Every argument and path a message repeats stays UTF-8, the bytes that are not shown
// escaped; a name longer than the system takes is told as too long, not as missing.
TEST_F(RunReports, PrintedTextStaysUtf8AndLongNamesAreToldSo) {
  add_roms({"spectrum.rom"});
  const std::string long_name = std::string(400, 'n') + ".tap";
  std::string long_path = dir.path().string();
  while (long_path.size() < 6000) long_path += "/carpeta";
  long_path += "/juego.tap";
  const struct {
    std::vector<std::string> args;
    std::string quote;
  } cases[] = {
      {{"-machine", "ab\xff\xfe\xc3"}, "maquina desconocida o con definicion invalida: ab\\xff\\xfe\\xc3\n"},
      {{"zx-spectrum-48k", "juego.tap",
        "ju\xff"
        "ego"},
       "demasiados argumentos: ju\\xffego (se espera [maquina] [archivo])\n"},
      {{"test-pattern", "-trace", "sal\xff/"}, "-trace sal\\xff/: falta el nombre"},
      {{"zx-spectrum-48k", (dir / long_name).string()}, "nombre demasiado largo para el sistema: "},
      {{"zx-spectrum-48k", long_path}, "nombre demasiado largo para el sistema: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quote);
    const Outcome o = run(c.args);
    EXPECT_NE(o.code, 0) << o.err.substr(0, 400);
    EXPECT_TRUE(plena::is_valid_utf8(o.err)) << o.err.substr(0, 400);
    EXPECT_NE(o.err.find(c.quote), std::string::npos) << o.err.substr(0, 400);
    EXPECT_EQ(o.err.find("no existe el archivo"), std::string::npos) << o.err.substr(0, 400);
  }
}

}  // namespace
