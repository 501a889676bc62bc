/*
 * Builds small PNG files in memory with zlib and hands them to decode_png, then compares the
 * pixels or expects a refusal. put32 and chunk write the pieces, and make_png joins them as
 * signature, header, data and end chunk. Several tests damage the result at fixed offsets, so they
 * depend on that layout and on the header chunk taking 25 bytes.
 */
#include "util/png_image.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace plena {
namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG stores its integers high byte first, so 0x0102 goes out as 00 00 01 02.
void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, std::string_view type, const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so those two are joined apart from
  // it. A chunk is thus its data plus 12 bytes.
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of the given colour type (0 grey, 2 RGB, 6 RGBA) at 8 bits from rows of raw samples,
// each row behind filter byte 0.
Bytes make_png(std::uint32_t width, std::uint32_t height, std::uint8_t colour_type, const Bytes& samples) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, colour_type, 0, 0, 0});
  chunk(out, "IHDR", header);
  // The row length comes from the samples, not from the width, so a test can pass fewer samples
  // than the header promises: 2049 samples over 2049 rows give rows of one byte. A height of 0
  // divides by 1 instead.
  const std::size_t row = samples.size() / (height == 0 ? 1 : height);
  Bytes raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), samples.begin() + static_cast<std::ptrdiff_t>(y * row),
               samples.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packed_size);
  EXPECT_EQ(compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  // compress puts the real length in packed_size; the rest of the worst-case buffer must not reach
  // the chunk.
  packed.resize(packed_size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

TEST(DecodePng, GivesRgbaRowsFromTheTop) {
  // The four pixels all differ and two are not opaque, so swapped rows or colours multiplied by
  // alpha would show.
  const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
  const auto image = decode_png(make_png(2, 2, 6, rgba));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->pixels, rgba);
}

TEST(DecodePng, GreyAndRgbBecomeOpaqueRgba) {
  const auto grey = decode_png(make_png(2, 1, 0, {7, 200}));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->pixels, (Bytes{7, 7, 7, 255, 200, 200, 200, 255}));
  const auto rgb = decode_png(make_png(1, 1, 2, {1, 2, 3}));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->pixels, (Bytes{1, 2, 3, 255}));
}

TEST(DecodePng, RefusesWhatIsNotAWholePng) {
  const Bytes good = make_png(2, 2, 6, Bytes(16, 9));
  EXPECT_FALSE(decode_png({}));
  // Seven bytes are one short of the signature.
  EXPECT_FALSE(decode_png(Bytes(good.begin(), good.begin() + 7)));
  Bytes not_png = good;
  not_png[1] = 'J';
  EXPECT_FALSE(decode_png(not_png));
  // Without its end chunk, or with the data chunk cut short.
  EXPECT_FALSE(decode_png(Bytes(good.begin(), good.end() - 12)));
  // The end chunk takes 12 of these 20 bytes; the other 8 are the data chunk's CRC and its last
  // four data bytes.
  EXPECT_FALSE(decode_png(Bytes(good.begin(), good.end() - 20)));
}

TEST(DecodePng, RefusesAChunkLongerThanTheFileAndAnEmptyDataChunk) {
  Bytes forged = make_png(1, 1, 0, {5});
  // The data chunk starts after the signature (8) and the header chunk (25).
  forged[33] = 0x7F;
  // Byte 33 is the top byte of the data chunk's length, which now claims at least 0x7F000000
  // bytes.
  EXPECT_FALSE(decode_png(forged));
  Bytes with_empty = make_png(1, 1, 0, {5});
  Bytes empty_chunk;
  chunk(empty_chunk, "IDAT", {});
  with_empty.insert(with_empty.begin() + 33, empty_chunk.begin(), empty_chunk.end());
  EXPECT_FALSE(decode_png(with_empty));
  // The same picture without the extra chunk decodes, so the refusal above comes from the empty
  // chunk alone.
  EXPECT_TRUE(decode_png(make_png(1, 1, 0, {5})));
}

TEST(DecodePng, RefusesAHeaderLargerThanTheLimitBeforeDecoding) {
  // 2048 x 2049 is one row past the limit; its data is short too, but the size stops it first.
  EXPECT_FALSE(decode_png(make_png(2048, 2049, 0, Bytes(2049, 0))));
  EXPECT_FALSE(decode_png(make_png(0, 1, 0, {})));
}

}  // namespace
}  // namespace plena
