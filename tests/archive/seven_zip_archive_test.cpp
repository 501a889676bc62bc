/*
 * Tests the 7z reader on archives written by the 7z tool, some of them damaged afterwards byte by
 * byte. A helper packs files from src/ into x.7z, the test loads the bytes, opens them and reads
 * members by index. Besides contents and error texts, the tests pin how memory is used: a solid
 * block is decoded once while its members are read in turn, and both decoded blocks and the
 * decoder's allocations have ceilings.
 */
#include "archive/seven_zip_archive.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/archive_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace plena::archive {
namespace {

using detail::SevenZipArchive;
using test::Bytes;
using test::bytes_of;
using K = ArchiveErrorKind;

// The name t.7z is only a label: no such file is opened, and it appears at the start of each error
// message.
OpenResult open_7z(Bytes bytes, ArchiveLimits limits = {}) {
  return SevenZipArchive::open(std::move(bytes), "t.7z", limits);
}

// The shift by 8 keeps the data from repeating every 256 bytes. With seed 1, byte 0 is 1, while
// byte 256 is (1792 + 1) ^ 1 = 1792, stored as 0. Different seeds give different contents, so
// mixed-up members are noticed.
Bytes pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed) ^ (i >> 8));
  return b;
}

// Runs 7z in a folder of the temporary directory; files are named relative to it.
bool seven_zip(const test::TempDir& dir, const std::string& arguments) {
  // The command runs inside src, so an archive named ../x.7z lands beside that folder and is not
  // packed into itself.
  return test::run_quiet("cd " + test::quoted(dir / "src") + " && 7z a -t7z " + arguments);
}

TEST(SevenZipArchive, ReadsWhatDebian7zWrote) {
  test::TempDir dir;
  const Bytes a = pattern(70000, 1), b = pattern(5, 2);
  dir.write("src/a.rom", a);
  dir.write("src/carpeta/b.rom", b);
  dir.write("src/vacio.bin", std::string_view{});
  ASSERT_TRUE(seven_zip(dir, "../x.7z a.rom carpeta vacio.bin"));
  auto sz = open_7z(test::slurp(dir / "x.7z"));
  ASSERT_TRUE(sz) << sz.error().message;
  auto members = (*sz)->members();
  ASSERT_EQ(members.size(), 4u);
  // Members are recognised by name, so the test does not depend on the order in which 7z stored
  // them. The folder carpeta counts as one, which makes four.
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ArchiveMember& m = members[i];
    if (m.name == "a.rom") {
      EXPECT_EQ(m.size, a.size());
      EXPECT_EQ(m.crc32, test::crc_of(a));
      EXPECT_EQ((*sz)->read(i).value(), a);
    } else if (m.name == "carpeta/b.rom") {
      EXPECT_EQ((*sz)->read(i).value(), b);
    } else if (m.name == "carpeta") {
      EXPECT_TRUE(m.is_directory);
      EXPECT_EQ((*sz)->read(i).error().message, "t.7z: carpeta: es una carpeta");
    } else {
      EXPECT_EQ(m.name, "vacio.bin");
      // An empty file has no CRC in the archive, so the field stays unset, and reading it still
      // succeeds with no bytes.
      EXPECT_FALSE(m.crc32);
      EXPECT_EQ((*sz)->read(i).value(), Bytes{});
    }
  }
}

TEST(SevenZipArchive, EmptyArchiveOpensWithNoMembers) {
  auto sz = open_7z(test::empty_7z());
  ASSERT_TRUE(sz) << sz.error().message;
  EXPECT_TRUE((*sz)->members().empty());
}

TEST(SevenZipArchive, UnpairedSurrogateInANameBecomesReplacementCharacter) {
  test::TempDir dir;
  dir.write("src/ab.rom", bytes_of("x"));
  // With header compression off, the file name stands in the archive as plain UTF-16 and can be
  // found and edited there.
  ASSERT_TRUE(seven_zip(dir, "-mhc=off ../x.7z ab.rom"));
  Bytes bytes = test::slurp(dir / "x.7z");
  const Bytes utf16 = {'a', 0, 'b', 0, '.', 0};
  auto at = std::search(bytes.begin(), bytes.end(), utf16.begin(), utf16.end());
  ASSERT_NE(at, bytes.end());
  // UTF-16 is little-endian here, so the bytes 00 D8 form the unit 0xD800. The dot that follows is
  // no low surrogate, which leaves it unpaired.
  at[2] = 0x00, at[3] = 0xD8;  // 'b' becomes a lone high surrogate
  // The edit invalidates the header's checksums. Without new ones the opening would fail before
  // the name was converted.
  test::refresh_7z_crcs(bytes);
  auto sz = open_7z(bytes);
  ASSERT_TRUE(sz) << sz.error().message;
  EXPECT_EQ((*sz)->members()[0].name, "a\xEF\xBF\xBD.rom");
}

