#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "cpu/sandbox_bus.hpp"
#include "cpu/z80.hpp"
#include "media/dsk.hpp"
#include "media/msx_boot_program.hpp"
#include "media/msx_disk.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace plena::media {
namespace {

std::vector<std::uint8_t> to_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Gives the full path of a program in /usr/bin, or an empty string if it is absent, which the
// callers take as the sign to skip.
std::string tool(const char* name) {
  const std::filesystem::path path = std::filesystem::path("/usr/bin") / name;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

TEST(MsxDisk, GeometryFromSizeBootSectorOrMediaByte) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::int32_t code = -1;  // -1: read
    std::string message;
    std::uint32_t sides = 0, cylinders = 0, sectors = 0;
  };
  const auto sized = [](std::size_t size) { return std::vector<std::uint8_t>(size, 0); };
  // Builds a file whose boot sector states the geometry: sectors per track in the word at 0x18 and
  // heads in the word at 0x1A, low byte first.
  const auto boot = [](std::size_t size, std::uint16_t per_track, std::uint16_t heads) {
    std::vector<std::uint8_t> f(size, 0);
    f[0] = 0xEB;
    f[0x18] = static_cast<std::uint8_t>(per_track);
    f[0x19] = static_cast<std::uint8_t>(per_track >> 8);
    f[0x1A] = static_cast<std::uint8_t>(heads);
    f[0x1B] = static_cast<std::uint8_t>(heads >> 8);
    return f;
  };
  // Puts the media byte at 0x200, the first byte of the second sector, and leaves the boot sector
  // blank.
  const auto media = [](std::size_t size, std::uint8_t byte) {
    std::vector<std::uint8_t> f(size, 0);
    f[0x200] = byte;
    return f;
  };
  // Cylinders are the file size over the bytes of a cylinder, rounded up: 737280 − 512 still gives
  // 80. Media byte 0xF8 means one side of 9 sectors, 4608 bytes, so 737280 bytes would be 160
  // cylinders and are refused. A heads word of 0 or a sectors word of 256 is ignored and the size
  // decides, while 3 heads or 11 sectors are taken as meant and give an error.
  const Case cases[] = {
      {"360 KB", sized(368640), -1, "", 1, 80, 9},
      {"720 KB", sized(737280), -1, "", 2, 80, 9},
      {"a partial cylinder", sized(737280 - 512), -1, "", 2, 80, 9},
      {"media 0xF8", media(737280, 0xF8), 2, ".dsk: 160 cilindros (como mucho 85)"},
      {"media 0xF9", media(368640, 0xF9), -1, "", 2, 40, 9},
      {"media 0xFA", media(327680, 0xFA), -1, "", 1, 80, 8},
      {"media 0xF7 is no media byte", media(368640, 0xF7), -1, "", 1, 80, 9},
      {"3 heads", boot(737280, 9, 3), 2, ".dsk: 3 caras (el MSX usa una o dos)"},
      {"18 sectors", boot(737280, 18, 2), 2, ".dsk: 18 sectores por pista no entran en una pista"},
      {"11 sectors", boot(737280, 11, 2), 2, ".dsk: 11 sectores por pista no entran en una pista"},
      {"10 sectors", boot(819200, 10, 2), -1, "", 2, 80, 10},
      {"8 sectors, one side", boot(163840, 8, 1), -1, "", 1, 40, 8},
      {"heads word 0 falls back", boot(368640, 9, 0), -1, "", 1, 80, 9},
      {"sectors word 256 falls back", boot(737280, 256, 2), -1, "", 2, 80, 9},
      {"1000 bytes", sized(1000), 1, ".dsk: 1000 bytes no son sectores enteros de 512"},
      {"5 bytes", sized(5), 1, ".dsk: 5 bytes no son sectores enteros de 512"},
      {"0 bytes", sized(0), 1, ".dsk: 0 bytes no son sectores enteros de 512"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = read_msx_dsk(c.file, {});
    if (c.code >= 0) {
      ASSERT_FALSE(image);
      EXPECT_EQ(image.error().code, c.code);
      EXPECT_EQ(image.error().message, c.message);
      continue;
    }
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->sides, c.sides);
    EXPECT_EQ(image->cylinders, c.cylinders);
    const auto sectors = decode_track_sectors(image->tracks.at(0));
    ASSERT_EQ(sectors.size(), c.sectors);
    for (std::size_t i = 0; i < sectors.size(); ++i) {
      EXPECT_EQ(sectors[i].sector, i + 1);
      EXPECT_EQ(sectors[i].size_code, 2);
      EXPECT_FALSE(sectors[i].data_crc_error);
    }
    // The large layout: index mark area 32, gap1 16, slots of 598 cells.
    if (c.sectors == 10) {
      // Ten sectors need the tighter slots: 32 + 16 + 10 × 598 = 6028 cells, within 6250. Eleven
      // would take 6578 for the slots alone, in line with the refusal in the table.
      EXPECT_EQ(sectors[1].data_offset - sectors[0].data_offset, 598u);
    }
    if (c.sectors == 9) {
      EXPECT_EQ(sectors[1].data_offset - sectors[0].data_offset, 628u);
    }
  }
}

