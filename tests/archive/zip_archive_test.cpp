/*
 * Tests the zip reader on archives from the zip tool and on ones assembled by hand. Hand-made
 * archives come with the offsets of their records, so a test can overwrite a single field and
 * expect one precise error. Opening covers the end record and the central directory; local
 * headers, member data and CRCs are checked only on reading, which is why fault rows say at which
 * step they fail. Members are addressed by index in directory order, not by name.
 */
#include "archive/zip_archive.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "archive/archive_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace plena::archive {
namespace {

using detail::ZipArchive;
using test::Bytes;
using test::bytes_of;
using test::HandMember;
using test::make_zip;
using test::put_u16;
using test::put_u32;

// As the bytes come from memory, t.zip is just the label that starts each error message.
OpenResult open_zip(Bytes bytes, ArchiveLimits limits = {}) {
  return ZipArchive::open(std::move(bytes), "t.zip", limits);
}

// The ten-character phrase repeats, so deflate has something to shrink and the compressed data
// differs clearly from the original.
Bytes text_bytes(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>("plenumbra "[i % 10]);
  return b;
}

// One stored member of 5 bytes and one deflated member of 3000. Both names are 5 bytes long, and
// offsets in the fault table rely on that.
test::HandZip two_members() {
  return make_zip({HandMember{"a.bin", bytes_of("hello"), 0, 0}, HandMember{"b.txt", text_bytes(3000), 8, 0}});
}

TEST(ZipArchive, ReadsWhatDebianZipWrote) {
  test::TempDir dir;
  const Bytes text = text_bytes(100000);
  dir.write("src/juego.tap", text);
  dir.write("src/sub/nada.bin", bytes_of("x"));
  dir.write("src/empty.rom", std::string_view{});
  // The -r option adds the folder itself as a member named sub/, which makes four. The second
  // command uses -0, so the same text is also read without compression.
  ASSERT_TRUE(test::run_quiet("cd " + test::quoted(dir / "src") + " && zip -q -r ../d.zip juego.tap sub empty.rom"));
  ASSERT_TRUE(test::run_quiet("cd " + test::quoted(dir / "src") + " && zip -q -0 ../s.zip juego.tap"));

  auto deflated = open_zip(test::slurp(dir / "d.zip"));
  ASSERT_TRUE(deflated) << deflated.error().message;
  auto members = (*deflated)->members();
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].name, "juego.tap");
  EXPECT_EQ(members[0].size, text.size());
  EXPECT_EQ(members[0].crc32, test::crc_of(text));
  EXPECT_EQ(members[1].name, "sub/");
  EXPECT_TRUE(members[1].is_directory);
  EXPECT_EQ(members[2].name, "sub/nada.bin");
  EXPECT_FALSE(members[2].is_directory);
  EXPECT_EQ(members[3].name, "empty.rom");
  EXPECT_EQ((*deflated)->read(0).value(), text);
  EXPECT_EQ((*deflated)->read(2).value(), bytes_of("x"));
  EXPECT_EQ((*deflated)->read(3).value(), Bytes{});

  auto stored = open_zip(test::slurp(dir / "s.zip"));
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_EQ((*stored)->read(0).value(), text);
}

TEST(ZipArchive, EmptyEndRecordOpensAsEmptyArchive) {
  // With no members the archive is only an end record, the smallest valid zip.
  auto zip = open_zip(make_zip({}).bytes);
  ASSERT_TRUE(zip);
  EXPECT_TRUE((*zip)->members().empty());
}

TEST(ZipArchive, CommentOfAtMost65535BytesFollowsTheEndRecord) {
  // The comment's length is a 16-bit field, so 65535 is its maximum and puts the end record as far
  // from the end of the file as it can be.
  auto found = make_zip({HandMember{"a", bytes_of("1"), 0, 0}}, Bytes(65535, 'c'));
  ASSERT_TRUE(open_zip(found.bytes));

  auto beyond = found.bytes;
  // One extra byte moves the end record beyond the range where it is searched for, so the archive
  // is no longer recognised.
  beyond.push_back('c');
  auto missing = open_zip(beyond);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "t.zip: no es un .zip (sin directorio central)");
}

