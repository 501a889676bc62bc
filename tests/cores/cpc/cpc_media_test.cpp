/*
 * Drives the CPC core through its C interface and the finished program through its command line,
 * and checks what comes out: text on the screen, picture CRCs, saved media, status codes and error
 * messages. The helpers run in a fixed order: text is typed, frames are run, and the screen is
 * read back as lines with the help of the machine's own ROM. Media tests save an image from one
 * core and load the bytes into a fresh one, so nothing but the image carries over. Tests of real
 * firmware depend on ROM files in the test data, while those of refusals and unit rules make do
 * with ROMs full of zeros.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cores/cpc/core_fixture.hpp"
#include "cores/cpc/program_road.hpp"
#include "cores/cpc/screen_text.hpp"
#include "media/dsk.hpp"
#include "media/dsk_fixture.hpp"
#include "support/picture.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"
#include "util/file_io.hpp"

namespace plena::cores::cpc {
namespace {

using test::add_real_roms;
using test::api;
using test::core_of;
using test::CoreInstance;
using test::RecordingHost;
using Bytes = std::vector<std::uint8_t>;

// Gives the first 16 KB of a ROM file, so a 32 KB file loses its upper half. An absent, unreadable
// or shorter file gives an empty vector rather than a failure.
Bytes lower_rom(const char* file) {
  const auto path = plena::test::testdata_file(std::string("roms/") + file);
  if (!path) return {};
  auto bytes = read_file(*path, 0x8000);
  return bytes && bytes->size() >= 0x4000 ? Bytes(bytes->begin(), bytes->begin() + 0x4000) : Bytes{};
}

// The ROM named here has to belong to the model under test, because its bytes are handed to
// screen_text along with the machine.
std::vector<std::string> screen(const CoreInstance& core, const char* rom) {
  return test::screen_text(*core_of(core).machine, lower_rom(rom));
}

plena::test::Picture picture(const CoreInstance& core) {
  plena_video_frame frame{};
  api().video(core.get(), &frame);
  return plena::test::picture_of(frame);
}

// Queues the text, then runs frame by frame until the typist has no keys left, for at most 2000
// frames. The 30 frames after that give the firmware time to act on the last key. A failed ASSERT
// here leaves only this helper, and the calling test goes on.
void type(CoreInstance& core, const std::string& text) {
  ASSERT_EQ(api().type_text(core.get(), text.c_str()), PLENA_STATUS_OK) << core.error();
  for (int frame = 0; frame < 2000 && !core_of(core).typist.idle(); ++frame) core.run_frames(1);
  core.run_frames(30);
}

// Runs until the screen shows the prompt `count` times.
bool wait_ready(CoreInstance& core, const char* rom, std::size_t count) {
  // Looks first and runs afterwards, so a prompt already on the screen costs no frames. The count
  // covers what is visible now: a line must be exactly "Ready", and one that has scrolled off no
  // longer counts.
  for (int frame = 0; frame < 1500; frame += 10) {
    const auto lines = screen(core, rom);
    if (static_cast<std::size_t>(std::count(lines.begin(), lines.end(), std::string("Ready"))) >= count) return true;
    core.run_frames(10);
  }
  // The last look comes after 1490 frames; the ten frames run after it are not examined.
  return false;
}

// Saves in two calls: with a null buffer the core only reports the length, then the same variable
// goes back in with a buffer of that size. The status of the first call is not checked, but the
// second one reports any failure. A successful save also clears the unit's modified flag, which
// the tape and disk tests rely on.
Bytes saved(const CoreInstance& core, std::uint32_t unit) {
  std::size_t length = 0;
  api().media_save(core.get(), unit, nullptr, &length);
  Bytes bytes(length);
  EXPECT_EQ(api().media_save(core.get(), unit, bytes.data(), &length), PLENA_STATUS_OK) << core.error();
  return bytes;
}

// After a person looked at the pictures of 150 frames (the banner and Ready). The program
// without a window shows the same picture.
TEST(CpcMedia, BootPictures) {
  // One CRC serves three checks: the core's picture, the program's reported value and the
  // program's capture file.
  struct Case {
    const char* id;
    const char* rom;
    const char* banner;
    const char* basic;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"cpc-464", "cpc464.rom", "Amstrad 64K Microcomputer", "BASIC 1.0", 0x66d104c5},
      {"cpc-6128", "cpc6128.rom", "Amstrad 128K Microcomputer", "BASIC 1.1", 0xa871cccb},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    // A model without its ROMs is passed over, so the other one is still tested.
    if (!add_real_roms(host, c.id)) continue;
    CoreInstance core(api(), c.id, host, plena::test::shipped_definition(c.id));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    core.run_frames(150);
    const auto lines = screen(core, c.rom);
    EXPECT_TRUE(test::shows(lines, c.banner)) << c.id;
    EXPECT_TRUE(test::shows(lines, c.basic)) << c.id;
    EXPECT_TRUE(test::shows(lines, "Ready")) << c.id;
    const std::string reference = std::string("cores/cpc/boot-") + c.id;
    EXPECT_TRUE(plena::test::matches_reference(reference, picture(core), c.crc));
    plena::test::TempDir root;
    // The program runs the same 150 frames as the core above; another count could catch the screen
    // at a different moment and the CRCs would not have to agree.
    const auto run = test::run_program(root, c.id, "", 150, "arranque");
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->code, 0) << run->err;
    // The report holds the CRC as text, so the number is written as eight lowercase hex digits
    // with leading zeros kept: 0x66d104c5 becomes "66d104c5".
    EXPECT_EQ(run->capture["video_crc32"], fmt::format("{:08x}", c.crc)) << c.id;
    EXPECT_TRUE(plena::test::capture_matches_reference(reference, root / "arranque.bmp", c.crc));
  }
}

// The program in a window on SDL's offscreen driver and software renderer, closing after
// 150 frames with a final capture. The CRC was kept after a person looked at the capture
// (the 6128's banner, BASIC 1.1 and Ready, scaled to the window).
TEST(CpcMedia, WindowRunCapturesReady) {
  if (!PLENUMBRA_WINDOW) GTEST_SKIP() << "built without the window";
  if (!plena::test::testdata_file("roms/cpc6128.rom") || !plena::test::testdata_file("roms/cpcados.rom")) {
    PLENA_SKIP_ABSENT() << "CPC 6128 ROMs absent";
  }
  // The ROMs go into a bios directory under the temporary root, and -datadir points the program at
  // that root, so the run does not depend on the user's own data directory.
  plena::test::TempDir root;
  std::filesystem::create_directories(root / "bios");
  for (const char* name : {"cpc6128.rom", "cpcados.rom"}) {
    std::filesystem::copy_file(*plena::test::testdata_file(std::string("roms/") + name), root / "bios" / name);
  }
  // Made before the program starts and kept until the test ends, so it covers the whole run.
  const plena::test::OffscreenWindowEnvironment offscreen;
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE,
      {"cpc-6128", "-frames", "150", "-capturefinal", (root / "ventana").string(), "-datadir", root.path().string()});
  // An ASSERT, because the lines below read files that a failed run may not have written.
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const auto capture = nlohmann::json::parse(plena::test::read_text(root / "ventana.json"));
  EXPECT_EQ(capture["frame"], 150);
  EXPECT_EQ(capture["video_crc32"], "07e38263");
  EXPECT_TRUE(plena::test::capture_matches_reference("cores/cpc/window-cpc-6128", root / "ventana.bmp", 0x07e38263));
}

// A program in two files saved through the firmware onto a new tape, then loaded on a
// fresh 464 with no key from the test: the core answers the second prompt itself.
TEST(CpcMedia, TapeSavedAndLoadedAgain) {
  RecordingHost host;
  if (!add_real_roms(host, "cpc-464")) PLENA_SKIP_ABSENT() << "cpc464.rom absent";
  host.medium_name = "prueba.cdt";
  // Declared outside the block so that the bytes outlive the core that wrote them.
  Bytes tape;
  {
    CoreInstance core(api(), "cpc-464", host, plena::test::shipped_definition("cpc-464"));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    core.run_frames(100);
    type(core, "10 RUN\"PARTE2\"\nSAVE\"PRUEBA\"\n\n");
    // The firmware still waits about ten seconds after the trapped records.
    ASSERT_TRUE(wait_ready(core, "cpc464.rom", 2));
    // The core asked the host just once for a medium to write on, and took the name the host gave
    // it.
    EXPECT_EQ(host.medium_requests, std::vector<std::string>{"cdt"});
    EXPECT_EQ(core_of(core).tape_file.file_name, "prueba.cdt");
    // Reusing line number 10 replaces the RUN line, so PARTE2 holds nothing but the PRINT.
    type(core, "10 PRINT \"PLENUMBRA\"\nRUN\n");
    EXPECT_TRUE(test::shows(screen(core, "cpc464.rom"), "PLENUMBRA"));
    type(core, "SAVE\"PARTE2\"\n\n");
    // Four prompts are expected: one from power on, one after the first SAVE, one after RUN and
    // one after this SAVE. Storing a numbered line prints none.
    ASSERT_TRUE(wait_ready(core, "cpc464.rom", 4));
    tape = saved(core, 0);
    // A second save must give the same bytes, so saving does not alter the tape.
    EXPECT_EQ(saved(core, 0), tape);
    const auto units = core.units();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_STREQ(units[0].medium, "prueba.cdt");
    EXPECT_EQ(units[0].modified, 0);
  }
  plena::test::TempDir dir;
  const auto file = dir.path() / "prueba.cdt";
  ASSERT_TRUE(write_file(file, tape).has_value());
  // The shell sends error output into the same pipe. If tzxlist is not installed, popen still
  // succeeds and the shell's message appears in the failure text of the count below.
  FILE* listing = popen(("tzxlist " + file.string() + " 2>&1").c_str(), "r");
  ASSERT_NE(listing, nullptr);
  std::string text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, listing) != nullptr) text += buffer;
  pclose(listing);
  std::size_t turbo = 0;
  // Searching again from one past each hit moves the loop on. Each of the two files is short
  // enough for one header record and one data record, so 2 x 2 = 4 blocks are expected.
  for (std::size_t at = text.find("Turbo"); at != std::string::npos; at = text.find("Turbo", at + 1)) ++turbo;
  EXPECT_EQ(turbo, 4u) << text;
  EXPECT_NE(text.find("263"), std::string::npos) << text;

  // The program loads it as its content with no key pressed.
  const auto run = test::run_program(dir, "cpc-464", file.string(), 900, "cinta");
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->code, 0) << run->err;
  // Looked at: the banner, both "Press PLAY then any key:" and "Loading ... block 1" pairs,
  // PLENUMBRA and Ready.
  EXPECT_EQ(run->capture["video_crc32"], "92fd448e");
  EXPECT_TRUE(plena::test::capture_matches_reference("cores/cpc/tape-program-cpc-464", dir / "cinta.bmp", 0x92fd448e));

  // The same tape is loaded with the shortcut and at real speed. Looks come every 50 frames, at
  // most 18 of them when fast (900 / 50) and 80 otherwise (4000 / 50), and stop as soon as the
  // word shows.
  for (const bool fast : {true, false}) {
    RecordingHost loader;
    add_real_roms(loader, "cpc-464");
    CoreInstance core(api(), "cpc-464", loader, plena::test::shipped_definition("cpc-464"));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    std::uint8_t out = 0;
    api().set_option(core.get(), "fast_load", fast ? "true" : "false", &out);
    ASSERT_EQ(core.load("prueba.cdt", tape), PLENA_STATUS_OK) << core.error();
    bool shown = false;
    for (int frame = 0; frame < (fast ? 900 : 4000) && !shown; frame += 50) {
      core.run_frames(50);
      shown = test::shows(screen(core, "cpc464.rom"), "PLENUMBRA");
    }
    EXPECT_TRUE(shown) << (fast ? "fast" : "real speed");
    // On failure the screen is printed line by line, to show how far the load got.
    if (!shown)
      for (const auto& line : screen(core, "cpc464.rom")) std::printf("|%s\n", line.c_str());
    if (fast) {
      // The host is told when fast loading begins and ends: the first notice must be 1 and the
      // last 0, so it is not left switched on.
      ASSERT_GE(loader.fast_load.size(), 2u);
      EXPECT_EQ(loader.fast_load.front(), 1);
      EXPECT_EQ(loader.fast_load.back(), 0);
    }
  }
}

TEST(CpcMedia, DiskSavedAndStartedAgain) {
  RecordingHost host;
  if (!add_real_roms(host, "cpc-6128")) PLENA_SKIP_ABSENT() << "CPC 6128 ROMs absent";
  Bytes disk;
  {
    CoreInstance core(api(), "cpc-6128", host, plena::test::shipped_definition("cpc-6128"));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    core.run_frames(100);
    // Empty content under a .dsk name asks for a new blank disk, and the last argument puts it in
    // unit 1.
    ASSERT_EQ(core.load("nuevo.dsk", {}, PLENA_MEDIA_NONE, 1), PLENA_STATUS_OK) << core.error();
    type(core, "10 PRINT \"PLENUMBRA\"\nSAVE\"DISC\"\n");
    // Gives the SAVE time to finish before the modified flag and the image are read.
    core.run_frames(200);
    const auto units = core.units();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1].modified, 1);
    // The save is what clears the flag, so the checks before and after it cannot change places.
    disk = saved(core, 1);
    EXPECT_EQ(core.units()[1].modified, 0);
  }
  RecordingHost fresh;
  add_real_roms(fresh, "cpc-6128");
  CoreInstance core(api(), "cpc-6128", fresh, plena::test::shipped_definition("cpc-6128"));
  // No unit is given and the test types nothing: the core finds the program in the directory and
  // types the command that the check below looks for.
  ASSERT_EQ(core.load("nuevo.dsk", disk), PLENA_STATUS_OK) << core.error();
  core.run_frames(600);
  const auto lines = screen(core, "cpc6128.rom");
  EXPECT_TRUE(test::shows(lines, "run\"DISC.BAS"));
  EXPECT_TRUE(test::shows(lines, "PLENUMBRA"));

  plena::test::TempDir dir;
  const auto file = dir.path() / "nuevo.dsk";
  ASSERT_TRUE(write_file(file, disk).has_value());
  const auto run = test::run_program(dir, "cpc-6128", file.string(), 600, "disco");
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->code, 0) << run->err;
  // Looked at: the banner, run"DISC.BAS, PLENUMBRA and Ready.
  EXPECT_EQ(run->capture["video_crc32"], "125d3649");
  EXPECT_TRUE(plena::test::capture_matches_reference("cores/cpc/disk-program-cpc-6128", dir / "disco.bmp", 0x125d3649));
}

// A system-format disk: 40 tracks of nine sectors numbered from 0x41, an empty directory,
// and a boot sector that prints through the firmware. With no program to run, the core
// types |cpm and AMSDOS starts the boot sector at 0x100.
Bytes system_disk() {
  // The text ends at its zero byte, and the program then loops at done, so control does not return
  // to the firmware and nothing else is printed.
  const auto image = plena::test::assemble_z80(R"(
        org 0x100
        ld hl, text
next:   ld a, (hl)
        or a
        jr z, done
        call 0xBB5A             ; TXT OUTPUT
        inc hl
        jr next
done:   jr done
text:   db "PLENUMBRA", 13, 10, 0
)");
  // An empty result tells the caller that the assembler gave no image, and the test is then
  // skipped.
  if (!image) return {};
  std::vector<media::test::FixtureTrack> tracks;
  for (std::uint8_t cylinder = 0; cylinder < 40; ++cylinder) {
    media::test::FixtureTrack track{cylinder, 0, false, {}};
    for (std::uint8_t id = 0x41; id <= 0x49; ++id) {
      // Size code 2 means 128 << 2 = 512 bytes, matching the data. The 0xE5 filler marks directory
      // entries as unused, which is what leaves the directory empty.
      track.sectors.push_back({cylinder, 0, id, 2, 0, 0, Bytes(512, 0xE5)});
    }
    tracks.push_back(std::move(track));
  }
  // The reference is taken only after every track is in place, since a later push_back could move
  // the tracks and leave it dangling.
  Bytes& boot = tracks[0].sectors[0].data;
  std::fill(boot.begin(), boot.end(), 0);
  // The image is indexed by address, so the code assembled at 0x100 starts 0x100 bytes in. It has
  // to fit in the 512 bytes of the sector.
  std::copy(image->begin() + 0x100, image->end(), boot.begin());
  return media::test::make_standard_dsk(1, 40, tracks);
}

TEST(CpcMedia, SystemDiskStartsItsBootSector) {
  RecordingHost host;
  if (!add_real_roms(host, "cpc-6128")) PLENA_SKIP_ABSENT() << "CPC 6128 ROMs absent";
  const Bytes disk = system_disk();
  if (disk.empty()) PLENA_SKIP_ABSENT() << "pasmo absent";
  CoreInstance core(api(), "cpc-6128", host, plena::test::shipped_definition("cpc-6128"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(core.load("sistema.dsk", disk), PLENA_STATUS_OK) << core.error();
  core.run_frames(400);
  const auto lines = screen(core, "cpc6128.rom");
  // Starting the boot sector clears the screen; its text is the first line.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "PLENUMBRA");
}

TEST(CpcMedia, RefusedContentLeavesTheMachineAlone) {
  RecordingHost host;
  // The firmware does not matter here, so zeros stand in for the ROM and the test needs no test
  // data.
  host.roms["cpc464.rom"] = Bytes(0x8000, 0);
  CoreInstance core(api(), "cpc-464", host, plena::test::shipped_definition("cpc-464"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  core.run_frames(3);
  // The CPU's clock is the witness: if a refused load reset the machine or ran it, the count
  // compared after the loads would differ.
  const auto before = core_of(core).machine->cpu.tstates;
  // The kind changes how content is judged. The same junk called "readme" is unrecognized when no
  // kind is given, but as a tape it is an unsupported format with an empty name. A null suggestion
  // means that the host must be told of no other machine.
  struct Case {
    const char* name;
    Bytes bytes;
    plena_media_kind kind;
    plena_status status;
    const char* message;
    const char* suggestion;
  };
  const Bytes junk(10, 0);
  // A properly formatted disk, so that the only reason left to refuse it is the 464's lack of a
  // drive.
  const auto disk = plena::media::new_formatted_disk({1, 40, 9, 0xC1, 2, 0x52, 0xE5, {}});
  ASSERT_TRUE(disk.has_value());
  // Another model is named only for what the family's reader takes.
  const Case cases[] = {
      {"game.DSK", *disk, PLENA_MEDIA_NONE, PLENA_STATUS_WRONG_MACHINE,
       "game.DSK: los discos necesitan una disquetera (cpc-6128)", "cpc-6128"},
      {"roto.DSK", junk, PLENA_MEDIA_NONE, PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "contenido no reconocido para el CPC: 'roto.DSK'", nullptr},
      {"juego.cpr", test::cpr_file({Bytes(0x4000, 0)}), PLENA_MEDIA_NONE, PLENA_STATUS_WRONG_MACHINE,
       "juego.cpr: los cartuchos son del CPC Plus y la GX4000 (gx4000)", "gx4000"},
      {"roto.cpr", junk, PLENA_MEDIA_NONE, PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "contenido no reconocido para el CPC: 'roto.cpr'", nullptr},
      {"readme", junk, PLENA_MEDIA_NONE, PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "contenido no reconocido para el CPC: 'readme'", nullptr},
      {"readme", junk, PLENA_MEDIA_TAPE, PLENA_STATUS_MEDIA_UNSUPPORTED,
       "formato '' todavia no soportado por el core amstrad-cpc", nullptr},
      {"cinta.cdt", junk, PLENA_MEDIA_DISK, PLENA_STATUS_MEDIA_UNSUPPORTED,
       "formato 'cdt' todavia no soportado por el core amstrad-cpc", nullptr},
  };
  for (const Case& c : cases) {
    // The host keeps adding names, so the list is emptied before each row.
    host.other_machines.clear();
    EXPECT_EQ(core.load(c.name, c.bytes, c.kind), c.status) << c.name;
    EXPECT_EQ(core.error(), c.message);
    EXPECT_EQ(host.other_machines, c.suggestion ? std::vector<std::string>{c.suggestion} : std::vector<std::string>{});
  }
  EXPECT_EQ(core.load("roto.cdt", Bytes(10, 0)), PLENA_STATUS_CONTENT_UNRECOGNIZED);
  EXPECT_EQ(core_of(core).machine->cpu.tstates, before);

  // A 464 snapshot goes to the 464; code 6 names no machine that would take it.
  RecordingHost other;
  other.roms["cpc6128.rom"] = Bytes(0x8000, 0);
  other.roms["cpcados.rom"] = Bytes(0x4000, 0);
  CoreInstance cpc6128(api(), "cpc-6128", other, plena::test::shipped_definition("cpc-6128"));
  // The second argument is the machine code stored in the snapshot: 0 is refused in favour of the
  // 464, 2 is accepted by the 6128, and 6 is not supported at all.
  EXPECT_EQ(cpc6128.load("a.sna", test::sna_file(2, 0, 64)), PLENA_STATUS_WRONG_MACHINE);
  EXPECT_EQ(other.other_machines, std::vector<std::string>{"cpc-464"});
  EXPECT_EQ(cpc6128.load("b.sna", test::sna_file(2, 2, 128)), PLENA_STATUS_OK) << cpc6128.error();
  EXPECT_EQ(cpc6128.load("c.sna", test::sna_file(3, 6, 64)), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(cpc6128.error(), "c.sna: el snapshot es de la GX4000, que no carga snapshots");
  // The list was not cleared between these loads, so a single entry shows that the last two added
  // no suggestion.
  EXPECT_EQ(other.other_machines, std::vector<std::string>{"cpc-464"});
}

TEST(CpcMedia, ThePlusTypesItsMenuKeyFirst) {
  RecordingHost host;
  host.roms["plus_en.bin"] = Bytes(0x20000, 0);
  CoreInstance core(api(), "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  // An empty tape is inserted only to be saved, which yields valid CDT bytes for the load below.
  core_of(core).insert_tape({}, {PLENA_MEDIA_TAPE, "x.cdt", {}}, "cdt");
  const Bytes tape = saved(core, 0);
  ASSERT_EQ(core.load("x.cdt", tape), PLENA_STATUS_OK) << core.error();
  // The expected sequence is the menu's keys followed by the tape's, so index `menu` is the first
  // tape key. Its wait grows by 50 over the configured one, leaving time after the menu choice.
  const auto keys = core_of(core).with_menu_keys(core_of(core).config.tape_boot_keys);
  const std::size_t menu = core_of(core).config.menu_boot_keys.size();
  ASSERT_GT(keys.size(), menu);
  EXPECT_EQ(keys[0].keys.key1, "f1");
  EXPECT_EQ(keys[menu].wait, core_of(core).config.tape_boot_keys[0].wait + 50);
  // The load itself must have queued keys; the list above is built separately, so this only proves
  // that typing is pending.
  EXPECT_FALSE(core_of(core).typist.idle());
}

TEST(CpcMedia, TheCartridgeSlotHasNoPosition) {
  RecordingHost host;
  host.roms["plus_en.bin"] = Bytes(0x20000, 0);
  CoreInstance core(api(), "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  // With four units, index 3 is the cartridge slot and index 4 does not exist. Both give the same
  // message, and only the status tells a unit without a position from a missing one.
  ASSERT_EQ(core.units().size(), 4u);
  plena_media_position position{};
  EXPECT_EQ(api().media_position(core.get(), 3, &position), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "media_position: esa unidad no es una cinta ni un disco");
  EXPECT_EQ(api().media_position(core.get(), 4, &position), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "media_position: esa unidad no es una cinta ni un disco");
}

TEST(CpcMedia, UnitOperations) {
  RecordingHost host;
  host.roms["cpc6128.rom"] = Bytes(0x8000, 0);
  host.roms["cpcados.rom"] = Bytes(0x4000, 0);
  CoreInstance core(api(), "cpc-6128", host, plena::test::shipped_definition("cpc-6128"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  const auto units = core.units();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_STREQ(units[0].label, "Cinta");
  EXPECT_STREQ(units[2].label, "Disco B");
  // An unknown order is an invalid argument, while a known order that the unit cannot carry out,
  // such as turning a tape over or playing a disk, is unsupported.
  EXPECT_EQ(api().media_control(core.get(), 0, 7), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "media_control: orden desconocida");
  EXPECT_EQ(api().media_control(core.get(), 0, PLENA_MEDIA_TURN_OVER), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "media_control: una cinta no se da vuelta");
  EXPECT_EQ(api().media_control(core.get(), 1, PLENA_MEDIA_PLAY), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(api().media_eject(core.get(), 4), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "media_eject: esa unidad no existe");

  // A tape of five blocks: five records of the firmware's writer.
  std::vector<media::TapeBlock> blocks;
  // Empty blocks are enough, because only their number matters to the seek and position checks.
  for (int i = 0; i < 5; ++i) blocks.emplace_back(media::DataBlock{});
  core_of(core).insert_tape(std::move(blocks), {PLENA_MEDIA_TAPE, "t.cdt", {}}, "cdt");
  ASSERT_EQ(api().media_control(core.get(), 0, PLENA_MEDIA_STOP), PLENA_STATUS_OK);
  // Blocks count from 0 in the call and from 1 in the message: with five blocks the last valid
  // index is 4, and asking for 5 is reported as block 6.
  EXPECT_EQ(api().media_seek(core.get(), 0, 5), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "media_seek: la cinta no tiene el bloque 6");
  EXPECT_EQ(api().media_seek(core.get(), 0, 3), PLENA_STATUS_OK);
  plena_media_position position{};
  ASSERT_EQ(api().media_position(core.get(), 0, &position), PLENA_STATUS_OK);
  EXPECT_EQ(position.position, 3u);
  EXPECT_EQ(position.length, 5u);
  EXPECT_EQ(api().media_seek(core.get(), 1, 0), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "media_seek: esa unidad no es una cinta");
  std::size_t length = 0;
  // Even the call that only asks for the length is refused when the drive is empty.
  EXPECT_EQ(api().media_save(core.get(), 1, nullptr, &length), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "media_save: esa unidad no tiene un disco");
  // A new disk takes its format from the name, so the extension alone is enough to refuse this
  // one.
  EXPECT_EQ(core.load("disco.trd", {}, PLENA_MEDIA_NONE, 2), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(core.error(), "disco nuevo: el CPC usa discos .dsk");
  EXPECT_EQ(core.load("nuevo.dsk", {}, PLENA_MEDIA_NONE, 2), PLENA_STATUS_OK);
  EXPECT_EQ(core.units()[2].loaded, 1);
  EXPECT_EQ(api().media_control(core.get(), 2, PLENA_MEDIA_PROTECT_ON), PLENA_STATUS_OK);
  EXPECT_EQ(core.units()[2].write_protected, 1);
  // The protection went with the disk it was set on: the next one comes unprotected.
  EXPECT_EQ(core.load("otro.dsk", {}, PLENA_MEDIA_NONE, 2), PLENA_STATUS_OK);
  EXPECT_EQ(core.units()[2].write_protected, 0);
  // Protection is set again to show that a write-protected disk can still be ejected.
  EXPECT_EQ(api().media_control(core.get(), 2, PLENA_MEDIA_PROTECT_ON), PLENA_STATUS_OK);
  EXPECT_EQ(api().media_eject(core.get(), 2), PLENA_STATUS_OK);
  EXPECT_EQ(core.units()[2].loaded, 0);
  EXPECT_EQ(api().media_eject(core.get(), 0), PLENA_STATUS_OK);
  EXPECT_EQ(core.units()[0].loaded, 0);
}

}  // namespace
}  // namespace plena::cores::cpc