TEST(SevenZipArchive, SolidBlockIsDecodedOnce) {
  test::TempDir dir;
  for (int i = 0; i < 4; ++i) dir.write("src/f" + std::to_string(i), pattern(10000, static_cast<std::uint8_t>(i)));
  // Three files per solid block: f0 to f2 share one block, f3 has its own.
  ASSERT_TRUE(seven_zip(dir, "-ms=3f ../x.7z f0 f1 f2 f3"));
  auto opened = open_7z(test::slurp(dir / "x.7z"));
  ASSERT_TRUE(opened) << opened.error().message;
  // The decode counter belongs to the concrete class and not to the common interface, hence the
  // cast.
  auto& sz = static_cast<SevenZipArchive&>(**opened);
  for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(sz.read(i).value(), pattern(10000, static_cast<std::uint8_t>(i)));
  EXPECT_EQ(sz.folder_decodes(), 1u);
  EXPECT_EQ(sz.read(3).value(), pattern(10000, 3));
  EXPECT_EQ(sz.folder_decodes(), 2u);
  // f1 had been decoded before, but reading f3 replaced that block. Only the latest block is kept,
  // so going back costs a third decode.
  EXPECT_EQ(sz.read(1).value(), pattern(10000, 1));
  EXPECT_EQ(sz.folder_decodes(), 3u);
}

TEST(SevenZipArchive, MemberOfExactlyTheLimitIsRead) {
  test::TempDir dir;
  const std::uint64_t limit = ArchiveLimits{}.max_member_bytes;
  dir.write("src/edge.bin", Bytes(limit, 0));
  dir.write("src/over.bin", Bytes(limit + 1, 0));
  // Without solid mode each file has its own block, so the limit is tested on the member and not
  // on both files decoded together.
  ASSERT_TRUE(seven_zip(dir, "-mx=1 -ms=off ../x.7z edge.bin over.bin"));
  auto sz = open_7z(test::slurp(dir / "x.7z"));
  ASSERT_TRUE(sz) << sz.error().message;
  const auto& m = (*sz)->members();
  // The order in the archive is not assumed. With exactly two members, 1 - edge is the index of
  // the other.
  const std::uint64_t edge = m[0].name == "edge.bin" ? 0 : 1;
  auto read = (*sz)->read(edge);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->size(), limit);
  auto over = (*sz)->read(1 - edge);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, K::too_large);
  EXPECT_EQ(over.error().message, "t.7z: over.bin: miembro demasiado grande");
}

TEST(SevenZipArchive, DecodedBlockOver256MiBIsRefused) {
  test::TempDir dir;
  // 0x10000001 bytes is 256 MiB plus one.
  dir.write("src/huge.bin", Bytes(0x10000001, 0));
  ASSERT_TRUE(seven_zip(dir, "-mx=1 ../x.7z huge.bin"));
  std::filesystem::remove(dir / "src/huge.bin");
  // The member limit is raised to 512 MiB so that it lets the file pass. The refusal then comes
  // from the limit on decoded blocks, as its different message shows.
  auto sz = open_7z(test::slurp(dir / "x.7z"), ArchiveLimits{0x10000000, 0x20000000, 0x10000});
  ASSERT_TRUE(sz) << sz.error().message;
  auto read = (*sz)->read(0);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, K::too_large);
  EXPECT_EQ(read.error().message, "t.7z: huge.bin: supera el limite de memoria");
}

TEST(SevenZipAllocator, KeepsARunningTotalBesidesTheSingleRequestCap) {
  // The total allowed is 0x20000000 bytes and one request may take at most 0x10000000. A request
  // for zero bytes gives null, as does one for a single byte above the cap.
  detail::SdkAllocator a = detail::make_sdk_allocator(0x20000000);
  EXPECT_EQ(a.vt.Alloc(&a.vt, 0), nullptr);
  EXPECT_EQ(a.vt.Alloc(&a.vt, 0x10000001), nullptr);
  void* first = a.vt.Alloc(&a.vt, 0x10000000);
  void* second = a.vt.Alloc(&a.vt, 0xFFFFFFF);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // 0x10000000 + 0xFFFFFFF = 0x1FFFFFFF, which leaves one byte: the request for 2 fails, and the
  // one for 1 fills the total exactly.
  EXPECT_EQ(a.outstanding, 0x1FFFFFFFu);
  EXPECT_EQ(a.vt.Alloc(&a.vt, 2), nullptr);
  void* last = a.vt.Alloc(&a.vt, 1);
  EXPECT_NE(last, nullptr);
  // Freeing must give the block's size back to the total, or the next request would find no room.
  a.vt.Free(&a.vt, first);
  void* again = a.vt.Alloc(&a.vt, 0x1000);
  EXPECT_NE(again, nullptr);
  a.vt.Free(&a.vt, second);
  a.vt.Free(&a.vt, last);
  a.vt.Free(&a.vt, again);
  a.vt.Free(&a.vt, nullptr);
  EXPECT_EQ(a.outstanding, 0u);
}

