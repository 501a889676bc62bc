// What a run reports is what happened, seen through the built program: a load reported
// only after one, captures whole or absent, warnings told once, nothing left behind by a
// killed run, hints that fit the file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "archive/archive_fixtures.hpp"
#include "media/dsk.hpp"
#include "media/msx_disk.hpp"
#include "media/trd_fixture.hpp"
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

using Bytes = std::vector<std::uint8_t>;

// `file`, a .dsk, with sectors of 512 bytes rewritten: each by its track index and id.
Bytes with_sectors(const Bytes& file, const std::vector<std::tuple<std::uint64_t, std::uint8_t, Bytes>>& sectors) {
  auto image = *plena::media::read_dsk(file, {});
  for (const auto& [track, id, data] : sectors) {
    EXPECT_TRUE(plena::media::write_sector_data(image, track, id, 512, data)) << track << " " << int{id};
  }
  return *plena::media::write_dsk(image, file);
}

// A +3 boot sector: the disk's description (one side, 40 tracks of 9 sectors of 512 bytes,
// one reserved track, blocks of 1K, two of them for the directory), then from byte 16 code
// that turns the motor off and stays, and a last byte that makes the 512 add up to 3.
Bytes plus3_boot_sector() {
  Bytes boot(512, 0);
  const Bytes spec = {0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02, 0x2A, 0x52};
  std::ranges::copy(spec, boot.begin());
  // DI; LD BC,0x1FFD; LD A,7 (all RAM, motor off); OUT (C),A; JR $
  const Bytes code = {0xF3, 0x01, 0xFD, 0x1F, 0x3E, 0x07, 0xED, 0x79, 0x18, 0xFE};
  std::ranges::copy(code, boot.begin() + 16);
  std::uint8_t sum = 0;
  for (std::uint8_t byte : boot) sum = static_cast<std::uint8_t>(sum + byte);
  boot[511] = static_cast<std::uint8_t>(3 - sum);
  return boot;
}

// A CPC data disk holding one file, OTHER.BAS: an ASCII BASIC line in block 2 (the first
// after the directory's two, sectors 0xC5 and 0xC6 of track 0).
Bytes cpc_data_disk() {
  plena::media::NewDiskFormat format;
  format.first_sector = 0xC1;
  const Bytes blank = *plena::media::new_formatted_disk(format);
  Bytes directory(512, 0xE5);
  const std::string_view name = "OTHER   BAS";
  Bytes entry(32, 0);
  std::ranges::copy(name, entry.begin() + 1);
  entry[15] = 1;  // one record of 128 bytes
  entry[16] = 2;
  std::ranges::copy(entry, directory.begin());
  Bytes data(512, 0x1A);
  const std::string_view line = "10 PRINT 1\r\n";
  std::ranges::copy(line, data.begin());
  return with_sectors(blank, {{0, 0xC1, directory}, {0, 0xC5, data}});
}

// A CPC system disk with nothing in its directory and a CP/M boot sector (track 0, sector
// 0x41), which the CPC's |CPM reads to 0x0100 and runs: it turns the motor off and fills
// the screen.
Bytes cpc_system_disk() {
  plena::media::NewDiskFormat format;
  format.first_sector = 0x41;
  // DI; LD BC,0xFA7E; XOR A; OUT (C),A; LD HL,0xC000; LD DE,0xC001; LD BC,0x3FFF;
  // LD (HL),0xFF; LDIR; JR $
  format.boot_data = {0xF3, 0x01, 0x7E, 0xFA, 0xAF, 0xED, 0x79, 0x21, 0x00, 0xC0, 0x11,
                      0x01, 0xC0, 0x01, 0xFF, 0x3F, 0x36, 0xFF, 0xED, 0xB0, 0x18, 0xFE};
  return *plena::media::new_formatted_disk(format);
}

