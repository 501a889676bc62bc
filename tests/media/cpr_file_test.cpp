/*
 * Checks read_cpr against .cpr cartridges built in memory. The helpers append chunks after a RIFF
 * "AMS!" header and fill in the RIFF size last, and the tests then overwrite single size fields to
 * get damaged files. An accepted file is expected as a flat image where bank n starts at n * 16384
 * and bytes that no chunk supplies read 0xFF. A refused one is expected to give an exact message,
 * so rewording an error in the reader breaks these tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/cpr_file.hpp"
#include "media/snapshot_bytes.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {
namespace {

// Writes size_field as given, whatever the length of data, and adds no padding; the overload below
// passes the true length and pads.
void chunk(Bytes& file, const std::string& id, const Bytes& data, std::uint32_t size_field) {
  file.insert(file.end(), id.begin(), id.end());
  sdk::append_u32_le(file, size_field);
  file.insert(file.end(), data.begin(), data.end());
}

void chunk(Bytes& file, const std::string& id, const Bytes& data) {
  chunk(file, id, data, static_cast<std::uint32_t>(data.size()));
  // RIFF chunks start on even offsets. The padding byte is not counted in the size field: a 3-byte
  // chunk says 3 but takes 8 + 4 bytes.
  if (data.size() % 2 != 0) file.push_back(0);
}

// A RIFF "AMS!" file with the given chunks; riff_size 0 means the true size.
Bytes cpr(const std::vector<std::pair<std::string, Bytes>>& chunks, std::uint32_t riff_size = 0) {
  Bytes file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'M', 'S', '!'};
  for (const auto& [id, data] : chunks) chunk(file, id, data);
  // Filled in once the chunks are there, since it depends on the final length. The tag and the
  // size field itself, 8 bytes, are not counted.
  put32(file, 4, riff_size != 0 ? riff_size : static_cast<std::uint32_t>(file.size() - 8));
  return file;
}

Bytes filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

TEST(ReadCpr, BanksLandAtTheirPlaces) {
  // The highest bank sets the image size: cb02 gives 3 * 16384 = 49152 bytes, though bank 1 is
  // absent.
  const auto image = read_cpr(cpr({{"cb00", filled(16384, 0x11)}, {"cb02", filled(16384, 0x22)}}));
  ASSERT_TRUE(image) << image.error();
  ASSERT_EQ(image->size(), 49152u);
  EXPECT_EQ(Bytes(image->begin(), image->begin() + 16384), filled(16384, 0x11));
  EXPECT_EQ(Bytes(image->begin() + 16384, image->begin() + 32768), filled(16384, 0xFF));
  EXPECT_EQ(Bytes(image->begin() + 32768, image->end()), filled(16384, 0x22));
}

TEST(ReadCpr, ShortBanksOddChunksAndTheFileEnd) {
  // An odd chunk is padded by a byte, and the bank after it is still found.
  auto image = read_cpr(cpr({{"fmt ", filled(3, 7)}, {"cb01", filled(5, 0x33)}}));
  ASSERT_TRUE(image) << image.error();
  ASSERT_EQ(image->size(), 32768u);
  // The five bytes land at 16384 to 16388; the rest of bank 1 and the absent bank 0 read 0xFF.
  EXPECT_EQ((*image)[16384], 0x33);
  EXPECT_EQ((*image)[16388], 0x33);
  EXPECT_EQ((*image)[16389], 0xFF);
  EXPECT_EQ((*image)[0], 0xFF);

  // A RIFF size past the file: read up to the end of the file.
  image = read_cpr(cpr({{"cb00", filled(16, 1)}}, 0x7FFFFFFF));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->size(), 16384u);

  // A chunk header cut by the end ends the walk without error.
  Bytes file = cpr({{"cb00", filled(16, 1)}});
  file.insert(file.end(), {'c', 'b', '0', '1', 0x10});
  // The RIFF size must cover the five stray bytes, or the walk would stop before reaching them.
  put32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
  image = read_cpr(file);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->size(), 16384u);

  // The RIFF size ends the walk before later chunks.
  file = cpr({{"cb00", filled(16, 1)}, {"cb03", filled(16, 1)}});
  // "AMS!", one chunk header and its 16 bytes: the RIFF data ends at offset 36, where the cb03
  // header starts. Were cb03 read, the image would have four banks.
  put32(file, 4, 4 + 8 + 16);
  image = read_cpr(file);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->size(), 16384u);
}

TEST(ReadCpr, Refusals) {
  struct Case {
    const char* name;
    Bytes file;
    std::string error;
  };
  Bytes rifx = cpr({{"cb00", filled(4, 0)}});
  rifx[3] = 'X';
  Bytes past_end = cpr({{"cb00", filled(4, 0)}});
  // Offset 16 is the first chunk's size field. Its data starts at 20, the number in the message,
  // and 20 + 5 is one past the 24-byte file.
  put32(past_end, 16, 5);
  // Sizes near 4 GiB must not wrap back inside the file.
  Bytes wrapping = cpr({{"cb00", filled(4, 0)}, {"cb01", filled(4, 0)}});
  // In 32 bits, 20 + 0xFFFFFFF8 wraps to 12, the start of this same chunk.
  put32(wrapping, 16, 0xFFFFFFF8);
  Bytes huge_riff = cpr({{"cb00", filled(4, 0)}}, 0xFFFFFFFF);
  put32(huge_riff, 16, 0xFFFFFFFF);
  // The limits are tested one step outside: bank 32, 16385 bytes, an 11-byte file. Chunks whose
  // names are not cb and two digits are skipped, so a file with no others fails for having no
  // bank.
  const std::vector<Case> cases = {
      {"RIFX", rifx, "no es un cartucho .cpr (RIFF \"AMS!\")"},
      {"short", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'M', 'S'}, "no es un cartucho .cpr (RIFF \"AMS!\")"},
      {"bank 32", cpr({{"cb32", filled(16384, 0)}}), "bloque cb32: banco o tamano invalido (16384 bytes)"},
      {"bank too long", cpr({{"cb05", filled(16385, 0)}}), "bloque cb05: banco o tamano invalido (16385 bytes)"},
      {"repeated", cpr({{"cb00", filled(2, 0)}, {"cb00", filled(2, 0)}}), "el banco 0 esta repetido"},
      {"no bank", cpr({{"cbxx", filled(2, 0)}, {"c b0", filled(2, 0)}}), "el cartucho no trae ningun banco (cb00...)"},
      {"empty", cpr({}), "el cartucho no trae ningun banco (cb00...)"},
      {"data past the end", past_end, "el bloque 20 se pasa del archivo"},
      {"size wrapping 32 bits", wrapping, "el bloque 20 se pasa del archivo"},
      {"RIFF and chunk sizes at the top", huge_riff, "el bloque 20 se pasa del archivo"},
  };
  for (const auto& c : cases) {
    const auto image = read_cpr(c.file);
    ASSERT_FALSE(image) << c.name;
    EXPECT_EQ(image.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace plena::media