// One row of the fault table: how to pack the file, what to damage, and the error expected from
// opening or from reading.
struct SevenZipFault {
  const char* what;
  std::string arguments;               // 7z's options for the archive of one file "a.rom"
  std::function<void(Bytes&)> damage;  // applied to the archive's bytes
  std::optional<std::uint64_t> read;   // absent: the opening fails
  K kind;
  std::string message;
};

// GoogleTest calls this to print a parameter, so a failure shows the row's label and not a dump of
// its bytes.
void PrintTo(const SevenZipFault& f, std::ostream* os) { *os << f.what; }

class SevenZipFaults : public ::testing::TestWithParam<SevenZipFault> {};

TEST_P(SevenZipFaults, GiveTheirKindAndMessage) {
  const SevenZipFault& f = GetParam();
  test::TempDir dir;
  dir.write("src/a.rom", pattern(4096, 9));
  ASSERT_TRUE(seven_zip(dir, f.arguments + " ../x.7z a.rom"));
  Bytes bytes = test::slurp(dir / "x.7z");
  f.damage(bytes);
  auto sz = open_7z(bytes);
  // Receives the opening's result together with the optional index, since a row may expect the
  // fault at either step.
  const auto error = test::fault_of(sz, f.read);
  ASSERT_TRUE(error) << f.what;
  EXPECT_EQ(error->kind, f.kind) << f.what;
  EXPECT_EQ(error->message, f.message) << f.what;
}

// Byte 40 lies just after the 32-byte start header, in the packed data. With the Copy method the
// damaged byte still decodes, so only the CRC reveals it. Password-protected contents alone let
// the archive open and fail on reading, with the member's name in the message; encrypted names
// already make the opening fail, so no member is named.
const SevenZipFault seven_zip_faults[] = {
    {"not a 7z", "", [](Bytes& b) { b[0] = 'Z'; }, {}, K::invalid, "t.7z: no es un .7z"},
    {"encrypted", "-pclave", [](Bytes&) {}, 0, K::unsupported, "t.7z: a.rom: metodo no soportado (o cifrado)"},
    {"encrypted names", "-pclave -mhe=on", [](Bytes&) {}, {}, K::unsupported, "t.7z: metodo no soportado (o cifrado)"},
    {"cut short", "", [](Bytes& b) { b.resize(b.size() - 10); }, {}, K::invalid, "t.7z: datos truncados"},
    {"damaged header",
     "-mhc=off",
     [](Bytes& b) { b[b.size() - 3] ^= 0x55; },
     {},
     K::invalid,
     "t.7z: estructura invalida"},
    {"stored data damaged", "-m0=Copy", [](Bytes& b) { b[40] ^= 1; }, 0, K::invalid, "t.7z: a.rom: CRC32 no coincide"},
    {"index past the end", "", [](Bytes&) {}, 1, K::invalid, "t.7z: miembro inexistente"},
};

INSTANTIATE_TEST_SUITE_P(Table, SevenZipFaults, ::testing::ValuesIn(seven_zip_faults));

TEST(SevenZipArchive, FailedDecodeIsNotServedAgainFromTheCache) {
  test::TempDir dir;
  dir.write("src/a.rom", pattern(4096, 1));
  dir.write("src/b.rom", pattern(4096, 2));
  ASSERT_TRUE(seven_zip(dir, "../x.7z a.rom b.rom"));
  Bytes bytes = test::slurp(dir / "x.7z");
  bytes[40] ^= 0xFF;  // inside the packed solid block
  auto opened = open_7z(bytes);
  ASSERT_TRUE(opened);
  auto& sz = static_cast<SevenZipArchive&>(**opened);
  // Both files share the block. Had the first failure been kept as if decoded, the second read
  // would not raise the counter to 2.
  EXPECT_FALSE(sz.read(0));
  EXPECT_FALSE(sz.read(1));
  EXPECT_EQ(sz.folder_decodes(), 2u);
}

}  // namespace
}  // namespace plena::archive
