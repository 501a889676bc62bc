/*
 * Checks how a machine's list of BIOS entries is turned into ROM images. A scan of the bios folder
 * yields an index, resolve_bios looks up each entry's CRC there, reads the bytes from a loose
 * file, an archive member or a slice of a dump, and returns the images or one message listing what
 * is missing. The index is a snapshot, so several tests change files after the scan to see how
 * outdated candidates are handled. Logged lines are compared word for word, because they show
 * which source was used or rejected.
 */
#include "archive/rom_set.hpp"

#include <gtest/gtest.h>

#include "archive/archive_fixtures.hpp"
#include "archive/bios_cache.hpp"
#include "archive/bios_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "util/crc32.hpp"

namespace plena::archive {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::rom_bytes;

// The seed stands for the ROM's identity: equal seeds give equal bytes and so equal CRCs. The
// default size must stay equal to the 16384 that entry() declares.
Bytes rom(std::uint32_t seed, std::size_t size = 16384) { return rom_bytes(size, seed); }

// The CRC is computed from the seed's ROM, so whether an entry can be found depends only on the
// seed, not on the name. Seeds 1 to 6 exist in BiosFolder; an entry with seed 7 or more counts as
// missing.
BiosEntry entry(std::string name, std::uint32_t seed, std::string variant = {}, bool required = true) {
  return BiosEntry{std::move(name), 16384, crc32_of(rom(seed)), required, {}, std::move(variant)};
}

// A bios folder with ROMs 1 to 6 laid out every way a user may keep them; 7 and up are absent.
struct BiosFolder {
  test::TempDir dir;
  test::CapturedLog log;
  BiosIndex index;