TEST(ZipArchive, SignatureInsideTheCommentDoesNotHideTheRealEndRecord) {
  // The comment holds what looks like an end record for an empty archive, nearer the end
  // of the file than the real one.
  Bytes fake(22, 0);
  put_u32(fake, 0, 0x06054B50);
  Bytes comment = bytes_of("comentario ");
  comment.insert(comment.end(), fake.begin(), fake.end());
  // Three bytes follow the false record although its comment length is zero, so it does not end
  // where the file does. The real record's comment reaches exactly to the end.
  comment.insert(comment.end(), {'f', 'i', 'n'});
  auto zip = open_zip(make_zip({HandMember{"a.rom", bytes_of("rom"), 0, 0}}, comment).bytes);
  ASSERT_TRUE(zip) << zip.error().message;
  ASSERT_EQ((*zip)->members().size(), 1u);
  EXPECT_EQ((*zip)->read(0).value(), bytes_of("rom"));
}

TEST(ZipArchive, BackSlashesBecomeSlashes) {
  auto zip =
      open_zip(make_zip({HandMember{"dir\\sub\\", {}, 0, 0}, HandMember{"dir\\f.rom", bytes_of("f"), 0, 0}}).bytes);
  ASSERT_TRUE(zip);
  EXPECT_EQ((*zip)->members()[0].name, "dir/sub/");
  EXPECT_TRUE((*zip)->members()[0].is_directory);
  EXPECT_EQ((*zip)->members()[1].name, "dir/f.rom");
}

// Names without the UTF-8 flag are in code page 437 unless they already read as UTF-8; a
// flagged name is kept as stored, valid or not.
TEST(ZipArchive, NamesWithoutTheUtf8FlagAreReadInCodePage437) {
  // In code page 437 the byte A5 is Ñ, which becomes C3 91. The bytes C3 91 without the flag are
  // already valid UTF-8 and stay as they are. With the flag, a lone A5 is kept raw.
  const struct {
    std::string stored;
    std::uint16_t flags;
    std::string name;
  } cases[] = {
      {"A\xA5O.TAP", 0, "A\xC3\x91O.TAP"},         {"caf\x82\\m\xA0s\x9E.p", 0, "caf\xC3\xA9/m\xC3\xA1s\xE2\x82\xA7.p"},
      {"\xFF\xB0", 0, "\xC2\xA0\xE2\x96\x91"},     {"A\xC3\x91O.TAP", 0, "A\xC3\x91O.TAP"},
      {"A\xC3\x91O.TAP", 0x800, "A\xC3\x91O.TAP"}, {"A\xA5O.TAP", 0x800, "A\xA5O.TAP"},
  };
  for (const auto& c : cases) {
    auto zip = open_zip(make_zip({HandMember{c.stored, bytes_of("1"), 0, c.flags}}).bytes);
    ASSERT_TRUE(zip) << zip.error().message;
    EXPECT_EQ((*zip)->members()[0].name, c.name) << c.stored;
    EXPECT_EQ((*zip)->read(0).value(), bytes_of("1")) << c.stored;
  }
}

TEST(ZipArchive, DuplicateNamesStay) {
  // Equal names stay separate members because reading goes by index; the two also use different
  // methods, stored and deflate.
  auto zip = open_zip(make_zip({HandMember{"a", bytes_of("1"), 0, 0}, HandMember{"a", bytes_of("2"), 8, 0}}).bytes);
  ASSERT_TRUE(zip);
  EXPECT_EQ((*zip)->read(0).value(), bytes_of("1"));
  EXPECT_EQ((*zip)->read(1).value(), bytes_of("2"));
}

TEST(ZipArchive, MemberSizeLimitHasAnExactEdge) {
  test::TempDir dir;
  const std::uint64_t limit = ArchiveLimits{}.max_member_bytes;
  dir.write("edge.bin", Bytes(limit, 0));
  dir.write("over.bin", Bytes(limit + 1, 0));
  // The zip tool keeps the order of the command line, so edge.bin is member 0 and over.bin is
  // member 1.
  ASSERT_TRUE(test::run_quiet("cd " + test::quoted(dir.path()) + " && zip -q -1 big.zip edge.bin over.bin"));
  auto zip = open_zip(test::slurp(dir / "big.zip"));
  ASSERT_TRUE(zip) << zip.error().message;
  auto edge = (*zip)->read(0);
  ASSERT_TRUE(edge) << edge.error().message;
  EXPECT_EQ(edge->size(), limit);
  auto over = (*zip)->read(1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, ArchiveErrorKind::too_large);
  EXPECT_EQ(over.error().message, "t.zip: over.bin: miembro demasiado grande");
}

