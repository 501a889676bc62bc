// What a machine writes to its disk, seen as a user sees it: the +3 saving from BASIC
// through the real ROMs, runs killed, run side by side, or given a data root that cannot
// be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/zx81_ace/zx81_program_lines.hpp"
#include "media/disk_image.hpp"
#include "media/dsk.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "util/crc32.hpp"

namespace {

namespace fs = std::filesystem;
using plena::test::TempDir;

// A data root with the +3 ROMs and a blank +3 disk beside it; false when the ROMs are absent.
bool plus3_root(const TempDir& dir, std::vector<std::uint8_t>& disk) {
  fs::create_directories(dir / "bios");
  for (const char* name : {"40092.ic7", "40093.ic8"}) {
    const auto rom = plena::test::testdata_file(std::string("roms/") + name);
    if (!rom) return false;
    fs::copy_file(*rom, dir / "bios" / name);
  }
  disk = *plena::media::new_formatted_disk({});
  dir.write("blanco.dsk", std::vector<unsigned char>(disk.begin(), disk.end()));
  return true;
}

// Keys by frame: out of the loader the boot starts, into +3 BASIC, then the text typed
// key by key with ENTER for each line.
std::string typing_script(std::string_view text) {
  nlohmann::json inputs = nlohmann::json::array();
  std::uint64_t frame = 400;
  auto press = [&](std::vector<std::string> keys) {
    inputs.push_back({{"frame", frame}, {"port", 0}, {"keys", keys}});
    frame += 4;
    inputs.push_back({{"frame", frame}, {"port", 0}, {"keys", nlohmann::json::array()}});
    frame += 4;
  };
  press({"caps_shift", "space"});
  frame += 20;
  press({"caps_shift", "space"});
  frame += 100;
  press({"caps_shift", "6"});
  press({"enter"});
  frame += 100;
  for (char c : text) {
    if (c == '\n') {
      press({"enter"});
      frame += 50;
    } else if (c == ' ') {
      press({"space"});
    } else if (c == '"') {
      press({"symbol_shift", "p"});
    } else if (c == ':') {
      press({"symbol_shift", "z"});
    } else {
      press({std::string(1, c)});
    }
  }
  return nlohmann::json{{"schema_version", 1}, {"inputs", inputs}}.dump();
}

std::vector<std::string> plus3_run(const TempDir& dir, const fs::path& script, std::uint64_t frames,
                                   const std::string& output) {
  return {"zx-spectrum-plus3",
          (dir / "blanco.dsk").string(),
          "-headless",
          "-frames",
          std::to_string(frames),
          "-input_file",
          script.string(),
          "-output",
          output,
          "-datadir",
          dir.path().string()};
}

// The program started without waiting, its standard error in a file.
pid_t spawn_plenumbra(const std::vector<std::string>& args, const fs::path& err_path) {
  return plena::test::spawn_executable(PLENUMBRA_EXE, args, err_path.string());
}

int wait_exit_code(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string working_copy_name(const std::vector<std::uint8_t>& disk, int number = 1) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", plena::crc32_of(disk));
  return number == 1 ? "blanco [" + std::string(crc) + "].dsk"
                     : "blanco [" + std::string(crc) + "] (" + std::to_string(number) + ").dsk";
}

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  const std::string text = plena::test::read_text(path);
  return {text.begin(), text.end()};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The +3DOS catalogue of a 173K disk, checked as a careful reader would: every entry's
// blocks on the disk and owned once, every file's first record a valid +3DOS header.
// Returns the names of the files, or a failure.
testing::AssertionResult catalogue_of(const std::vector<std::uint8_t>& file, std::set<std::string>& names) {
  const auto image = plena::media::read_dsk(file, {});
  if (!image) return testing::AssertionFailure() << "the image does not parse: " << image.error().message;
  auto sector = [&](std::uint32_t logical) {
    return plena::media::find_sector_data(*image, 1 + logical / 9, static_cast<std::uint8_t>(logical % 9 + 1), 512);
  };
  std::set<int> owned;
  for (std::uint32_t s = 0; s < 4; ++s) {
    const auto dir = sector(s);
    if (!dir) return testing::AssertionFailure() << "directory sector " << s << " unreadable";
    for (std::size_t e = 0; e < 16; ++e) {
      const std::uint8_t* entry = dir->data() + e * 32;
      if (entry[0] == 0xE5) continue;
      if (entry[0] > 15) return testing::AssertionFailure() << "entry " << e << " has user " << int(entry[0]);
      std::string name;
      for (int i = 1; i <= 11; ++i) {
        const char c = static_cast<char>(entry[i] & 0x7F);
        if (c < 0x20 || c > 0x7E) return testing::AssertionFailure() << "entry " << e << " has a damaged name";
        if (c != ' ') name += (i == 9 ? std::string(".") + c : std::string(1, c));
      }
      for (int i = 16; i < 32; ++i) {
        if (entry[i] == 0) continue;
        if (entry[i] < 2 || entry[i] >= 175) return testing::AssertionFailure() << name << ": block outside the disk";
        if (!owned.insert(entry[i]).second) return testing::AssertionFailure() << name << ": block owned twice";
      }
      if (entry[12] != 0 || entry[14] != 0 || entry[16] == 0) continue;
      const auto first = sector(entry[16] * 2u);
      if (!first) return testing::AssertionFailure() << name << ": first record unreadable";
      unsigned sum = 0;
      for (int i = 0; i < 127; ++i) sum += (*first)[i];
      if (std::string(first->begin(), first->begin() + 8) != "PLUS3DOS" || (sum & 0xFF) != (*first)[127]) {
        return testing::AssertionFailure() << name << ": no whole +3DOS header";
      }
      names.insert(name);
    }
  }
  return testing::AssertionSuccess();
}

// A program that saves for ever keeps the drive busy; killed at any moment, it leaves a
// working copy that holds an earlier, whole state of the disk.
TEST(MediaWriteProgram, AKillDuringContinuousSavingLeavesAWholeCopy) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path script = dir.write("guarda.json", typing_script("10 save \"a\": go to 10\nrun\n"));
  std::random_device seed;
  const int kill_after_ms = std::uniform_int_distribution<int>(0, 3000)(seed);
  SCOPED_TRACE("killed " + std::to_string(kill_after_ms) + " ms after the copy first appeared");

