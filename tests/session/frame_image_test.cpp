/*
 * Checks the picture operations on a VideoFrame: cropping, scaling, thumbnails and BMP encoding.
 * The helpers build frames whose colours encode their own column and row, so a test can tell from
 * a result's pixel which source pixel it came from. Expected failures are compared by their exact
 * text, while downscale_frame reports one with an empty thumbnail. The last test hands an encoded
 * file to Python's PIL, as a check independent of the byte layouts written out here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "session/frame_image.hpp"
#include "support/pil_image.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace plena {
namespace {

// The one text that crop_frame, scale_frame and encode_bmp share for a frame they can't read;
// changing it in the code means changing it here.
constexpr const char* invalid_text = "cuadro de video invalido o formato de pixel desconocido";

// An XRGB8888 frame whose pixel (c, r) is 0x00RRGGBB = (r << 16) | (c << 8) | 0x40.
VideoFrame xrgb_frame(uint32_t width, uint32_t height, uint32_t extra_pitch = 0) {
  VideoFrame f;
  f.width = width;
  f.height = height;
  f.pitch = width * 4 + extra_pitch;
  f.pixel_format = 1;
  f.aspect = 4.0 / 3.0;
  f.frame = 9;
  // Padding keeps this 0xEE, because the loop below writes only width * 4 bytes of each row. An
  // operation that took padding for pixels would show it in its result.
  f.pixels.assign(uint64_t{f.pitch} * height, 0xEE);
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      uint8_t* p = f.pixels.data() + uint64_t{r} * f.pitch + c * 4;
      p[0] = 0x40;
      p[1] = static_cast<uint8_t>(c);
      p[2] = static_cast<uint8_t>(r);
      p[3] = 0;
    }
  }
  return f;
}

// Reads a four-byte pixel stored blue, green, red and leaves out the fourth byte, so it suits
// frames of pixel_format 1 only. Rows are found through the pitch, which lets it read padded and
// packed frames alike.
uint32_t pixel_at(const VideoFrame& f, uint32_t c, uint32_t r) {
  const uint8_t* p = f.pixels.data() + uint64_t{r} * f.pitch + c * 4;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Builds a packed frame with the low byte of each value first. The height is the number of values
// divided by the width, so the count must be a multiple of it: 4 values at width 2 make 2 rows.
VideoFrame rgb565_frame(std::vector<uint16_t> values, uint32_t width) {
  VideoFrame f;
  f.width = width;
  f.height = static_cast<uint32_t>(values.size() / width);
  f.pitch = width * 2;
  f.pixel_format = 2;
  for (uint16_t v : values) {
    f.pixels.push_back(static_cast<uint8_t>(v));
    f.pixels.push_back(static_cast<uint8_t>(v >> 8));
  }
  return f;
}

uint32_t u32_at(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

TEST(EncodeBmp, OnePixelGolden) {
  VideoFrame f = xrgb_frame(1, 1);
  // The fourth byte, 0x99, must not reach the file: a 24-bit row holds 33 22 11 and then a zero
  // that pads it to 4 bytes. The file size is 54 + 4 = 58.
  f.pixels = {0x33, 0x22, 0x11, 0x99};
  auto bmp = encode_bmp(f);
  ASSERT_TRUE(bmp.has_value());
  const std::vector<uint8_t> golden = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0,    0,    54, 0, 0,    0,            // file header
      40,  0,   0,  0, 1, 0, 0, 0, 1,    0,    0,  0, 1,    0,    24, 0,  // size, width, height, planes, bits
      0,   0,   0,  0, 4, 0, 0, 0, 0x13, 0x0B, 0,  0, 0x13, 0x0B, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0x33, 0x22, 0x11, 0};
  EXPECT_EQ(*bmp, golden);
}

TEST(EncodeBmp, RowsArePaddedAndStoredBottomUp) {
  // The source pitch is 3 * 4 + 8 = 20 bytes. In the file a row takes 3 * 3 = 9 bytes, padded to
  // 12, so two rows make 24.
  const VideoFrame f = xrgb_frame(3, 2, 8);
  auto bmp = encode_bmp(f);
  ASSERT_TRUE(bmp.has_value());
  ASSERT_EQ(bmp->size(), 54u + 24u);
  EXPECT_EQ(u32_at(*bmp, 2), 78u);
  EXPECT_EQ(u32_at(*bmp, 34), 24u);
  // First stored row is the frame's bottom row (r = 1): blue 0x40, green = column, red 1.
  const std::vector<uint8_t> bottom(bmp->begin() + 54, bmp->begin() + 66);
  EXPECT_EQ(bottom, (std::vector<uint8_t>{0x40, 0, 1, 0x40, 1, 1, 0x40, 2, 1, 0, 0, 0}));
  // The second stored row starts at 54 + 12 = 66 and is the frame's row 0, so its red byte is 0.
  EXPECT_EQ((*bmp)[66 + 2], 0);
}

TEST(EncodeBmp, Rgb565IsWidenedToEightBits) {
  // 0xF800 has its five red bits set, which must widen to 255 and not stop at 248. The two pixels
  // take 6 bytes, padded to 8.
  auto bmp = encode_bmp(rgb565_frame({0xFFFF, 0xF800}, 2));
  ASSERT_TRUE(bmp.has_value());
  const std::vector<uint8_t> row(bmp->begin() + 54, bmp->end());
  EXPECT_EQ(row, (std::vector<uint8_t>{255, 255, 255, 0, 0, 255, 0, 0}));
}

TEST(FrameImage, UnreadableFramesAreRefusedEverywhere) {
  VideoFrame unknown_format = xrgb_frame(4, 4);
  unknown_format.pixel_format = 3;
  VideoFrame short_pitch = xrgb_frame(4, 4);
  // Four pixels need 16 bytes, so a pitch of 15 can't hold a row.
  short_pitch.pitch = 15;
  VideoFrame short_pixels = xrgb_frame(4, 4);
  // One byte short of the 64 that pitch * height asks for.
  short_pixels.pixels.resize(short_pixels.pixels.size() - 1);
  for (const VideoFrame* f : {&unknown_format, &short_pitch, &short_pixels}) {
    EXPECT_EQ(crop_frame(*f, {0, 0, 1, 1}).error(), invalid_text);
    EXPECT_EQ(scale_frame(*f, 2, 2).error(), invalid_text);
    EXPECT_EQ(encode_bmp(*f).error(), invalid_text);
    const Thumbnail t = downscale_frame(*f, 128, 128);
    EXPECT_EQ(t.width, 0u);
    EXPECT_EQ(t.height, 0u);
    EXPECT_TRUE(t.pixels.empty());
  }
  EXPECT_EQ(encode_bmp(xrgb_frame(0, 1)).error(), invalid_text);
  EXPECT_EQ(encode_bmp(xrgb_frame(16385, 1)).error(), invalid_text);
  EXPECT_EQ(scale_frame(xrgb_frame(0, 2), 2, 2).error(), invalid_text);
}

TEST(CropFrame, TakesTheRectanglePacked) {
  const VideoFrame f = xrgb_frame(16, 4, 12);
  // 10 + 6 = 16 ends exactly at the right edge, which is still inside. The result drops the
  // source's padding: its pitch is 6 * 4 = 24, against 76 in the source.
  auto out = crop_frame(f, {10, 1, 6, 2});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->width, 6u);
  EXPECT_EQ(out->height, 2u);
  EXPECT_EQ(out->pitch, 24u);
  EXPECT_EQ(out->pixels.size(), 48u);
  EXPECT_EQ(out->frame, 9u);
  EXPECT_EQ(pixel_at(*out, 0, 0), pixel_at(f, 10, 1));
  EXPECT_EQ(pixel_at(*out, 5, 1), pixel_at(f, 15, 2));
}

TEST(CropFrame, RectangleMustLieInside) {
  const VideoFrame f = xrgb_frame(16, 4);
  // The last rectangle guards against wrap-around: 1 + UINT32_MAX is 0 in 32 bits, so a check that
  // added them in that width would let it through.
  const CropRect outside[] = {{10, 0, 7, 1}, {0, 0, 0, 1}, {0, 0, 1, 0},         {16, 0, 1, 1},
                              {0, 4, 1, 1},  {0, 1, 1, 4}, {1, 0, UINT32_MAX, 1}};
  for (const auto& rect : outside) EXPECT_EQ(crop_frame(f, rect).error(), "la zona no cae dentro del cuadro");
}

TEST(ScaleFrame, NearestNeighbourAndSizeLimits) {
  const VideoFrame f = xrgb_frame(2, 2);
  auto out = scale_frame(f, 4, 4);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->pitch, 16u);
  // Each source pixel fills a block of 2 by 2: output (3, 1) comes from source (1, 0).
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(pixel_at(*out, c, r), pixel_at(f, c / 2, r / 2));
  EXPECT_EQ(scale_frame(f, 0, 4).error(), "tamano de imagen fuera de rango");
  EXPECT_EQ(scale_frame(f, 16385, 4).error(), "tamano de imagen fuera de rango");
  EXPECT_EQ(scale_frame(f, 4, 16385).error(), "tamano de imagen fuera de rango");
}

TEST(DownscaleFrame, FactorsAndAverages) {
  // A frame that already fits keeps its size; thumbnails are not enlarged to fill the limit.
  const Thumbnail same = downscale_frame(xrgb_frame(100, 50), 128, 128);
  EXPECT_EQ(same.width, 100u);
  EXPECT_EQ(same.height, 50u);
  EXPECT_EQ(same.pixels[50 * 0 + 7], 0x000740u);

  const Thumbnail half = downscale_frame(xrgb_frame(256, 192), 128, 128);
  EXPECT_EQ(half.width, 128u);
  EXPECT_EQ(half.height, 96u);
  // Block of columns 2-3, rows 4-5: green (2+3+2+3)/4 = 2, red (4+4+5+5)/4 = 4.
  EXPECT_EQ(half.pixels[2 * 128 + 1], 0x040240u);

  // 320 / 128 is 2.5, so the factor goes up to 3, and both sides use it: 320 / 3 gives 106 with
  // the remainder dropped, and 240 / 3 gives 80.
  const Thumbnail third = downscale_frame(xrgb_frame(320, 240), 128, 128);
  EXPECT_EQ(third.width, 106u);
  EXPECT_EQ(third.height, 80u);

  const Thumbnail rgb565 = downscale_frame(rgb565_frame({0xF800, 0xF800, 0x0000, 0x0000}, 2), 1, 1);
  ASSERT_EQ(rgb565.pixels.size(), 1u);
  EXPECT_EQ(rgb565.pixels[0], 0x7F0000u);  // 510 / 4 truncated
  EXPECT_TRUE(downscale_frame(xrgb_frame(4, 4), 0, 4).pixels.empty());
}

TEST(AppendU32Le, LeastSignificantFirst) {
  // The 9 already there must survive, as the function adds to the end of the vector.
  std::vector<uint8_t> out{9};
  append_u32_le(out, 0x11223344);
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 0x44, 0x33, 0x22, 0x11}));
}

TEST(EncodeBmp, AStandardReaderOpensTheFile) {
  const std::string python = test::python_with_pil();
  if (python.empty()) PLENA_SKIP_ABSENT() << "python3 with PIL absent";
  test::TempDir dir;
  // 37 pixels make rows of 111 bytes, so the reader has to skip one padding byte in each.
  auto bmp = encode_bmp(xrgb_frame(37, 5));
  ASSERT_TRUE(bmp.has_value());
  const auto path = dir.write("picture.bmp", *bmp);
  // A failed assert makes Python exit with a nonzero status, which std::system passes on. Pixel
  // (3, 4) must read as red 4 (its row) and green 3 (its column), so swapped channels or rows
  // stored upside down are noticed. The single quotes keep a path with spaces in one argument.
  const std::string check =
      python +
      " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
      "assert im.size == (37, 5), im.size; assert im.getpixel((3, 4)) == (4, 3, 0x40), im.getpixel((3, 4))\" '" +
      path.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

}  // namespace
}  // namespace plena
