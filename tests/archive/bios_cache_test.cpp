/*
 * Runs load_bios_index against a temporary folder tree and checks three results together: the
 * returned index, the JSON cache text on disk and the log lines. CacheRun ties the folder, the
 * cache path and the captured log together, so a second load() on the same run reads what the
 * first one wrote, as a second start of the program would. Other tests hand JSON straight to
 * parse_bios_cache, and a table of unacceptable texts checks that each one is dropped with the
 * expected reason and replaced by a fresh cache.
 */
#include "archive/bios_cache.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "archive/archive_fixtures.hpp"
#include "archive/bios_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace plena::archive {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::rom_bytes;

struct CacheRun {
  test::TempDir dir;
  test::CapturedLog log;
  fs::path bios() const { return dir / "bios"; }
  fs::path cache() const { return dir / "config/bios-index.json"; }
  BiosIndex load() { return load_bios_index(bios(), cache(), log.logger(), BiosScanLimits{}); }
  std::string indexing() const { return "bios: indexando " + bios().string() + " (la primera vez puede tardar)"; }
};

TEST(BiosCache, FirstRunWritesTheCacheAndAnUnchangedFolderLeavesItAlone) {
  CacheRun run;
  fs::create_directories(run.bios());
  const BiosIndex first = run.load();
  // Even an empty folder counts as changed when there is no saved index to compare it with.
  EXPECT_TRUE(first.changed);
  // The text is compared byte for byte; nlohmann::json sorts object keys, which puts files before
  // schema_version.
  EXPECT_EQ(test::read_text(run.cache()), R"({"files":[],"schema_version":1})");
  EXPECT_EQ(run.log.at(LogLevel::info), std::vector<std::string>{run.indexing()});
  EXPECT_TRUE(test::temporaries_of(run.cache()).empty());

  run.dir.write("bios/a.rom", rom_bytes(16384, 1));
  EXPECT_TRUE(run.load().changed);
  const std::string written = test::read_text(run.cache());
  // Moving the cache's time back an hour makes a rewrite visible even where the file system's
  // clock is too coarse to tell two quick writes apart.
  const auto old_time = fs::last_write_time(run.cache()) - std::chrono::hours(1);
  fs::last_write_time(run.cache(), old_time);

  run.log.lines.clear();
  const BiosIndex again = run.load();
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.files.size(), 1u);
  EXPECT_TRUE(run.log.at(LogLevel::info).empty());
  EXPECT_EQ(fs::last_write_time(run.cache()), old_time);
  EXPECT_EQ(test::read_text(run.cache()), written);
}

// Fifteen is the whole 16384-byte image plus its aligned parts, halved down to 2048 bytes: 1 + 2 +
// 4 + 8.
TEST(BiosCache, OneLooseRomIsWrittenWithItsFifteenEntries) {
  CacheRun run;
  const Bytes rom = rom_bytes(16384, 1);
  run.dir.write("bios/sub/a.rom", rom);
  const BiosIndex index = run.load();
  const std::string text = test::read_text(run.cache());
  const auto doc = nlohmann::json::parse(text);
  ASSERT_EQ(doc["files"].size(), 1u);
  const auto& file = doc["files"][0];
  // A loose file is saved as having one member with an empty name, so its entries can use member
  // index 0 just as those of an archive do.
  EXPECT_EQ(file["members"], nlohmann::json::array({""}));
  EXPECT_EQ(file["entries"].size(), 15u);
  // An entry is saved as CRC, size, index into members and offset; the one for the whole image
  // comes first.
  EXPECT_EQ(file["entries"][0], nlohmann::json::array({test::crc_of(rom), 16384, 0, 0}));
  EXPECT_EQ(file["path"], "sub/a.rom");
  EXPECT_EQ(file["size"], 16384);
  EXPECT_EQ(file["mtime"], index.files[0].mtime);
  // The parsed document cannot show key order or spacing, so these checks search the raw text for
  // them.
  const std::string head = R"({"files":[{"entries":[[)";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find(R"(]],"members":[""],"mtime":)"), std::string::npos);
  EXPECT_NE(text.find(R"(,"path":"sub/a.rom","size":16384}],"schema_version":1})"), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);

  // Read back, the saved records equal the scanned ones.
  const auto parsed = parse_bios_cache(Bytes(text.begin(), text.end()));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->files, index.files);
  EXPECT_FALSE(parsed->changed);
  // Parsing also fills lookup, so the result can be searched without a separate call to
  // rebuild_lookup.
  EXPECT_EQ(parsed->lookup.size(), 15u);
}