TEST(MsxDisk, BlankDiskReadsAndSavesTheSame) {
  const std::vector<std::uint8_t> blank = new_msx_disk();
  ASSERT_EQ(blank.size(), 737280u);
  // The boot program sits at 0x1E of the first sector, behind the disk's parameters.
  EXPECT_TRUE(std::equal(msx_boot_program.begin(), msx_boot_program.end(), blank.begin() + 0x1E));
  EXPECT_EQ(blank[0x15], 0xF9);
  // The system area ends at 0x1C00, which is 14 sectors: the boot sector, two FATs of 3 and a
  // directory of 7. The 0xE5 filler starts right after it.
  EXPECT_EQ(blank[0x1BFF], 0x00);
  EXPECT_EQ(blank[0x1C00], 0xE5);
  const auto image = read_msx_dsk(blank, {});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->sides, 2u);
  EXPECT_EQ(image->cylinders, 80u);
  // Track 159 is cylinder 79 on side 1, the last of the disk, as the two sides of a cylinder lie
  // next to each other.
  EXPECT_EQ(decode_track_sectors(image->tracks[159]).size(), 9u);
  const auto saved = write_msx_dsk(*image, blank);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, blank);
  // The same bytes must come out with no earlier file to go by, so the image alone is enough for a
  // raw save.
  EXPECT_EQ(*write_msx_dsk(*image, {}), blank);
}

TEST(MsxDisk, RawSaveFaults) {
  const std::vector<std::uint8_t> blank = new_msx_disk();
  DiskImage image = *read_msx_dsk(blank, {});
  // Track index is cylinder × 2 + side, here cylinder 50, side 0, as the message below names them.
  DiskTrack& track = image.tracks[50 * 2 + 0];
  const auto sectors = decode_track_sectors(track);
  // Sector IDs count from 1, so index 3 is sector 4. The mark is the cell just before the data;
  // without it the ID is left with no data and a raw file, which has no way to note a gap, cannot
  // be written.
  track.data[sectors[3].data_offset - 1] = 0x00;  // the data mark of sector 4 gone
  auto saved = write_msx_dsk(image, blank);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, 2);
  EXPECT_EQ(saved.error().message, ".dsk: a la pista 50 de la cara 0 le falta el sector 4 de 512 bytes");

  DiskImage empty(2, 80, 6250);
  saved = write_msx_dsk(empty, {});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, ".dsk: la pista 0 no tiene sectores de 512 bytes");
}

TEST(MsxDisk, SignedFilesGoThroughTheDskReaderAndWriter) {
  NewDiskFormat format;
  format.sides = 2;
  format.cylinders = 80;
  const auto dsk = new_formatted_disk(format);
  ASSERT_TRUE(dsk);
  const auto image = read_msx_dsk(*dsk, {});
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->cylinders, 80u);
  // The second argument decides the form of the save: with a signed file the .dsk writer is used,
  // and with a raw one plain sectors are written.
  const auto saved = write_msx_dsk(*image, *dsk);
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::string(saved->begin(), saved->begin() + 8), "EXTENDED");
  EXPECT_EQ(*saved, *dsk);
  // A raw file saved with no signature stays raw even when the image came from elsewhere.
  EXPECT_EQ(write_msx_dsk(*image, new_msx_disk())->size(), 80u * 2 * 9 * 512);
  auto bad = *dsk;
  bad[0x31] = 3;
  // This is the wording of the .dsk reader, not the MSX message about 3 heads, which shows that
  // the signature is looked at first.
  EXPECT_EQ(read_msx_dsk(bad, {}).error().message, "geometria no valida: 3 caras, 80 cilindros");
}