struct ZipFault {
  const char* what;
  // A function and not the bytes themselves, so an archive is built only when its row runs.
  std::function<Bytes()> bytes;
  std::optional<std::uint64_t> read;  // absent: the opening fails
  ArchiveErrorKind kind;
  std::string message;
  // Has a default, so only rows that test a limit need to give one.
  ArchiveLimits limits{};
};

void PrintTo(const ZipFault& f, std::ostream* os) { *os << f.what; }

class ZipFaults : public ::testing::TestWithParam<ZipFault> {};

TEST_P(ZipFaults, GiveTheirKindAndMessage) {
  const ZipFault& f = GetParam();
  auto zip = open_zip(f.bytes(), f.limits);
  // The result of the opening goes in unchecked, since for rows without an index the opening is
  // what must fail.
  const auto error = test::fault_of(zip, f.read);
  ASSERT_TRUE(error) << f.what;
  EXPECT_EQ(error->kind, f.kind) << f.what;
  EXPECT_EQ(error->message, f.message) << f.what;
}

// A copy of the two-member archive with one change applied.
std::function<Bytes()> patched(std::function<void(test::HandZip&)> change) {
  // The change is captured by value because the returned function outlives this call. Each run
  // patches a new archive, so rows cannot affect one another. Changes should overwrite bytes in
  // place: inserting some would make the recorded offsets wrong.
  return [change] {
    auto z = two_members();
    change(z);
    return z.bytes;
  };
}