  const pid_t pid = spawn_plenumbra(plus3_run(dir, script, 10000000, (dir / "cap").string()), dir / "err.txt");
  ASSERT_GT(pid, 0);
  // The drive never rests from the first SAVE on: the copy has to appear all the same,
  // and keeps being rewritten while the program saves.
  const fs::path copy = dir / "saves" / "zx-spectrum-plus3" / working_copy_name(disk);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  int status = 0;
  bool ended = false;
  while (!fs::exists(copy) && std::chrono::steady_clock::now() < give_up && !ended) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool appeared = fs::exists(copy);
  if (!ended) {
    if (appeared) std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(appeared) << plena::test::read_text(dir / "err.txt");
  EXPECT_TRUE(WIFSIGNALED(status)) << plena::test::read_text(dir / "err.txt");
  std::set<std::string> names;
  EXPECT_TRUE(catalogue_of(read_bytes(copy), names));
  EXPECT_TRUE(names.contains("A")) << names.size();

  // Whatever the killed run left half written, the machine's next run takes away.
  const auto later = plena::test::run_executable(
      PLENUMBRA_EXE, plena::test::headless_run_arguments({"zx-spectrum-plus3"}, 2, dir.path(), "despues"));
  EXPECT_EQ(later.code, 0) << later.err;
  for (const auto& entry : fs::directory_iterator(copy.parent_path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

// Two runs on one disk and one data root at once: the second works on a copy of its own
// and says so, and what each program saved survives.
TEST(MediaWriteProgram, TwoRunsOnOneDiskKeepWhatEachWrote) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  // The ROM index is built once before the two runs race for it.
  ASSERT_EQ(
      plena::test::run_executable(PLENUMBRA_EXE, {"-verifyroms", "zx-spectrum-plus3", "-datadir", dir.path().string()})
          .code,
      0);
  const fs::path script_a = dir.write("a.json", typing_script("10 save \"a\"\nrun\n"));
  const fs::path script_b = dir.write("b.json", typing_script("10 save \"b\"\nrun\n"));
  const pid_t first = spawn_plenumbra(plus3_run(dir, script_a, 2500, (dir / "a").string()), dir / "a.txt");
  const pid_t second = spawn_plenumbra(plus3_run(dir, script_b, 2500, (dir / "b").string()), dir / "b.txt");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(wait_exit_code(first), 0) << plena::test::read_text(dir / "a.txt");
  EXPECT_EQ(wait_exit_code(second), 0) << plena::test::read_text(dir / "b.txt");

  const fs::path saves = dir / "saves" / "zx-spectrum-plus3";
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(saves)) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{working_copy_name(disk), working_copy_name(disk, 2)}));
  std::set<std::string> saved;
  for (int number : {1, 2}) {
    std::set<std::string> names;
    EXPECT_TRUE(catalogue_of(read_bytes(saves / working_copy_name(disk, number)), names));
    EXPECT_EQ(names.size(), 1u);
    saved.insert(names.begin(), names.end());
  }
  EXPECT_EQ(saved, (std::set<std::string>{"A", "B"}));
  const std::string told = "esta en uso por otra ejecucion; esta usa ";
  const int telling = (plena::test::read_text(dir / "a.txt").find(told) != std::string::npos ? 1 : 0) +
                      (plena::test::read_text(dir / "b.txt").find(told) != std::string::npos ? 1 : 0);
  EXPECT_EQ(telling, 1);
}