// Assembles the source and compares it with the byte array built into the program, so a change to
// one without the other fails here.
TEST(MsxDisk, BootProgramIsItsAssembledSource) {
  const std::string pasmo = tool("pasmo");
  if (pasmo.empty()) PLENA_SKIP_ABSENT() << "pasmo absent";
  test::TempDir dir;
  const auto out = dir / "boot.bin";
  const auto run = test::run_executable(
      pasmo, {(std::filesystem::path(PLENUMBRA_SOURCE_DIR) / "media/msx_boot_program.asm").string(), out.string()});
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  const auto bytes = to_bytes(test::read_text(out));
  ASSERT_EQ(bytes.size(), msx_boot_program.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), msx_boot_program.begin()));
}

// The boot sector at 0xC000 on a flat 64 KB machine whose disk BDOS at 0xF37D is a stub.
struct BootRun {
  std::string printed;
  int keys = 0;
  int opens = 0;
  std::uint16_t end_pc = 0;
  std::vector<std::uint8_t> loaded;
};

// Steps the CPU from the boot program's entry and answers calls to 0xF37D in C++ instead of
// running code there. file_present says whether the system file can be opened at the start, and
// file_after_key makes it appear once a key has been read.
BootRun run_boot(std::uint8_t entry_a, bool file_present, bool file_after_key,
                 const std::vector<std::uint8_t>& system_file) {
  BootRun result;
  auto memory = std::make_unique<std::array<std::uint8_t, 0x10000>>();
  memory->fill(0);
  const std::vector<std::uint8_t> disk = new_msx_disk();
  std::copy_n(disk.begin(), 512, memory->begin() + 0xC000);
  chips::SandboxBus bus(*memory, 0);
  chips::Z80<chips::SandboxBus> cpu(bus);
  // The sector is loaded at 0xC000 and its program starts at 0x1E within it. A, the high byte of
  // AF, carries the entry value under test.
  cpu.pc = 0xC01E;
  cpu.sp = 0xE000;
  cpu.af = static_cast<std::uint16_t>(entry_a << 8);
  auto& m = *memory;
  std::uint16_t dma = 0x0080;
  // The limit ends a run that never reaches an exit; end_pc then stays 0 and the test fails
  // instead of hanging.
  while (cpu.tstates < 10'000'000) {
    if (cpu.pc == 0x0100 || cpu.pc == 0x4022) {
      result.end_pc = cpu.pc;
      break;
    }
    if (cpu.pc != 0xF37D) {
      cpu.step();
      continue;
    }
    // The function number is in register C, the low byte of BC.
    const std::uint8_t function = static_cast<std::uint8_t>(cpu.bc);
    std::uint8_t a = 0;
    if (function == 0x0F) {
      ++result.opens;
      // DE points to a file control block: a drive byte, then eleven characters of name and
      // extension padded with blanks.
      const bool named = std::memcmp(&m[cpu.de + 1], "MSXDOS  SYS", 11) == 0;
      a = named && file_present ? 0x00 : 0xFF;
      if (a == 0) {
        const auto size = static_cast<std::uint32_t>(system_file.size());
        // A successful open fills in the file size at offset 16 of the block.
        std::memcpy(&m[cpu.de + 16], &size, 4);
      }
    } else if (function == 0x1A) {
      dma = cpu.de;
    } else if (function == 0x27) {
      // Block read: the record size is the word at offset 14 of the control block and HL is the
      // number of records. The product is capped at the file's size, so a request for more than
      // the file holds copies just the file to the address set by function 0x1A.
      const std::uint16_t record = static_cast<std::uint16_t>(m[cpu.de + 14] | m[cpu.de + 15] << 8);
      const std::size_t count = std::min<std::size_t>(std::size_t{cpu.hl} * record, system_file.size());
      std::copy_n(system_file.begin(), count, m.begin() + dma);
    } else if (function == 0x09) {
      for (std::uint16_t p = cpu.de; m[p] != '$'; ++p) result.printed.push_back(static_cast<char>(m[p]));
    } else if (function == 0x08) {
      ++result.keys;
      file_present = file_present || file_after_key;
      a = ' ';
    }
    cpu.af = static_cast<std::uint16_t>(a << 8 | (cpu.af & 0xFF));
    // Acts as the RET of the call: takes the return address from the stack, low byte first, and
    // moves SP up by two. The line before replaces A with the result and keeps the flags.
    cpu.pc = static_cast<std::uint16_t>(m[cpu.sp] | m[(cpu.sp + 1) & 0xFFFF] << 8);
    cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
  }
  result.loaded.assign(m.begin() + 0x100, m.begin() + 0x100 + system_file.size());
  return result;
}