// A load is a file's sectors read from the disk into the machine, or a boot sector run, as
// the drive and the machine did them: a catalogue read, a search for a boot file that is
// not there, a CAT, a menu choice or a line typed load nothing, whatever the disk holds.
// The +3's disks are saved by the +3 itself; "\x1f\n" chooses +3 BASIC in its menu, "\n"
// the Loader.
TEST_F(RunReports, ALoadIsAFileReadOrABootSectorRun) {
  const std::vector<const char*> plus3_roms = {"40092.ic7", "40093.ic8"};
  const std::vector<const char*> cpc_roms = {"cpc6128.rom", "cpcados.rom"};
  const std::vector<const char*> pentagon_roms = {"128p-0.rom", "zx128_1.rom", "trd503.rom"};
  for (const auto& roms : {plus3_roms, cpc_roms, pentagon_roms}) {
    if (!add_roms(roms)) PLENA_SKIP_ABSENT() << "test data absent: " << roms[0];
  }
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
    const std::string bytes = plena::test::read_text(copy);
    fs::remove_all(saves);
    return Bytes(bytes.begin(), bytes.end());
  };
  const auto write = [&](const std::string& name, const Bytes& bytes) {
    return dir.write(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
  };
  const Bytes other = saved_as("other");
  const fs::path plus3_other = write("other.dsk", other);
  const fs::path plus3_boot_file = write("DISK.dsk", saved_as("DISK"));
  const fs::path plus3_booting = write("arranque.dsk", with_sectors(other, {{0, 1, plus3_boot_sector()}}));
  const fs::path cpc_data = write("cpc-datos.dsk", cpc_data_disk());
  const fs::path cpc_system = write("cpc-sistema.dsk", cpc_system_disk());
  // TR-DOS disks: a CODE file "other" (the machine gives a disk a boot file only for a
  // BASIC program) and a BASIC program "boot" of "10 PRINT 1"; programs that use TR-DOS.
  const fs::path trd_other =
      write("other.trd", plena::media::test::trd_with_file("other", 'C', 0x8000, 600, Bytes(600, 7)));
  const std::vector<std::uint8_t> line = {0x00, 0x0A, 0x09, 0x00, 0xF5, 0x31, 0x0E, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0D};
  const fs::path trd_boot = write("boot.trd", plena::media::test::trd_with_program("boot", line));
  const std::string trdos_cat = dir.write("cat.bas", std::string_view("10 RANDOMIZE USR 15619: REM : CAT\n")).string();
  const std::string trdos_load =
      dir.write("load.bas", std::string_view("10 RANDOMIZE USR 15619: REM : LOAD \"other\" CODE\n")).string();
  const struct {
    const char* machine;
    fs::path disk;
    std::vector<std::string> args;
    const char* stop;
  } cases[] = {
      {"zx-spectrum-plus3", plus3_other, {}, "frames"},
      {"zx-spectrum-plus3", plus3_other, {"-ab", "\n"}, "frames"},
      {"zx-spectrum-plus3", plus3_other, {"-ab", "\x1f\n"}, "frames"},
      {"zx-spectrum-plus3", plus3_other, {"-ab", "\x1f\nPRINT 1\n"}, "frames"},
      {"zx-spectrum-plus3", plus3_other, {"-ab", "\x1f\nCAT\n"}, "frames"},
      {"zx-spectrum-plus3", plus3_other, {"-ab", "\x1f\nLOAD \"other\""}, "frames"},
      {"zx-spectrum-plus3", plus3_other, {"-ab", "\x1f\nLOAD \"other\"\n"}, "load_end"},
      {"zx-spectrum-plus3", plus3_boot_file, {}, "load_end"},
      {"zx-spectrum-plus3", plus3_booting, {}, "load_end"},
      {"zx-spectrum-plus3", plus3_booting, {"-ab", "\x1f\n"}, "frames"},
      {"zx-spectrum-plus3", plus3_booting, {"-ab", "\x1f\nCAT\n"}, "frames"},
      {"zx-spectrum-plus3", cpc_data, {}, "frames"},
      {"cpc-6128", cpc_system, {}, "load_end"},
      {"cpc-6128", cpc_data, {}, "load_end"},
      {"pentagon-128k", trd_other, {}, "frames"},
      {"pentagon-128k", trd_other, {"-ab", "k\n"}, "frames"},
      {"pentagon-128k", trd_other, {"-basic_file", trdos_cat, "-ab", "RUN\n"}, "frames"},
      {"pentagon-128k", trd_other, {"-basic_file", trdos_load, "-ab", "RUN\n"}, "load_end"},
      {"pentagon-128k", trd_boot, {}, "load_end"},
  };
  constexpr int frames = 1500;
  for (const auto& c : cases) {
    std::vector<std::string> args = {c.machine, c.disk.string(), "-stop_after_load", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(std::string(c.machine) + " " + c.disk.filename().string() + " " + ::testing::PrintToString(c.args));
    const Outcome o = run(args, frames);
    ASSERT_EQ(o.code, 0) << o.err;
    const auto record = capture();
    EXPECT_EQ(record["stop"], c.stop) << record["frames"];
    EXPECT_EQ(record["frames"] == frames, std::string(c.stop) == "frames") << record["frames"];
  }
}

// The run that loads a file stops once its sectors were read and the machine is done with
// them: a second later the program is in and the machine waits, as it does much later.
TEST_F(RunReports, ALoadEndsWhenTheFileIsIn) {
  if (!add_roms({"40092.ic7", "40093.ic8"})) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path program = dir.write("p.bas", std::string_view("10 PRINT 1\n"));
  const auto blank = plena::media::new_formatted_disk({});
  const fs::path disk = dir.write("other.dsk", std::vector<unsigned char>(blank->begin(), blank->end()));
  ASSERT_EQ(run({"zx-spectrum-plus3", disk.string(), "-basic_file", program.string(), "-basic_method", "inject", "-ab",
                 "SAVE \"other\"\n"},
                3000)
                .code,
            0);
  const fs::path saves = dir / "root" / "saves" / "zx-spectrum-plus3";
  for (const auto& entry : fs::directory_iterator(saves)) {
    if (entry.path().extension() == ".dsk") fs::copy_file(entry.path(), disk, fs::copy_options::overwrite_existing);
  }
  fs::remove_all(saves);
  const std::string typed = "\x1f\nLOAD \"other\"\n";
  const auto stop_after = [&](const char* seconds) {
    const Outcome o = run({"zx-spectrum-plus3", disk.string(), "-ab", typed, "-stop_after_load", seconds}, 3000);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(capture()["stop"], "load_end");
    return capture()["frames"].get<int>();
  };
  const int at_once = stop_after("0");
  const int a_second_later = stop_after("1");
  // Both count from the same last frame of the load: 1 and 50 frames after it.
  EXPECT_EQ(a_second_later, at_once + 49);
  const auto screen = [&](int frames) {
    EXPECT_EQ(run({"zx-spectrum-plus3", disk.string(), "-ab", typed}, frames).code, 0);
    return capture()["video_crc32"];
  };
  // Flashing attributes repeat every 32 frames.
  EXPECT_EQ(screen(a_second_later), screen(a_second_later + 32 * 10)) << a_second_later;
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