// Saves as a file where the folder should be: the disk cannot be written back. The run
// still ends its frames and writes its capture, each failure is printed once and tagged
// as no fault of the program, and the exit code says an output was not written.
TEST(MediaWriteProgram, AnUnwritableSavesFolderEndsWithSevenAndTheCapture) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  dir.write("saves", "no es una carpeta");
  const fs::path script = dir.write("guarda.json", typing_script("10 save \"a\"\nrun\n"));
  const auto o = plena::test::run_executable(PLENUMBRA_EXE, plus3_run(dir, script, 2000, (dir / "cap").string()));
  EXPECT_EQ(o.code, 7) << o.err;
  EXPECT_TRUE(fs::exists(dir / "cap.bmp"));
  EXPECT_TRUE(fs::exists(dir / "cap.json"));
  EXPECT_NE(o.err.find("blanco.dsk: lo escrito no se pudo guardar y se pierde: "), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("(internal)"), std::string::npos) << o.err;
  // Each line once.
  const auto lines = lines_of(o.err);
  for (const std::string& line : lines) EXPECT_EQ(std::ranges::count(lines, line), 1) << line;
}

// A save into a tape whose format has no writer (the ZX81 records only .p81: not its .p or
// .81, nor a .tzx it reads): the machine goes on, the run reaches its last frame and writes
// its capture, and what could not be saved is said once, at the end, without a type.
TEST(MediaWriteProgram, ASaveIntoATapeWithoutAWriterIsToldOnceAtTheEnd) {
  TempDir dir;
  if (!plena::test::copy_testdata_roms(dir / "bios", {"zx81b.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: zx81b.rom";
  const auto program = plena::cores::zx81_ace::test::zx81_program_file_with({});
  ASSERT_FALSE(program.empty());
  // One standard block of three bytes.
  const std::string tzx = std::string("ZXTape!\x1A\x01\x14", 10) + std::string("\x10\xE8\x03\x03\x00\xFF\x01\xFE", 8);
  const std::string load_and_save = "j\"\"\\ns\"X\"\\n";
  const struct {
    const char* name;
    std::string bytes;
    std::string typed;
  } cases[] = {
      {"juego.p", std::string(program.begin(), program.end()), load_and_save},
      {"juego.81", std::string(program.begin(), program.end()), load_and_save},
      {"juego.tzx", tzx, "s\"X\"\\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path tape = dir.write(c.name, c.bytes);
    const fs::path capture = dir / (std::string("cap-") + c.name);
    const auto o = plena::test::run_executable(
        PLENUMBRA_EXE, plena::test::headless_run_arguments({"zx81", tape.string(), "-ab", c.typed}, 3000, dir.path(),
                                                           capture.filename().string()));
    EXPECT_EQ(o.code, 7) << o.err;
    EXPECT_TRUE(fs::exists(capture.string() + ".bmp"));
    std::vector<std::string> told;
    for (const std::string& line : lines_of(o.err)) {
      if (line.starts_with("error: ")) told.push_back(line);
    }
    EXPECT_EQ(told, std::vector<std::string>{"error: emulacion: " + std::string(c.name) +
                                             ": lo escrito no se pudo guardar y se pierde: ese formato de cinta no "
                                             "se puede guardar"})
        << o.err;
  }
}

// A program saving in a loop, whose working copy cannot be written (a folder in its place
// stops root too): the failure is told once, at the end as lost, with the system's reason;
// not once a second, nor once as it happens and again at the end.
TEST(MediaWriteProgram, ACopyThatCannotBeWrittenIsToldOnceWithTheReason) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path copy = dir / "saves" / "zx-spectrum-plus3" / working_copy_name(disk);
  fs::create_directories(copy / "dentro");
  const fs::path script = dir.write("guarda.json", typing_script("10 save \"a\": go to 10\nrun\n"));
  const auto o = plena::test::run_executable(PLENUMBRA_EXE, plus3_run(dir, script, 4000, (dir / "cap").string()));
  EXPECT_EQ(o.code, 7) << o.err;
  const std::string failure = "no se pudo escribir: " + copy.string() + ": en su lugar hay una carpeta";
  std::vector<std::string> told;
  for (const std::string& line : lines_of(o.err)) {
    if (line.find("no se pudo escribir") != std::string::npos) told.push_back(line);
  }
  ASSERT_EQ(told.size(), 1u) << o.err;
  EXPECT_EQ(told[0], "error: emulacion: blanco.dsk: lo escrito no se pudo guardar y se pierde: " + failure);
  EXPECT_TRUE(fs::is_directory(copy / "dentro"));
}

// A link left in the saves folder where the copy goes, leading to no file, is never written
// through: the file it names is not made, the link stays, and the loss is told with why.
TEST(MediaWriteProgram, ALinkToNoFileWhereTheCopyGoesIsLeftAlone) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path copy = dir / "saves" / "zx-spectrum-plus3" / working_copy_name(disk);
  const fs::path elsewhere = dir / "fuera" / "otro.dsk";
  fs::create_directories(copy.parent_path());
  fs::create_symlink(elsewhere, copy);
  const fs::path script = dir.write("guarda.json", typing_script("10 save \"a\"\nrun\n"));
  const auto o = plena::test::run_executable(PLENUMBRA_EXE, plus3_run(dir, script, 2000, (dir / "cap").string()));
  EXPECT_EQ(o.code, 7) << o.err;
  EXPECT_NE(o.err.find("no se pudo escribir: " + copy.string() + ": es un enlace que no lleva a ningun archivo"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(dir / "fuera")) << o.err;
  EXPECT_TRUE(fs::is_symlink(copy));
}

// The same copy that cannot be written, in the window: the run ends as the headless one
// does, with 7, and says so (the box at the close cannot show here, without a display).
TEST(MediaWriteProgram, AWindowRunWhoseDiskWritesAreLostEndsWithSeven) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path copy = dir / "saves" / "zx-spectrum-plus3" / working_copy_name(disk);
  fs::create_directories(copy / "dentro");
  const fs::path program = dir.write("guarda.bas", "10 SAVE \"a\": GO TO 10\n");
  const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
  setenv("SDL_AUDIO_DRIVER", "dummy", 1);
  const auto o = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx-spectrum-plus3", (dir / "blanco.dsk").string(), "-basic_file", program.string(), "-ab",
                      "RUN\\n", "-frames", "900", "-datadir", dir.path().string()});
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(o.code, 7) << o.err;
  EXPECT_NE(o.err.find("lo escrito no se pudo guardar y se pierde: "), std::string::npos) << o.err;
}