using K = ArchiveErrorKind;
// Offsets added to end_offset address fields of the end record, those added to central_offsets
// fields of a directory entry. Local data starts 30 bytes plus the 5-byte name after its header.
// For the cut fixed part, the directory is declared 46 + 5 + 40 = 91 bytes long: the first entry
// uses 51, leaving 40 of the 46 that the second needs. A declared size of 2999 or 3001 against
// 3000 real bytes shows that deflate output must match exactly.
const ZipFault zip_faults[] = {
    {"21 bytes", [] { return Bytes(21, 0); }, {}, K::invalid, "t.zip: no es un .zip (demasiado corto)"},
    {"no end record", [] { return Bytes(100, 'x'); }, {}, K::invalid, "t.zip: no es un .zip (sin directorio central)"},
    {"0xFFFF entries",
     patched([](auto& z) { put_u16(z.bytes, z.end_offset + 8, 0xFFFF), put_u16(z.bytes, z.end_offset + 10, 0xFFFF); }),
     {},
     K::unsupported,
     "t.zip: zip64 no soportado"},
    {"directory size 0xFFFFFFFF",
     patched([](auto& z) { put_u32(z.bytes, z.end_offset + 12, 0xFFFFFFFF); }),
     {},
     K::unsupported,
     "t.zip: zip64 no soportado"},
    {"directory offset 0xFFFFFFFF",
     patched([](auto& z) { put_u32(z.bytes, z.end_offset + 16, 0xFFFFFFFF); }),
     {},
     K::unsupported,
     "t.zip: zip64 no soportado"},
    {"disk 1",
     patched([](auto& z) { put_u16(z.bytes, z.end_offset + 4, 1); }),
     {},
     K::unsupported,
     "t.zip: zip de varios discos"},
    {"directory on disk 1",
     patched([](auto& z) { put_u16(z.bytes, z.end_offset + 6, 1); }),
     {},
     K::unsupported,
     "t.zip: zip de varios discos"},
    {"entries on this disk",
     patched([](auto& z) { put_u16(z.bytes, z.end_offset + 8, 1); }),
     {},
     K::unsupported,
     "t.zip: zip de varios discos"},
    {"member count",
     [] { return two_members().bytes; },
     {},
     K::too_large,
     "t.zip: demasiados miembros",
     ArchiveLimits{0x10000000, 0x4000000, 1}},
    {"directory past its end record",
     patched([](auto& z) { put_u32(z.bytes, z.end_offset + 12, 0x1000); }),
     {},
     K::invalid,
     "t.zip: directorio central fuera del archivo"},
    {"entry signature",
     patched([](auto& z) { z.bytes[z.central_offsets[1]] = 'Q'; }),
     {},
     K::invalid,
     "t.zip: entrada del directorio rota"},
    {"fixed part cut",
     patched([](auto& z) { put_u32(z.bytes, z.end_offset + 12, 46 + 5 + 40); }),
     {},
     K::invalid,
     "t.zip: entrada del directorio truncada"},
    {"name past the directory",
     patched([](auto& z) { put_u16(z.bytes, z.central_offsets[1] + 28, 200); }),
     {},
     K::invalid,
     "t.zip: entrada del directorio truncada"},
    {"zip64 compressed size",
     patched([](auto& z) { put_u32(z.bytes, z.central_offsets[0] + 20, 0xFFFFFFFF); }),
     {},
     K::unsupported,
     "t.zip: zip64 no soportado"},
    {"zip64 local offset",
     patched([](auto& z) { put_u32(z.bytes, z.central_offsets[0] + 42, 0xFFFFFFFF); }),
     {},
     K::unsupported,
     "t.zip: zip64 no soportado"},
    {"index past the end", [] { return two_members().bytes; }, 2, K::invalid, "t.zip: miembro inexistente"},
    {"folder",
     [] {
       // The folder is listed without trouble and fails only when read; the message shows the name
       // with its slashes already converted.
       return make_zip({HandMember{"dir\\sub\\", {}, 0, 0}}).bytes;
     },
     0, K::invalid, "t.zip: dir/sub/: es una carpeta"},
    {"member size", [] { return two_members().bytes; }, 0, K::too_large, "t.zip: a.bin: miembro demasiado grande",
     ArchiveLimits{0x10000000, 4, 0x10000}},
    {"encrypted",
     [] {
       // Bit 0 of the flags marks an encrypted member. The data is left plain, so the refusal
       // comes from the flag alone.
       return make_zip({HandMember{"a.bin", bytes_of("hello"), 0, 1}}).bytes;
     },
     0, K::unsupported, "t.zip: a.bin: cifrado"},
    {"local offset past the file", patched([](auto& z) { put_u32(z.bytes, z.central_offsets[1] + 42, 0x100000); }), 1,
     K::invalid, "t.zip: b.txt: cabecera local rota"},
    {"local signature", patched([](auto& z) { z.bytes[z.local_offsets[1] + 2] = 9; }), 1, K::invalid,
     "t.zip: b.txt: cabecera local rota"},
    {"local header cut by the end of the file",
     [] {
       // The archive comment is a local header signature, which puts those four bytes at the very
       // end of the file. The entry is pointed at them, so the signature matches but the rest of
       // the header is missing.
       auto z = make_zip({HandMember{"a.bin", bytes_of("hello"), 0, 0}}, bytes_of("PK\x03\x04"));
       put_u32(z.bytes, z.central_offsets[0] + 42, static_cast<std::uint32_t>(z.bytes.size() - 4));
       return z.bytes;
     },
     0, K::invalid, "t.zip: a.bin: cabecera local truncada"},
    {"data past the file", patched([](auto& z) { put_u32(z.bytes, z.central_offsets[1] + 20, 0x100000); }), 1,
     K::invalid, "t.zip: b.txt: datos truncados"},
    {"stored sizes differ", patched([](auto& z) { put_u32(z.bytes, z.central_offsets[0] + 24, 4); }), 0, K::invalid,
     "t.zip: a.bin: tamanos distintos en un miembro guardado"},
    {"method 14",
     [] {
       // The method is examined only on reading, so an archive with an unsupported method still
       // opens and its other members stay available.
       return make_zip({HandMember{"a.lz", bytes_of("hello"), 14, 0}}).bytes;
     },
     0, K::unsupported, "t.zip: a.lz: metodo de compresion 14"},
    {"deflate gives one byte more", patched([](auto& z) { put_u32(z.bytes, z.central_offsets[1] + 24, 2999); }), 1,
     K::invalid, "t.zip: b.txt: datos deflate invalidos"},
    {"deflate gives one byte less", patched([](auto& z) { put_u32(z.bytes, z.central_offsets[1] + 24, 3001); }), 1,
     K::invalid, "t.zip: b.txt: datos deflate invalidos"},
    {"deflate stream damaged", patched([](auto& z) { z.bytes[z.local_offsets[1] + 30 + 5] = 0xFF; }), 1, K::invalid,
     "t.zip: b.txt: datos deflate invalidos"},
    {"stored CRC", patched([](auto& z) { z.bytes[z.local_offsets[0] + 30 + 5] ^= 1; }), 0, K::invalid,
     "t.zip: a.bin: CRC32 no coincide"},
    {"deflate CRC", patched([](auto& z) { z.bytes[z.central_offsets[1] + 16] ^= 1; }), 1, K::invalid,
     "t.zip: b.txt: CRC32 no coincide"},
};

// Rows are numbered by position in the generated test names, so inserting one in the middle
// renames the tests after it.
INSTANTIATE_TEST_SUITE_P(Table, ZipFaults, ::testing::ValuesIn(zip_faults));

}  // namespace
}  // namespace plena::archive
