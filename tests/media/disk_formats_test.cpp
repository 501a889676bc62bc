/*
 * Checks how a format table is searched for a reader or a writer and how failures become a status
 * and a message. Readers are picked by the extension handed in, writers by the one in the medium's
 * file name. An extension with no row gives a different status from a row whose reader or writer
 * refuses, and callers can tell the cases apart by it.
 */
#include <gtest/gtest.h>

#include "media/disk_formats.hpp"
#include "media/dsk.hpp"
#include "media/msx_disk.hpp"
#include "media/trdos.hpp"

namespace plena::media {
namespace {

sdk::ContentView content(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  return {PLENA_MEDIA_DISK, name, bytes};
}

TEST(DiskFormats, TablesListTheirRowsInOrder) {
  ASSERT_EQ(disk_formats.size(), 3u);
  EXPECT_EQ(disk_formats[0].extension, "dsk");
  EXPECT_EQ(disk_formats[1].extension, "trd");
  EXPECT_EQ(disk_formats[2].extension, "scl");
  // The MSX has its own table because its "dsk" is another format under the same extension; in one
  // table the two would clash.
  ASSERT_EQ(msx_disk_formats.size(), 1u);
  EXPECT_EQ(msx_disk_formats[0].extension, "dsk");
  for (const DiskFormat& row : disk_formats) EXPECT_NE(row.writer, nullptr);
}

TEST(DiskFormats, ReaderLookup) {
  const std::vector<std::uint8_t> blank = new_trdos_disk();
  auto image = find_disk_reader(disk_formats, "trd", content("juego.trd", blank), {});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->cylinders, 80u);

  struct Case {
    std::string_view extension;
    std::vector<std::uint8_t> bytes;
    plena_status status;
    std::string message;
  };
  // 737280 bytes are 80 tracks of two sides with nine 512-byte sectors. The boot sector's fields
  // give nine sectors per track at 0x18 and three heads at 0x1A.
  std::vector<std::uint8_t> many_heads(737280, 0);
  many_heads[0] = 0xEB;
  many_heads[0x18] = 9;
  many_heads[0x1A] = 3;
  const Case cases[] = {
      {"csw", blank, PLENA_STATUS_MEDIA_UNSUPPORTED, "disco .csw desconocido"},
      {"", blank, PLENA_STATUS_MEDIA_UNSUPPORTED, "disco . desconocido"},
      {"DSK", blank, PLENA_STATUS_MEDIA_UNSUPPORTED, "disco .DSK desconocido"},
      {"dsk", std::vector<std::uint8_t>(10, 0), PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "juego: falta la cabecera del disco"},
      {"trd", std::vector<std::uint8_t>(100, 0), PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "juego: .trd: falta el sector 9 de la pista 0"},
  };
  // The extension is matched exactly, so "DSK" finds no row, and the message then names the
  // extension. Once a reader is found, its own message follows the content's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const auto result = find_disk_reader(disk_formats, c.extension, content("juego", c.bytes), {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, c.status);
    EXPECT_EQ(result.error().message, c.message);
  }
  // Code 2 is a feature the reader lacks.
  const auto msx = find_disk_reader(msx_disk_formats, "dsk", content("tres.dsk", many_heads), {});
  ASSERT_FALSE(msx);
  EXPECT_EQ(msx.error().code, PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(msx.error().message, "tres.dsk: .dsk: 3 caras (el MSX usa una o dos)");
}

TEST(DiskFormats, WriterLookupGoesByTheFileName) {
  const DiskImage image = *read_trd(new_trdos_disk(), {});
  MediaFile medium;
  // The file name wins over the extension field, and its case does not matter. An .scl without
  // files is 13 bytes: 8 of signature, 1 of count and 4 of checksum.
  medium.file_name = "disco.SCL";
  medium.extension = "trd";
  auto saved = find_disk_writer(disk_formats, image, medium);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 13u);

  // With no extension in the name there is no row, although medium.extension still says "trd".
  medium.file_name = "disco";
  saved = find_disk_writer(disk_formats, image, medium);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(saved.error().message, "disco: ese formato de disco no se puede guardar");

  // A writer's refusal, of whatever code, is media_unsupported.
  medium.file_name = "roto.dsk";
  const DiskImage three_sides(3, 1, 100);
  saved = find_disk_writer(disk_formats, three_sides, medium);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(saved.error().message, "roto.dsk: geometria no valida para un .dsk");

  medium.file_name = "msx.dsk";
  const std::vector<std::uint8_t> blank = new_msx_disk();
  medium.bytes = blank;
  saved = find_disk_writer(msx_disk_formats, *read_msx_dsk(blank, {}), medium);
  ASSERT_TRUE(saved);
  // A disk read and saved without changes comes back byte for byte.
  EXPECT_EQ(*saved, blank);
}

}  // namespace
}  // namespace plena::media