// A working copy the program cannot read (here one past the read limit; on Windows one
// another program holds without sharing) makes the file it stands for unusable: exit 2
// with the reason, never an internal error.
TEST(MediaWriteProgram, AWorkingCopyThatCannotBeReadEndsAsAnUnusableFile) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path copy = dir / "saves" / "zx-spectrum-plus3" / working_copy_name(disk);
  fs::create_directories(copy.parent_path());
  std::ofstream(copy).close();
  fs::resize_file(copy, 0x20000001);  // sparse: no disk space taken
  const fs::path script = dir.write("nada.json", R"({"schema_version":1,"inputs":[]})");
  const auto o = plena::test::run_executable(PLENUMBRA_EXE, plus3_run(dir, script, 10, (dir / "cap").string()));
  EXPECT_EQ(o.code, 2) << o.err;
  EXPECT_NE(o.err.find("archivo demasiado grande: " + copy.string()), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("(internal)"), std::string::npos) << o.err;
}

// The same loop with a copy that can be written: the copy is rewritten every second or
// so, and the line that says so comes once at the default level.
TEST(MediaWriteProgram, SavingInALoopTellsTheWrittenCopyOnce) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path script = dir.write("guarda.json", typing_script("10 save \"a\": go to 10\nrun\n"));
  const auto o = plena::test::run_executable(PLENUMBRA_EXE, plus3_run(dir, script, 4000, (dir / "cap").string()));
  EXPECT_EQ(o.code, 0) << o.err;
  const fs::path copy = dir / "saves" / "zx-spectrum-plus3" / working_copy_name(disk);
  const auto lines = lines_of(o.err);
  EXPECT_EQ(std::ranges::count(lines, "blanco.dsk: lo escrito quedo en " + copy.string()), 1) << o.err;
  std::set<std::string> names;
  EXPECT_TRUE(catalogue_of(read_bytes(copy), names));
  EXPECT_TRUE(names.contains("A"));
}