  // The src folder lies outside bios/ and is not scanned, so ROMs 2, 3 and 4 can be reached only
  // through the archives made from it.
  BiosFolder() {
    dir.write("bios/otro_nombre.bin", rom(1));
    dir.write("src/b.rom", rom(2));
    dir.write("src/c.rom", rom(3));
    dir.write("src/d.rom", rom(4));
    // ROMs 5 and 6 back to back make a file of 32768 bytes whose second ROM starts at offset
    // 16384. Neither CRC is that of the whole file, so the scan has to index the halves too.
    Bytes dump = rom(5);
    const Bytes high = rom(6);
    dump.insert(dump.end(), high.begin(), high.end());
    dir.write("bios/sub/dump.bin", dump);
    // EXPECT rather than ASSERT, because the fatal macros return from the function and cannot be
    // used in a constructor. If a tool fails here, the test goes on with a folder that lacks the
    // archives.
    EXPECT_TRUE(test::run_quiet("cd " + test::quoted(dir / "src") +
                                " && zip -q ../bios/roms.zip b.rom && 7z a ../bios/set.7z c.rom d.rom"));
    rescan();
  }
  fs::path bios() const { return dir / "bios"; }
  // Must be called again after a change on disk if the index is to see it; leaving it out is how a
  // test gets a stale index.
  void rescan() { index = scan_bios_folder(bios(), nullptr, log.logger(), {}); }
  // Resolves against the index held now, which may be older than the folder. The level passed to
  // the logger lets a test silence the debug lines.
  std::expected<std::vector<RomImage>, std::string> resolve(std::string_view id, const std::vector<BiosEntry>& bios,
                                                            LogLevel level = LogLevel::debug) {
    return resolve_bios(id, bios, index, this->bios(), log.logger(level), BiosScanLimits{});
  }
};

TEST(ResolveBios, FindsRomsLooseZippedIn7zAndAsPartsOfADump) {
  BiosFolder folder;
  const std::vector<BiosEntry> bios = {entry("a.rom", 1), entry("b.rom", 2), entry("c.rom", 3),
                                       entry("d.rom", 4), entry("e.rom", 5), entry("f.rom", 6)};
  auto images = folder.resolve("m", bios);
  ASSERT_TRUE(images) << images.error();
  ASSERT_EQ(images->size(), 6u);
  // Images come back in the order of the entries, so position i holds the ROM of seed i + 1.
  for (std::uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ((*images)[i].name, bios[i].name);
    EXPECT_EQ((*images)[i].crc32, bios[i].crc32);
    EXPECT_EQ((*images)[i].bytes, rom(i + 1)) << bios[i].name;
  }
  // Origins are given relative to the bios folder. An archive member is written after a colon, as
  // in set.7z:c.rom, while half of a dump shows only the dump's path.
  EXPECT_TRUE(
      folder.log.has(LogLevel::debug, fmt::format("bios: a.rom ({:08x}) desde otro_nombre.bin", bios[0].crc32)));
  EXPECT_TRUE(folder.log.has(LogLevel::debug, fmt::format("bios: c.rom ({:08x}) desde set.7z:c.rom", bios[2].crc32)));
  EXPECT_TRUE(folder.log.has(LogLevel::debug, fmt::format("bios: f.rom ({:08x}) desde sub/dump.bin", bios[5].crc32)));
  EXPECT_TRUE(folder.log.at(LogLevel::warn).empty());
}

TEST(ResolveBios, MissingSpectrum128kRomsGiveTheMessageWordForWord) {
  test::TempDir dir;
  fs::create_directories(dir / "bios");
  test::CapturedLog log;
  // The folder is empty, so every entry is absent. Both variants lack two ROMs, and the tie goes
  // to english because it comes first in the list.
  const BiosIndex index = scan_bios_folder(dir / "bios", nullptr, log.logger(), {});
  const std::vector<BiosEntry> bios = {
      {"zx128_0.rom", 16384, 0xe76799d2, true, {}, "english"}, {"zx128_1.rom", 16384, 0xb96a36be, true, {}, "english"},
      {"zx128s0.rom", 16384, 0x453d86b2, true, {}, "spanish"}, {"zx128s1.rom", 16384, 0x6010e796, true, {}, "spanish"},
      {"plus_d.rom", 8192, 0x12345678, false, {}, ""},
  };
  auto images = resolve_bios("zx-spectrum-128k", bios, index, dir / "bios", log.logger(), {});
  ASSERT_FALSE(images);
  EXPECT_EQ(images.error(),
            "BIOS faltante para zx-spectrum-128k: zx128_0.rom (CRC32 e76799d2, 16384 bytes); zx128_1.rom (CRC32 "
            "b96a36be, 16384 bytes). Copie la ROM en la carpeta bios/ (cualquier nombre, suelta o en .zip/.7z). Sirve "
            "cualquiera de las variantes completa (english, spanish).");
  // An absent optional ROM stays out of the error text and leaves only a debug line.
  EXPECT_TRUE(log.has(LogLevel::debug, "bios: falta plus_d.rom (CRC32 12345678), opcional para zx-spectrum-128k"));
}

TEST(ResolveBios, VariantRules) {
  BiosFolder folder;
  // Entries with no variant are needed whichever set is chosen; the others form sets by variant
  // name, and one set is used. In the first row uno has seeds 2 and 4, both present, so the result
  // is c, x1, x2 and y1 is dropped. In the row about the fewest missing, uno lacks seeds 7 and 8
  // but dos only seed 9, so y1 alone is reported. The closing sentence about variants appears only
  // when the list has more than one set.
  const struct {
    const char* what;
    std::vector<BiosEntry> bios;
    std::vector<std::string> images;  // names, when it succeeds
    // An empty text marks a row that must succeed, and the loop below branches on it. The row with
    // an empty list therefore expects success with no images.
    std::string error;
  } cases[] = {
      {"first complete set wins",
       {entry("c", 1), entry("x1", 2, "uno"), entry("y1", 3, "dos"), entry("x2", 4, "uno")},
       {"c", "x1", "x2"},
       ""},
      {"later complete set after an incomplete one",
       {entry("x1", 7, "uno"), entry("y1", 3, "dos"), entry("c", 1)},
       {"c", "y1"},
       ""},
      {"optional absences complete a set", {entry("x1", 2, "uno"), entry("x2", 8, "uno", false)}, {"x1"}, ""},
      {"one incomplete set: no sentence",
       {entry("c", 9), entry("x1", 7, "uno"), entry("x2", 2, "uno")},
       {},
       "BIOS faltante para m: c (CRC32 " + fmt::format("{:08x}", crc32_of(rom(9))) + ", 16384 bytes); x1 (CRC32 " +
           fmt::format("{:08x}", crc32_of(rom(7))) +
           ", 16384 bytes). Copie la ROM en la carpeta bios/ (cualquier nombre, suelta o en .zip/.7z)."},
      {"tie: the earlier set is reported",
       {entry("x1", 7, "uno"), entry("y1", 8, "dos")},
       {},
       "BIOS faltante para m: x1 (CRC32 " + fmt::format("{:08x}", crc32_of(rom(7))) +
           ", 16384 bytes). Copie la ROM en la carpeta bios/ (cualquier nombre, suelta o en .zip/.7z). Sirve "
           "cualquiera de las variantes completa (uno, dos)."},
      {"fewest missing is reported",
       {entry("x1", 7, "uno"), entry("x2", 8, "uno"), entry("y1", 9, "dos"), entry("y2", 2, "dos")},
       {},
       "BIOS faltante para m: y1 (CRC32 " + fmt::format("{:08x}", crc32_of(rom(9))) +
           ", 16384 bytes). Copie la ROM en la carpeta bios/ (cualquier nombre, suelta o en .zip/.7z). Sirve "
           "cualquiera de las variantes completa (uno, dos)."},
      {"complete set, common entry missing",
       {entry("c", 9), entry("x1", 2, "uno"), entry("y1", 3, "dos")},
       {},
       "BIOS faltante para m: c (CRC32 " + fmt::format("{:08x}", crc32_of(rom(9))) +
           ", 16384 bytes). Copie la ROM en la carpeta bios/ (cualquier nombre, suelta o en .zip/.7z). Sirve "
           "cualquiera de las variantes completa (uno, dos)."},
      {"empty list", {}, {}, ""},
  };
  for (const auto& c : cases) {
    auto images = folder.resolve("m", c.bios);
    if (c.error.empty()) {
      ASSERT_TRUE(images) << c.what << ": " << images.error();
      std::vector<std::string> names;
      for (const auto& image : *images) names.push_back(image.name);
      EXPECT_EQ(names, c.images) << c.what;
      // missing_bios_files has to agree with resolve_bios on each row: it returns an empty list
      // where resolution succeeds and a filled one where it fails.
      EXPECT_TRUE(missing_bios_files(c.bios, folder.index).empty()) << c.what;
    } else {
      ASSERT_FALSE(images) << c.what;
      EXPECT_EQ(images.error(), c.error) << c.what;
      EXPECT_FALSE(missing_bios_files(c.bios, folder.index).empty()) << c.what;
    }
  }
}

TEST(ResolveBios, TakesTheDefinitionsIdAndList) {
  BiosFolder folder;
  // These overloads take the id and the entry list from the definition instead of as separate
  // arguments.
  MachineDefinition definition;
  definition.id = "maquina";
  definition.bios = {entry("a.rom", 1), entry("z.rom", 9)};
  auto images = resolve_bios(definition, folder.index, folder.bios(), folder.log.logger(), {});
  ASSERT_FALSE(images);
  // The first 31 characters end inside the name z.rom, which is enough to show the id and that
  // a.rom, which is present, is not listed first.
  EXPECT_EQ(images.error().substr(0, 31), "BIOS faltante para maquina: z.r");
  // The result points into definition.bios and is compared by address, so the definition must
  // outlive it and its list must not be reallocated meanwhile.
  EXPECT_EQ(missing_bios_files(definition, folder.index), std::vector<const BiosEntry*>{&definition.bios[1]});
}

TEST(ResolveBios, ChosenVariantIsLoggedAndLaterSetsAreNotRead) {
  BiosFolder folder;
  auto images = folder.resolve("m", {entry("x1", 2, "uno"), entry("y1", 3, "dos")});
  ASSERT_TRUE(images);
  EXPECT_TRUE(folder.log.has(LogLevel::debug, "bios: m con la variante uno"));
  // Both sets are complete here. If the second were read as well, its y1 entry would leave a line
  // about its origin.
  for (const auto& line : folder.log.at(LogLevel::debug)) EXPECT_EQ(line.find("y1"), std::string::npos) << line;
}

TEST(ResolveBios, AnAlternateCrcIsAcceptedAndNamesTheImage) {
  BiosFolder folder;
  // Seed 9 is absent, and so is the first alternate, seed 8. The second, seed 4, is d.rom inside
  // set.7z, so the search has to go past the first alternate.
  BiosEntry e = entry("alt.rom", 9);
  e.alternates = {crc32_of(rom(8)), crc32_of(rom(4))};
  auto images = folder.resolve("m", {e});
  ASSERT_TRUE(images) << images.error();
  // The image carries the CRC that was found, not the entry's main one, so callers can tell which
  // dump they received.
  EXPECT_EQ((*images)[0].crc32, crc32_of(rom(4)));
  EXPECT_EQ((*images)[0].bytes, rom(4));
  EXPECT_TRUE(missing_bios_files(std::vector<BiosEntry>{e}, folder.index).empty());
}

TEST(ResolveBios, StaleCandidatesAreRejectedAndTheNextOneServes) {
  BiosFolder folder;
  // A second source for ROM 5 only. It has to exist before the rescan, or the index would have
  // nothing to fall back on once the dump changes.
  folder.dir.write("bios/zz_copia.bin", rom(5));
  folder.rescan();
  // The dump loses its second half and its first half is rewritten after the scan.
  Bytes changed = rom(5);
  // One flipped bit is enough to change the CRC of the first half. The file also shrinks from
  // 32768 to 16384 bytes, so the range recorded for ROM 6 no longer exists.
  changed[100] ^= 1;
  folder.dir.write("bios/sub/dump.bin", changed);
  const std::vector<BiosEntry> bios = {entry("e.rom", 5), entry("f.rom", 6)};
  // This query looks only at the index and does not reread the files, so it still finds nothing
  // missing although the dump has changed.
  EXPECT_TRUE(missing_bios_files(bios, folder.index).empty());

  auto images = folder.resolve("m", bios);
  ASSERT_FALSE(images);
  // Only f.rom is reported: e.rom was served by zz_copia.bin after the dump had been refused.
  EXPECT_EQ(images.error().substr(0, 28), "BIOS faltante para m: f.rom ");
  // Each refused candidate leaves one warning, even when another one then serves the entry.
  EXPECT_EQ(folder.log.at(LogLevel::warn),
            (std::vector<std::string>{"bios: sub/dump.bin no sirve para e.rom: el archivo cambio desde el indice",
                                      "bios: sub/dump.bin no sirve para f.rom: el archivo cambio desde el indice"}));
  auto e_only = folder.resolve("m", {entry("e.rom", 5)});
  ASSERT_TRUE(e_only);
  EXPECT_EQ((*e_only)[0].bytes, rom(5));
}

TEST(ResolveBios, ArchiveProblemsRejectTheirCandidates) {
  BiosFolder folder;
  // Leaves a readable zip that no longer holds b.rom, so the lookup fails on the member and not on
  // the archive itself.
  ASSERT_TRUE(test::run_quiet("cd " + test::quoted(folder.bios()) +
                              " && zip -q -d roms.zip b.rom && zip -q roms.zip sub/dump.bin"));
  const fs::path seven = folder.bios() / "set.7z";
  // Written after the scan, so the index still lists c.rom and d.rom in a file that is no longer a
  // 7z.
  folder.dir.write("bios/set.7z", test::bytes_of("ya no es un 7z"));
  auto images = folder.resolve("m", {entry("b.rom", 2), entry("c.rom", 3), entry("d.rom", 4)});
  ASSERT_FALSE(images);
  // The broken set.7z is reported once for each entry that wanted it, with that entry's own name.
  EXPECT_EQ(folder.log.at(LogLevel::warn),
            (std::vector<std::string>{
                "bios: roms.zip:b.rom no sirve para b.rom: " + (folder.bios() / "roms.zip").string() + ": falta b.rom",
                "bios: set.7z:c.rom no sirve para c.rom: " + seven.string() + ": no es un .7z",
                "bios: set.7z:d.rom no sirve para d.rom: " + seven.string() + ": no es un .7z",
            }));
}

TEST(LoadBiosFiles, OneArchiveIsOpenedOnceForAllItsEntries) {
  BiosFolder folder;
  const std::vector<BiosEntry> bios = {entry("c.rom", 3), entry("d.rom", 4), entry("e.rom", 5), entry("f.rom", 6)};
  const std::vector<const BiosEntry*> list = {&bios[0], &bios[1], &bios[2], &bios[3]};
  // The context keeps opened archives and read contents between entries. The test builds it by
  // hand so that it can count what was kept.
  RomLoadContext context{folder.bios(), BiosScanLimits{}, {}, {}};
  std::vector<RomImage> images;
  const auto missing = load_bios_files(context, list, "m", folder.index, folder.log.logger(), images);
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(images.size(), 4u);
  // Only set.7z is opened, once for both c.rom and d.rom. The dump is a plain file and does not
  // count as an archive.
  EXPECT_EQ(context.archives.size(), 1u);
  EXPECT_EQ(context.contents.size(), 3u);  // two members and the dump read once for both halves
}

TEST(ResolveBios, LoggingAtErrorLevelEmitsNothingAndChangesNothing) {
  BiosFolder folder;
  // Drops whatever the scan in the fixture's constructor logged, so the final check covers the
  // resolution alone.
  folder.log.lines.clear();
  // At debug level this list would log the origin of a ROM, an absent optional entry and the
  // chosen variant. At error level the same work is done in silence, and two images still come
  // back.
  const std::vector<BiosEntry> bios = {entry("a", 1), entry("opt", 9, "", false), entry("x", 2, "uno")};
  auto images = folder.resolve("m", bios, LogLevel::error);
  ASSERT_TRUE(images);
  EXPECT_EQ(images->size(), 2u);
  EXPECT_TRUE(folder.log.lines.empty());
}

// Only a name flagged as UTF-8 can fail to be UTF-8; others are read in code page 437.
TEST(ResolveBios, MemberNameThatIsNotUtf8IsFoundThroughTheCache) {
  test::TempDir dir;
  // The flag 0x800 declares the name to be UTF-8, yet the byte 0xFF cannot occur in UTF-8. The
  // name therefore reaches the index as stored and has to survive the JSON file.
  dir.write("bios/r.zip", test::make_zip({{"rom\xff.bin", rom(1), 0, 0x800}}).bytes);
  test::CapturedLog log;
  // The first load scans and writes the cache file; the second finds it current, which the check
  // on changed confirms. Without the first call the test would not cover a name read back from the
  // cache.
  load_bios_index(dir / "bios", dir / "config/bios-index.json", log.logger(), {});
  const BiosIndex index = load_bios_index(dir / "bios", dir / "config/bios-index.json", log.logger(), {});
  ASSERT_FALSE(index.changed);
  auto images = resolve_bios("m", std::vector<BiosEntry>{entry("a.rom", 1)}, index, dir / "bios", log.logger(), {});
  ASSERT_TRUE(images) << images.error();
  EXPECT_EQ((*images)[0].bytes, rom(1));
}

TEST(ResolveBios, FileNamesThatAreNotUtf8AreIndexedAndRead) {
  test::TempDir dir;
  dir.write(fs::path(std::string("bios/suelta\xff.bin")), rom(1));
  dir.write("src/b.rom", rom(2));
  ASSERT_TRUE(test::run_quiet("cd " + test::quoted(dir / "src") + " && zip -q ../b.zip b.rom"));
  // The zip is created under a plain name and renamed afterwards, which keeps the raw byte 0xFE
  // out of the shell command.
  fs::rename(dir / "b.zip", dir / fs::path(std::string("bios/caja\xfe.zip")));
  test::CapturedLog log;
  const BiosIndex index = load_bios_index(dir / "bios", dir / "config/bios-index.json", log.logger(), {});
  ASSERT_EQ(index.files.size(), 2u);
  auto images = resolve_bios("m", std::vector<BiosEntry>{entry("a.rom", 1), entry("b.rom", 2)}, index, dir / "bios",
                             log.logger(), {});
  ASSERT_TRUE(images) << images.error();
  EXPECT_EQ((*images)[1].bytes, rom(2));
  // An empty list shows that both files were reopened by their real names; a name altered on its
  // way through the index would have cost a warning.
  EXPECT_TRUE(log.at(LogLevel::warn).empty());
}

}  // namespace
}  // namespace plena::archive