// An unknown key such as "otra" is passed over and does not cause the saved index to be discarded.
TEST(BiosCache, EmptyFilesListIsAValidSavedIndex) {
  const std::string text = R"({"files":[],"schema_version":1,"otra":true})";
  const auto parsed = parse_bios_cache(Bytes(text.begin(), text.end()));
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->files.empty());
}

struct Discard {
  const char* text;
  const char* reason;
};

// GoogleTest finds this overload through the namespace of Discard and prints the JSON text of the
// row instead of the raw bytes of the struct.
void PrintTo(const Discard& d, std::ostream* os) { *os << d.text; }

class BiosCacheDiscards : public ::testing::TestWithParam<Discard> {};

TEST_P(BiosCacheDiscards, AreLoggedThenTheFolderIsIndexedAndTheCacheRewritten) {
  CacheRun run;
  fs::create_directories(run.bios());
  run.dir.write("config/bios-index.json", std::string_view(GetParam().text));
  const BiosIndex index = run.load();
  EXPECT_TRUE(index.changed);
  // The whole list is compared, so the discard line must come before the indexing line and nothing
  // else may be logged at info level.
  EXPECT_EQ(run.log.at(LogLevel::info),
            (std::vector<std::string>{
                std::string("bios: se descarta el indice guardado (") + GetParam().reason + "); se arma de nuevo",
                run.indexing()}));
  EXPECT_EQ(test::read_text(run.cache()), R"({"files":[],"schema_version":1})");
}

constexpr const char* other_version = "indice de otra version (se espera la 1)";
constexpr const char* not_json = "el archivo no es JSON valido (danado o cortado)";
// Adjacent string literals join at compile time, so body must itself be a literal. The wrapper is
// valid, which makes a row fail on its file object and not on the outer document.
#define FILE_OBJ(body) R"({"schema_version":1,"files":[)" body "]}"

// Rows follow the depth of the fault: syntax, outer object, version, files list, then the parts of
// one file. The version must be the integer 1, so 1.0 and "1" are refused. A size of -1 beside an
// mtime of 1.5 is reported as incomplete, so the type of mtime is judged before the size.
// 4294967296 is one past the 32-bit range. In a 9-byte loose file, 5 bytes at offset 5 end at 10;
// 2 bytes at offset 18446744073709551615 would wrap to 1 in a 64-bit sum and seem to fit.
const Discard discards[] = {
    {"", not_json},
    {"{\"files\":[],\"schema_version\":1", not_json},
    {"[]", "el archivo no tiene un objeto JSON"},
    {R"({"files":[]})", other_version},
    {R"({"files":[],"schema_version":2})", other_version},
    {R"({"files":[],"schema_version":"1"})", other_version},
    {R"({"files":[],"schema_version":1.0})", other_version},
    {R"({"files":[],"schema_version":null})", other_version},
    {R"({"files":[],"schema_version":[1]})", other_version},
    {"{\"files\":[],\"schema_version\":1} // comentario", not_json},
    {"{\"files\":[\"\xff\"],\"schema_version\":1}", not_json},
    {R"({"schema_version":1})", "falta la lista files"},
    {R"({"schema_version":1,"files":{}})", "falta la lista files"},
    {FILE_OBJ(R"(3)"), "archivo del indice incompleto"},
    {FILE_OBJ(R"({"size":1,"mtime":1,"members":[],"entries":[]})"), "archivo del indice incompleto"},
    {FILE_OBJ(R"({"path":7,"size":1,"mtime":1,"members":[],"entries":[]})"), "archivo del indice incompleto"},
    {FILE_OBJ(R"({"path":"a","mtime":1,"members":[],"entries":[]})"), "archivo del indice incompleto"},
    {FILE_OBJ(R"({"path":"a","size":-1,"mtime":1.5,"members":[],"entries":[]})"), "archivo del indice incompleto"},
    {FILE_OBJ(R"({"path":"a","size":1,"mtime":1,"members":{},"entries":[]})"), "archivo del indice incompleto"},
    {FILE_OBJ(R"({"path":"a","size":1,"mtime":1,"members":[]})"), "archivo del indice incompleto"},
    {FILE_OBJ(R"({"path":"a","size":-1,"mtime":1,"members":[],"entries":[]})"), "tamano invalido"},
    {FILE_OBJ(R"({"path":"a","size":1.5,"mtime":1,"members":[],"entries":[]})"), "tamano invalido"},
    {FILE_OBJ(R"({"path":"a","size":"1","mtime":1,"members":[],"entries":[]})"), "tamano invalido"},
    {FILE_OBJ(R"({"path":"a","size":1,"mtime":1,"members":["",2],"entries":[]})"), "miembro invalido"},
    {FILE_OBJ(R"({"path":"a","size":9,"mtime":1,"members":[""],"entries":[[1,2,0]]})"), "entrada invalida"},
    {FILE_OBJ(R"({"path":"a","size":9,"mtime":1,"members":[""],"entries":[{}]})"), "entrada invalida"},
    {FILE_OBJ(R"({"path":"a","size":9,"mtime":1,"members":[""],"entries":[[1,2,0,-1]]})"), "entrada invalida"},
    {FILE_OBJ(R"({"path":"a.zip","size":9,"mtime":1,"members":["x","y"],"entries":[[1,2,3,0]]})"), "entrada invalida"},
    {FILE_OBJ(R"({"path":"a","size":9,"mtime":1,"members":[""],"entries":[[4294967296,2,0,0]]})"),
     "entrada fuera de rango"},
    {FILE_OBJ(R"({"path":"a","size":9,"mtime":1,"members":[""],"entries":[[1,4294967296,0,0]]})"),
     "entrada fuera de rango"},
    // A loose file's range must lie inside the file, without overflowing the sum.
    {FILE_OBJ(R"({"path":"a","size":9,"mtime":1,"members":[""],"entries":[[1,5,0,5]]})"), "entrada fuera de rango"},
    {FILE_OBJ(R"({"path":"a","size":9,"mtime":1,"members":[""],"entries":[[1,2,0,18446744073709551615]]})"),
     "entrada fuera de rango"},
};