// A disk whose name leaves too little room for what a working copy and its temporaries
// add: the copy's name is cut (the extension stays), and every write-back of a program
// saving in a loop lands.
TEST(MediaWriteProgram, ADiskWithALongNameIsWrittenBackEveryTime) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const std::string name = std::string(240, 'n') + ".dsk";
  fs::rename(dir / "blanco.dsk", dir / name);
  const fs::path script = dir.write("guarda.json", typing_script("10 save \"a\": go to 10\nrun\n"));
  auto args = plus3_run(dir, script, 4000, (dir / "cap").string());
  args[1] = (dir / name).string();
  const auto o = plena::test::run_executable(PLENUMBRA_EXE, args);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err.find("no se pudo"), std::string::npos) << o.err;
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(dir / "saves" / "zx-spectrum-plus3")) {
    if (entry.path().extension() == ".dsk") copies.push_back(entry.path());
  }
  ASSERT_EQ(copies.size(), 1u) << o.err;
  EXPECT_LE(copies[0].filename().string().size(), 255u);
  EXPECT_TRUE(copies[0].filename().string().starts_with(std::string(200, 'n'))) << copies[0];
  std::set<std::string> names;
  EXPECT_TRUE(catalogue_of(read_bytes(copies[0]), names));
  EXPECT_TRUE(names.contains("A"));
}

// A copy that could not be written at first (a folder in its place) and was written in
// full once the way was clear again: nothing was lost, and the run ends with 0.
TEST(MediaWriteProgram, ACopyWrittenAfterAnEarlierFailureIsNotLost) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path copy = dir / "saves" / "zx-spectrum-plus3" / working_copy_name(disk);
  fs::create_directories(copy / "dentro");
  const fs::path script = dir.write("guarda.json", typing_script("10 save \"a\": go to 10\nrun\n"));
  // The failure as it happens is a detail, told only in the debug log.
  std::vector<std::string> run = plus3_run(dir, script, 30000, (dir / "cap").string());
  run.insert(run.end(), {"-loglevel", "debug"});
  const pid_t pid = spawn_plenumbra(run, dir / "err.txt");
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  while (!ended && plena::test::read_text(dir / "err.txt").find("no se pudo escribir") == std::string::npos) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(ended) << plena::test::read_text(dir / "err.txt");
  fs::remove_all(copy);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string err = plena::test::read_text(dir / "err.txt");
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_EQ(err.find("se pierde"), std::string::npos) << err;
  EXPECT_NE(err.find("blanco.dsk: lo escrito quedo en " + copy.string()), std::string::npos) << err;
  std::set<std::string> names;
  EXPECT_TRUE(catalogue_of(read_bytes(copy), names));
  EXPECT_TRUE(names.contains("A"));
}

