/*
 * Checks how data becomes searchable entries and how a folder becomes an index. The first tests
 * call add_member, rebuild_lookup and find directly on data in memory. The rest build folders on
 * disk and pass scan_bios_folder either no saved index or an earlier one, since both the changed
 * flag and the reuse of records depend on that comparison. Expected CRCs are computed from the
 * same rom_bytes seeds that filled the files.
 */
#include "archive/bios_index.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "archive/archive_fixtures.hpp"
#include "archive/bios_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "util/crc32.hpp"

namespace plena::archive {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::rom_bytes;

TEST(BiosIndexFile, AddMemberIndexesTheWholeMemberAndItsAlignedParts) {
  // A 16384-byte member gives itself and 2 + 4 + 8 parts. 6144 gives itself and three parts of
  // 2048, since 4096 does not divide it. 2048 is the smallest part, so it is not split. 1048576
  // gives 1 + 2 + ... + 512 = 1023 entries, while 1050624, just 2048 bytes more, is kept whole
  // only.
  const struct {
    std::size_t n;
    std::size_t entries;
  } cases[] = {{16384, 15}, {6144, 4}, {2048, 1}, {1048576, 1023}, {1050624, 1}, {100, 1}};
  for (const auto& c : cases) {
    BiosIndexFile file;
    file.add_member(BiosScanLimits{}, rom_bytes(c.n, 1), "m");
    EXPECT_EQ(file.entries.size(), c.entries) << c.n;
    EXPECT_EQ(file.members, std::vector<std::string>{"m"});
  }
}

TEST(BiosIndexFile, PartsFollowTheWholeEntryBySizeThenOffset) {
  const Bytes data = rom_bytes(6144, 2);
  BiosIndexFile file;
  // A one-byte member goes in first so that the entries under test must carry member index 1 and
  // not 0.
  file.add_member(BiosScanLimits{}, Bytes(1, 0), "uno");
  file.add_member(BiosScanLimits{}, data, "dos");
  const std::span<const std::uint8_t> d(data);
  const std::vector<BiosIndexEntry> expected = {
      {crc32_of(Bytes(1, 0)), 1, 0, 0},
      {crc32_of(d), 6144, 1, 0},
      {crc32_of(d.subspan(0, 2048)), 2048, 1, 0},
      {crc32_of(d.subspan(2048, 2048)), 2048, 1, 2048},
      {crc32_of(d.subspan(4096, 2048)), 2048, 1, 4096},
  };
  EXPECT_EQ(file.entries, expected);
}

// Empty data leaves no trace, not even the member's name.
TEST(BiosIndexFile, EmptyDataAddsNothing) {
  BiosIndexFile file;
  file.add_member(BiosScanLimits{}, {}, "vacio");
  EXPECT_TRUE(file.members.empty());
  EXPECT_TRUE(file.entries.empty());
}

TEST(BiosIndex, FindSortsByOffsetThenPathThenMember) {
  BiosIndex index;
  const Bytes rom = rom_bytes(2048, 3);
  Bytes dump = rom_bytes(2048, 4);
  // The ROM now sits in the second half of the dump and is found there as the aligned part at
  // offset 2048.
  dump.insert(dump.end(), rom.begin(), rom.end());
  BiosIndexFile zip{"b.zip", 1, 1, {}, {}};
  zip.add_member(BiosScanLimits{}, dump, "z.bin");
  zip.add_member(BiosScanLimits{}, rom, "y.rom");
  BiosIndexFile loose{"c.rom", 1, 1, {}, {}};
  loose.add_member(BiosScanLimits{}, rom, "");
  index.files = {zip, loose};
  // files was assigned directly, so the lookup has to be rebuilt before find can see the entries.
  index.rebuild_lookup();
  const std::uint32_t crc = crc32_of(rom);
  // Offset outranks path: the copy inside z.bin comes last although b.zip sorts before c.rom. The
  // order in which members were added does not matter either, as z.bin went in first.
  const std::vector<BiosCandidate> expected = {
      {crc, 2048, "b.zip", "y.rom", 0},
      {crc, 2048, "c.rom", "", 0},
      {crc, 2048, "b.zip", "z.bin", 2048},
  };
  EXPECT_EQ(index.find(crc, 2048), expected);
  // The size is part of the key, so a matching CRC with another length finds nothing.
  EXPECT_TRUE(index.find(crc, 2047).empty());
}

// Small limits so the edges are cheap to reach.
BiosScanLimits small_limits() {
  BiosScanLimits limits;
  limits.max_file_bytes = 4096;
  return limits;
}

// Keeps the order of the index, which the tests on path order rely on.
std::vector<std::string> paths_of(const BiosIndex& index) {
  std::vector<std::string> out;
  for (const auto& f : index.files) out.push_back(f.path);
  return out;
}

// The changed flag compares the result with the saved index: empty against empty is unchanged, no
// saved index counts as changed, and a missing folder behaves like an empty one, so losing a saved
// record is a change.
TEST(ScanBiosFolder, EmptyOrMissingFolder) {
  test::TempDir dir;
  fs::create_directories(dir / "bios");
  test::CapturedLog log;
  BiosIndex saved_empty;
  BiosIndex saved_one;
  saved_one.files.push_back({"a.rom", 1, 1, {}, {}});

  EXPECT_FALSE(scan_bios_folder(dir / "bios", &saved_empty, log.logger(), {}).changed);
  EXPECT_TRUE(scan_bios_folder(dir / "bios", nullptr, log.logger(), {}).changed);
  const BiosIndex missing = scan_bios_folder(dir / "nada", &saved_one, log.logger(), {});
  EXPECT_TRUE(missing.changed);
  EXPECT_TRUE(missing.files.empty());
  EXPECT_FALSE(scan_bios_folder(dir / "nada", &saved_empty, log.logger(), {}).changed);
}

// The limit is inclusive: 4096 bytes are indexed and 4097 are not. Oversized and empty files still
// get a record with path and size but no members.
TEST(ScanBiosFolder, LooseFilesUpToTheSizeLimitAreIndexed) {
  test::TempDir dir;
  dir.write("bios/edge.bin", rom_bytes(4096, 1));
  const fs::path over = dir.write("bios/over.bin", rom_bytes(4097, 2));
  dir.write("bios/empty.bin", std::string_view{});
  test::CapturedLog log;
  const BiosIndex index = scan_bios_folder(dir / "bios", nullptr, log.logger(), small_limits());
  EXPECT_EQ(paths_of(index), (std::vector<std::string>{"edge.bin", "empty.bin", "over.bin"}));
  // The whole 4096 bytes and their two 2048-byte halves.
  EXPECT_EQ(index.files[0].entries.size(), 2u + 1u);
  EXPECT_TRUE(index.files[1].members.empty());
  EXPECT_TRUE(index.files[2].members.empty());
  EXPECT_EQ(index.files[2].size, 4097u);
  EXPECT_TRUE(log.has(LogLevel::debug, "bios: se ignora " + over.string() + " (demasiado grande)"));
  EXPECT_TRUE(log.has(LogLevel::debug, "bios: 3 archivos (0 sin cambios), 3 entradas"));
}

TEST(ScanBiosFolder, TwoRomsInOneDumpAreFoundAtTheirOffsets) {
  test::TempDir dir;
  const Bytes low = rom_bytes(16384, 1), high = rom_bytes(16384, 2);
  Bytes dump = low;
  dump.insert(dump.end(), high.begin(), high.end());
  dir.write("bios/dump.bin", dump);
  test::CapturedLog log;
  const BiosIndex index = scan_bios_folder(dir / "bios", nullptr, log.logger(), {});
  EXPECT_EQ(index.find(crc32_of(low), 16384), (std::vector<BiosCandidate>{{crc32_of(low), 16384, "dump.bin", "", 0}}));
  EXPECT_EQ(index.find(crc32_of(high), 16384),
            (std::vector<BiosCandidate>{{crc32_of(high), 16384, "dump.bin", "", 16384}}));
}

TEST(ScanBiosFolder, ArchivesMembersAndTheirFailures) {
  test::TempDir dir;
  dir.write("src/a.rom", rom_bytes(2048, 1));
  dir.write("src/sub/b.rom", rom_bytes(3000, 2));
  fs::create_directories(dir / "bios");
  // Running zip from inside src keeps the member names relative, and && makes the assertion fail
  // if any step does.
  ASSERT_TRUE(test::run_quiet("cd " + test::quoted(dir / "src") +
                              " && zip -q -r ../bios/r.zip a.rom sub && 7z a ../bios/s.7z a.rom"));
  auto bad = test::make_zip({{"mal.rom", rom_bytes(10, 3), 0, 0}, {"bien.rom", rom_bytes(20, 4), 0, 0}});
  // The local header is 30 bytes and the name mal.rom 7, so this flips a bit in the first byte of
  // the stored data and the CRC in the headers no longer matches.
  bad.bytes[bad.local_offsets[0] + 30 + 7] ^= 1;
  const fs::path bad_path = dir.write("bios/bad.zip", bad.bytes);
  const fs::path broken = dir.write("bios/roto.7z", test::bytes_of("no soy un 7z"));
  test::CapturedLog log;
  const BiosIndex index = scan_bios_folder(dir / "bios", nullptr, log.logger(), {});
  ASSERT_EQ(paths_of(index), (std::vector<std::string>{"bad.zip", "r.zip", "roto.7z", "s.7z"}));
  // One damaged member does not cost the archive its other members.
  EXPECT_EQ(index.files[0].members, std::vector<std::string>{"bien.rom"});
  // zip -r also stores an entry for the folder sub itself, which is not listed as a member.
  EXPECT_EQ(index.files[1].members, (std::vector<std::string>{"a.rom", "sub/b.rom"}));
  EXPECT_TRUE(index.files[2].members.empty());
  EXPECT_EQ(index.files[3].members, std::vector<std::string>{"a.rom"});
  EXPECT_EQ(log.at(LogLevel::warn), (std::vector<std::string>{
                                        "bios: se ignora " + bad_path.string() + ": mal.rom: CRC32 no coincide",
                                        "bios: se ignora " + broken.string() + ": no es un .7z",
                                    }));

  // Recorded failures are not tried again while the files stay as they are.
  test::CapturedLog again;
  const BiosIndex second = scan_bios_folder(dir / "bios", &index, again.logger(), {});
  EXPECT_FALSE(second.changed);
  EXPECT_TRUE(again.at(LogLevel::warn).empty());
  EXPECT_EQ(second.files, index.files);
}

TEST(ScanBiosFolder, UnchangedSizeAndTimeKeepTheSavedRecord) {
  test::TempDir dir;
  const fs::path rom = dir.write("bios/a.rom", rom_bytes(2048, 1));
  test::CapturedLog log;
  const BiosIndex first = scan_bios_folder(dir / "bios", nullptr, log.logger(), {});
  // Putting the old time back after writing other bytes of the same length leaves size and time as
  // the scan first saw them, so the stale record is kept. This shows that the contents are not
  // read again.
  const auto time = fs::last_write_time(rom);
  dir.write("bios/a.rom", rom_bytes(2048, 2));
  fs::last_write_time(rom, time);
  const BiosIndex second = scan_bios_folder(dir / "bios", &first, log.logger(), {});
  EXPECT_FALSE(second.changed);
  EXPECT_EQ(second.files, first.files);
  EXPECT_TRUE(log.has(LogLevel::debug, "bios: 1 archivos (1 sin cambios), 1 entradas"));

  // Renaming keeps size and time, but records are matched by path, so b.rom is read afresh and
  // gets the CRC of the second contents.
  fs::rename(rom, dir / "bios/b.rom");
  const BiosIndex moved = scan_bios_folder(dir / "bios", &second, log.logger(), {});
  EXPECT_TRUE(moved.changed);
  EXPECT_EQ(paths_of(moved), std::vector<std::string>{"b.rom"});
  EXPECT_EQ(moved.files[0].entries[0].crc32, crc32_of(rom_bytes(2048, 2)));
}

TEST(ScanBiosFolder, LastWriteTimeIsCountedIn100NanosecondTicksFrom1601) {
  test::TempDir dir;
  const fs::path rom = dir.write("bios/a.rom", "x");
  using namespace std::chrono;
  fs::last_write_time(rom, file_clock::from_sys(sys_days{year{2000} / 1 / 1} + microseconds{5}));
  test::CapturedLog log;
  // From 1601 to 2000 there are 145731 days, or 12591158400 seconds, which is 125911584000000000
  // ticks; the 5 microseconds add 50.
  EXPECT_EQ(scan_bios_folder(dir / "bios", nullptr, log.logger(), {}).files[0].mtime, 125911584000000050);
}

TEST(ScanBiosFolder, PathOrderPutsTheSeparatorFirst) {
  test::TempDir dir;
  for (const char* name : {"a.rom", "a-b.rom", "a/x.rom", "B.rom", "a/b/c.rom"})
    dir.write(fs::path("bios") / name, "x");
  test::CapturedLog log;
  const BiosIndex index = scan_bios_folder(dir / "bios", nullptr, log.logger(), {});
  // In plain byte order '-' and '.' come before '/', which would put a-b.rom and a.rom ahead of
  // the folder a. Here the separator ranks lowest, so the contents of a come first. Case counts,
  // so B.rom precedes them all.
  EXPECT_EQ(paths_of(index), (std::vector<std::string>{"B.rom", "a/b/c.rom", "a/x.rom", "a-b.rom", "a.rom"}));
}

// Reaching the limit is not a failure: the scan returns the two records it has and warns once.
TEST(ScanBiosFolder, StopsAtTheFileLimit) {
  test::TempDir dir;
  for (const char* name : {"1", "2", "3"}) dir.write(fs::path("bios") / name, "x");
  BiosScanLimits limits;
  limits.max_files = 2;
  test::CapturedLog log;
  const BiosIndex index = scan_bios_folder(dir / "bios", nullptr, log.logger(), limits);
  EXPECT_EQ(index.files.size(), 2u);
  EXPECT_EQ(log.at(LogLevel::warn), std::vector<std::string>{"bios: mas de 2 archivos; se indexan solo los primeros"});
}

TEST(ScanBiosFolder, LinkedFilesCountButLinkedFoldersAreNotEntered) {
  test::TempDir dir;
  dir.write("fuera/dentro.rom", "x");
  const fs::path target = dir.write("fuera/uno.rom", "y");
  fs::create_directories(dir / "bios");
  // The linked folder holds dentro.rom, which would appear in the index if the scan followed the
  // link.
  fs::create_directory_symlink(dir / "fuera", dir / "bios/enlace");
  fs::create_symlink(target, dir / "bios/uno.rom");
  test::CapturedLog log;
  const BiosIndex index = scan_bios_folder(dir / "bios", nullptr, log.logger(), {});
  EXPECT_EQ(paths_of(index), std::vector<std::string>{"uno.rom"});
  // A linked file is read through to its target and indexed as a loose file under the link's own
  // path.
  EXPECT_EQ(index.files[0].members, std::vector<std::string>{""});
}

}  // namespace
}  // namespace plena::archive