INSTANTIATE_TEST_SUITE_P(Table, BiosCacheDiscards, ::testing::ValuesIn(discards));

// The entry ends at 8192 + 16384 = 24576, far past the archive's 100 bytes, because offsets count
// within the unpacked member. A negative mtime is accepted too.
TEST(BiosCache, ArchiveMembersMayBeLargerThanTheArchive) {
  const std::string text =
      FILE_OBJ(R"({"path":"a.zip","size":100,"mtime":-5,"members":["x"],"entries":[[1,16384,0,8192]]})");
  const auto parsed = parse_bios_cache(Bytes(text.begin(), text.end()));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->files[0].mtime, -5);
}

TEST(BiosCache, UnwritableCacheIsLoggedAndTheIndexStillServes) {
  CacheRun run;
  run.dir.write("bios/a.rom", rom_bytes(100, 1));
  // A plain file named config stands where the cache's parent folder should go, so the write must
  // fail.
  run.dir.write("config", "un archivo, no una carpeta");
  const BiosIndex index = run.load();
  EXPECT_EQ(index.files.size(), 1u);
  EXPECT_EQ(run.log.at(LogLevel::warn),
            std::vector<std::string>{"bios: no se pudo guardar el indice: no se pudo escribir: " +
                                     run.cache().string() + ": una parte de la ruta no es una carpeta"});
}

TEST(BiosCache, MemberNamesThatAreNotUtf8AreWrittenReplaced) {
  CacheRun run;
  // Flag 0x800 declares the name to be UTF-8, yet the byte 0xFF can never occur in UTF-8.
  run.dir.write("bios/r.zip", test::make_zip({{"rom\xff.bin", rom_bytes(100, 1), 0, 0x800}}).bytes);
  const BiosIndex first = run.load();
  ASSERT_EQ(first.files[0].members, std::vector<std::string>{"rom\xff.bin"});
  // EF BF BD is U+FFFD, the replacement character; JSON text has to be valid UTF-8, so the raw
  // byte cannot be saved.
  EXPECT_NE(test::read_text(run.cache()).find("\"rom\xEF\xBF\xBD.bin\""), std::string::npos);
  run.log.lines.clear();
  const BiosIndex second = run.load();
  EXPECT_FALSE(second.changed);
  // The archive is unchanged, so the second load takes the saved record, and with it the replaced
  // name, instead of reading the ZIP again.
  EXPECT_EQ(second.files[0].members, std::vector<std::string>{"rom\xEF\xBF\xBD.bin"});
}

}  // namespace
}  // namespace plena::archive