// A working copy the user keeps elsewhere behind a link is the copy: the next run reads
// what the earlier one saved through the link and writes through it, never starting
// again from the blank original. A run ends with no lock file left behind.
TEST(MediaWriteProgram, AWorkingCopyBehindALinkIsUsedAsTheCopy) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path saves = dir / "saves" / "zx-spectrum-plus3";
  const fs::path copy = saves / working_copy_name(disk);
  const fs::path script_a = dir.write("a.json", typing_script("10 save \"a\"\nrun\n"));
  auto o = plena::test::run_executable(PLENUMBRA_EXE, plus3_run(dir, script_a, 2000, (dir / "cap").string()));
  ASSERT_EQ(o.code, 0) << o.err;
  const fs::path kept = dir / "guardados" / "mio.dsk";
  fs::create_directories(kept.parent_path());
  fs::rename(copy, kept);
  fs::create_symlink(kept, copy);

  const fs::path script_b = dir.write("b.json", typing_script("10 save \"b\"\nrun\n"));
  o = plena::test::run_executable(PLENUMBRA_EXE, plus3_run(dir, script_b, 2000, (dir / "cap").string()));
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.err.find("blanco.dsk: se abre su copia de trabajo de " + saves.string()), std::string::npos) << o.err;
  EXPECT_TRUE(fs::is_symlink(copy));
  std::set<std::string> names;
  EXPECT_TRUE(catalogue_of(read_bytes(kept), names));
  EXPECT_TRUE(names.contains("A")) << o.err;
  EXPECT_TRUE(names.contains("B")) << o.err;
  for (const auto& entry : fs::directory_iterator(saves)) EXPECT_NE(entry.path().extension(), ".lock") << entry.path();
}

// The machine's saves folder comes into being with the first file written there: a run
// that writes nothing to its disk, and one whose content is refused, make none.
TEST(MediaWriteProgram, RunsThatWriteNothingMakeNoSavesFolder) {
  TempDir dir;
  std::vector<std::uint8_t> disk;
  if (!plus3_root(dir, disk)) PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const fs::path script = dir.write("nada.json", R"({"schema_version":1,"inputs":[]})");
  auto o = plena::test::run_executable(PLENUMBRA_EXE, plus3_run(dir, script, 200, (dir / "cap").string()));
  EXPECT_EQ(o.code, 0) << o.err;
  const fs::path bad = dir.write("roto.tap", std::string_view("\x05"));
  o = plena::test::run_executable(PLENUMBRA_EXE, {"zx-spectrum-plus3", bad.string(), "-headless", "-frames", "10",
                                                  "-output", (dir / "cap").string(), "-datadir", dir.path().string()});
  EXPECT_NE(o.code, 0) << o.err;
  EXPECT_FALSE(fs::exists(dir / "saves")) << o.err;
}

// Replacing an output the user keeps: a link stays a link and the file it names gets the
// bytes, a private file stays private, and a file of the user's named like a temporary
// of the program's is left alone however old it is.
TEST(MediaWriteProgram, ReplacingAnOutputKeepsWhatTheUserHas) {
  TempDir dir;
  const fs::path real = dir.write("guardado/real.json", std::string_view("viejo"));
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(real, dir / "informe.json");
  const fs::path notes = dir.write("informe.json.tmp", std::string_view("notas"));
  fs::last_write_time(notes, fs::file_time_type::clock::now() - std::chrono::hours(3));
  const auto o =
      plena::test::run_executable(PLENUMBRA_EXE, {"test-pattern", "-headless", "-frames", "3", "-output",
                                                  (dir / "informe").string(), "-datadir", (dir / "raiz").string()});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(fs::is_symlink(dir / "informe.json"));
  EXPECT_NE(plena::test::read_text(real).find("\"machine\": \"test-pattern\""), std::string::npos);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(plena::test::read_text(notes), "notas");
}

// Capture names near the file system's limit: a prefix that leaves room for ".json" is
// written (the temporaries' names are cut), one that does not is refused before the run,
// naming the file and the reason.
TEST(MediaWriteProgram, LongCaptureNamesAreWrittenOrRefusedBeforeTheRun) {
  TempDir dir;
  const struct {
    std::size_t length;
    int code;
  } cases[] = {{250, 0}, {251, 7}};
  for (const auto& c : cases) {
    const fs::path prefix = dir / std::string(c.length, 'c');
    const auto o = plena::test::run_executable(PLENUMBRA_EXE, {"test-pattern", "-headless", "-frames", "3", "-output",
                                                               prefix.string(), "-datadir", (dir / "raiz").string()});
    EXPECT_EQ(o.code, c.code) << o.err;
    fs::path json = prefix;
    json += ".json";
    if (c.code == 0) {
      EXPECT_TRUE(fs::exists(json)) << o.err;
    } else {
      EXPECT_EQ(o.err, "error: no se pudo escribir: " + json.string() + ": el nombre es demasiado largo\n");
    }
  }
}

}  // namespace