TEST(MsxDisk, BootProgramLoadsTheSystemOrReportsTheFault) {
  std::vector<std::uint8_t> system_file(2560);
  for (std::size_t i = 0; i < system_file.size(); ++i) system_file[i] = static_cast<std::uint8_t>(i * 13 + 1);

  BootRun run = run_boot(0xFF, true, false, system_file);
  EXPECT_EQ(run.end_pc, 0x0100);
  EXPECT_EQ(run.loaded, system_file);
  EXPECT_EQ(run.printed, "");

  // With A at 0 and no system file the program leaves through 0x4022 without a message or a wait
  // for a key.
  run = run_boot(0x00, false, false, system_file);
  EXPECT_EQ(run.end_pc, 0x4022);
  EXPECT_EQ(run.printed, "");
  EXPECT_EQ(run.keys, 0);

  // With another value in A the fault is printed and a key awaited. The stub supplies the file at
  // that point, so the second open succeeds and the load goes through.
  run = run_boot(0x01, false, true, system_file);
  EXPECT_EQ(run.printed, "Boot error\r\nPress any key for retry\r\n");
  EXPECT_EQ(run.keys, 1);
  EXPECT_EQ(run.opens, 2);
  EXPECT_EQ(run.end_pc, 0x0100);
  EXPECT_EQ(run.loaded, system_file);
}

TEST(MsxDisk, MtoolsReadsTheBlankDiskAndAFileSurvivesARawSave) {
  const std::string mdir = tool("mdir");
  const std::string mcopy = tool("mcopy");
  if (mdir.empty() || mcopy.empty()) PLENA_SKIP_ABSENT() << "mtools absent";
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  test::TempDir dir;
  const auto disk = dir.write("blank.dsk", new_msx_disk());
  auto run = test::run_executable(mdir, {"-i", disk.string(), "::"});
  EXPECT_NE(run.out.find("No files"), std::string::npos) << run.out << run.err;
  // 1440 sectors less the 14 of the system area leave 1426, and 1426 × 512 = 730112.
  EXPECT_NE(run.out.find("730 112 bytes free"), std::string::npos) << run.out;

  std::string content;
  // 5000 bytes take 10 sectors, one more than a track holds, so the file must survive being split
  // over tracks.
  for (int i = 0; i < 5000; ++i) content.push_back(static_cast<char>('A' + i % 26));
  const auto source = dir.write("HELLO.TXT", content);
  run = test::run_executable(mcopy, {"-i", disk.string(), source.string(), "::HELLO.TXT"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto written = to_bytes(test::read_text(disk));
  const auto image = read_msx_dsk(written, {});
  ASSERT_TRUE(image);
  const auto saved = write_msx_dsk(*image, written);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, written);
  // Reads the file back from the saved copy, not from the disk mcopy wrote, so the content has
  // gone through the image.
  const auto copy = dir.write("copy.dsk", *saved);
  const auto out = dir / "out.txt";
  run = test::run_executable(mcopy, {"-i", copy.string(), "::HELLO.TXT", out.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(test::read_text(out), content);
}

}  // namespace
}  // namespace plena::media
