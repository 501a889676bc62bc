/*
 * Brings core frames, BMP captures and PNG files to one pixel form and compares them with
 * reference PNGs in the source tree. The readers here leave the top byte of each pixel 0, so
 * pictures from different sources can be compared word by word. A comparison decodes the
 * reference, holds it to the pinned CRC if there is one, then counts differing pixels while
 * painting the difference picture. On failure the pictures are encoded by the PNG writer here and
 * their paths go into the assertion message. In update mode the reference is written instead of
 * compared.
 */
#include "support/picture.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "util/crc32.hpp"
#include "util/file_io.hpp"
#include "util/png_image.hpp"

namespace plena::test {

namespace fs = std::filesystem;

namespace {

// The cores leave the X byte of an XRGB8888 pixel 0; a PNG keeps no such byte.
constexpr std::uint32_t rgb_mask = 0x00FFFFFF;

// Put together byte by byte, so neither alignment nor the host's byte order matters: 36 00 00 00
// gives 54. The caller makes sure that four bytes are there.
std::uint32_t little_endian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// PNG stores its numbers high byte first: 300 becomes 00 00 01 2C.
void put_big_endian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends one PNG chunk: data length, four type letters, data, CRC. The array of five is the four
// letters and the terminator, which is not written.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  put_big_endian32(out, static_cast<std::uint32_t>(data.size()));
  // Marks where the type begins, because the CRC covers type and data but not the length before
  // them.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_big_endian32(out, crc32_of(std::span(out).subspan(start)));
}

// Only the exact value "1" turns updating on; "true", "0" or an empty value leave it off.
bool updating() {
  const char* value = std::getenv("PLENUMBRA_UPDATE_PICTURES");
  return value != nullptr && std::string_view(value) == "1";
}

// The same picture with every pixel where the two differ, or where only one has a pixel,
// in red, and the rest of the reference at a quarter of its brightness.
Picture difference(const Picture& got, const Picture& expected, std::uint64_t& differing) {
  // Covers both pictures: 11x8 against 12x8 gives 12x8, and the 8 pixels of the extra column count
  // as differing even where they are black.
  Picture diff{std::max(got.width, expected.width), std::max(got.height, expected.height), {}};
  diff.pixels.reserve(std::size_t{diff.width} * diff.height);
  differing = 0;
  for (std::uint32_t y = 0; y < diff.height; ++y) {
    for (std::uint32_t x = 0; x < diff.width; ++x) {
      const bool in_got = x < got.width && y < got.height;
      const bool in_expected = x < expected.width && y < expected.height;
      const std::uint32_t want = in_expected ? expected.pixels[std::size_t{y} * expected.width + x] : 0;
      if (in_got && in_expected && got.pixels[std::size_t{y} * got.width + x] == want) {
        // The shift pushes the low two bits of a channel into the channel below, and the mask
        // clears them: 0xFFFFFF becomes 0x3FFFFF, then 0x3F3F3F.
        diff.pixels.push_back((want >> 2) & 0x3F3F3F);
      } else {
        diff.pixels.push_back(0xFF0000);
        ++differing;
      }
    }
  }
  return diff;
}

// Gives the path, or the error text in its place, so a failed write shows up in the assertion
// message without hiding the mismatch.
std::string write_picture(const fs::path& path, const Picture& picture) {
  if (const auto written = write_file(path, encode_picture_png(picture)); !written) return written.error().message;
  return path.string();
}

}  // namespace

Picture picture_of(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t pitch_pixels) {
  Picture picture{width, height, {}};
  picture.pixels.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows are stepped by pitch, not width: with width 3 and pitch 4 they start at words 0, 4 and
    // 8, and words 3 and 7 are skipped.
    const std::uint32_t* row = pixels + std::size_t{y} * pitch_pixels;
    for (std::uint32_t x = 0; x < width; ++x) picture.pixels.push_back(row[x] & rgb_mask);
  }
  return picture;
}

Picture picture_of(const plena_video_frame& frame) {
  // The frame gives its pitch in bytes, and a pixel takes four.
  return picture_of(frame.pixels, frame.width, frame.height, frame.pitch / 4);
}

std::optional<Picture> read_bmp_picture(const fs::path& path) {
  const auto bytes = read_file(path, std::uint64_t{1} << 26);
  // 54 bytes are the 14-byte file header and the 40-byte info header; the size is checked before
  // the reads at fixed offsets below.
  if (!bytes || bytes->size() < 54 || (*bytes)[0] != 'B' || (*bytes)[1] != 'M') return std::nullopt;
  const std::uint8_t* header = bytes->data();
  const std::uint64_t offset = little_endian32(header + 10);
  const std::uint32_t width = little_endian32(header + 18);
  const std::uint32_t height = little_endian32(header + 22);
  // 24 bits a pixel and compression 0, that is, plain rows of bytes.
  const bool plain = header[28] == 24 && header[29] == 0 && little_endian32(header + 30) == 0;
  // A BMP stored top-down has a negative height, which reads as a huge unsigned number here and is
  // refused by the limit. The limit also keeps the size sums below small.
  if (!plain || width == 0 || height == 0 || width > 16384 || height > 16384) return std::nullopt;
  // Rounds a row up to a multiple of four bytes: width 1 needs 3 and takes 4, width 4 needs 12 and
  // takes 12.
  const std::uint64_t stride = (std::uint64_t{width} * 3 + 3) & ~std::uint64_t{3};
  // Worked out in 64 bits, so a large offset in the header cannot wrap round and pass; a file cut
  // short is refused before any row is read.
  if (offset + stride * height > bytes->size()) return std::nullopt;
  Picture picture{width, height, {}};
  picture.pixels.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = header + offset + stride * (height - 1 - y);  // stored bottom-up
    for (std::uint32_t x = 0; x < width; ++x, row += 3) {
      picture.pixels.push_back((std::uint32_t{row[2]} << 16) | (std::uint32_t{row[1]} << 8) | row[0]);
    }
  }
  return picture;
}

// The byte order is fixed, so the value does not depend on the host: 0x00123456 goes in as 56 34
// 12 00. Width and height are not part of it, so a 2x3 and a 3x2 picture with the same run of
// pixels share a CRC.
std::uint32_t picture_crc32(const Picture& picture) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(picture.pixels.size() * 4);
  for (const std::uint32_t pixel : picture.pixels) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
  }
  return crc32_of(bytes);
}

std::vector<std::uint8_t> encode_picture_png(const Picture& picture) {
  // Sorted and without duplicates, so that a pixel's index can be found by binary search.
  std::vector<std::uint32_t> palette(picture.pixels);
  std::sort(palette.begin(), palette.end());
  palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  // An index is one byte, so 256 colours is the most a palette can hold; one more switches the
  // file to RGB.
  const bool indexed = palette.size() <= 256;

  // Each row: filter type 0, then a palette index or the red, green and blue bytes.
  std::vector<std::uint8_t> raw;
  // One filter byte a row besides the pixels: 12x8 with a palette takes 8 * (1 + 12) = 104 bytes,
  // 300x2 in RGB takes 2 * (1 + 900) = 1802.
  raw.reserve(std::size_t{picture.height} * (1 + std::size_t{picture.width} * (indexed ? 1 : 3)));
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    raw.push_back(0);
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const std::uint32_t pixel = picture.pixels[std::size_t{y} * picture.width + x];
      if (indexed) {
        // The search always hits, as the palette was made from these same pixels, and the position
        // is below 256, so the cast loses nothing.
        raw.push_back(
            static_cast<std::uint8_t>(std::lower_bound(palette.begin(), palette.end(), pixel) - palette.begin()));
      } else {
        raw.insert(raw.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                               static_cast<std::uint8_t>(pixel)});
      }
    }
  }
  // First the worst-case size for the buffer; compress2 replaces it with the size used, to which
  // the buffer is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
  packed.resize(packed_size);

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put_big_endian32(header, picture.width);
  put_big_endian32(header, picture.height);
  // Bit depth 8, colour type 3 (palette) or 2 (RGB), then compression, filter and interlace
  // methods, all 0.
  header.insert(header.end(), {8, static_cast<std::uint8_t>(indexed ? 3 : 2), 0, 0, 0});
  put_chunk(png, "IHDR", header);
  // The palette has to come before the image data, with its entries in the sorted order that the
  // indexes refer to.
  if (indexed) {
    std::vector<std::uint8_t> colours;
    for (const std::uint32_t colour : palette) {
      colours.insert(colours.end(), {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                     static_cast<std::uint8_t>(colour)});
    }
    put_chunk(png, "PLTE", colours);
  }
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", {});
  return png;
}

std::optional<Picture> decode_picture_png(const fs::path& path) {
  const auto bytes = read_file(path, std::uint64_t{1} << 26);
  if (!bytes) return std::nullopt;
  const auto image = decode_png(*bytes);
  if (!image) return std::nullopt;
  Picture picture{static_cast<std::uint32_t>(image->width), static_cast<std::uint32_t>(image->height), {}};
  picture.pixels.reserve(image->pixels.size() / 4);
  // Four bytes a pixel, of which the fourth is dropped; the bound stops before an incomplete last
  // group.
  for (std::size_t at = 0; at + 3 < image->pixels.size(); at += 4) {
    const std::uint8_t* p = image->pixels.data() + at;
    picture.pixels.push_back((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
  }
  return picture;
}

fs::path picture_output_dir() {
  // A variable that is set but empty counts as not set.
  if (const char* folder = std::getenv("TEST_UNDECLARED_OUTPUTS_DIR"); folder != nullptr && *folder != '\0') {
    return folder;
  }
  return PLENUMBRA_PICTURE_OUTPUT_DIR;
}

::testing::AssertionResult matches_reference(std::string_view name, const Picture& got,
                                             std::optional<std::uint32_t> crc) {
  const fs::path relative(name);
  // The whole last part of the name, not its path stem, so a name with a dot in it keeps what
  // follows the dot.
  const std::string stem = relative.filename().string();
  const fs::path reference =
      fs::path(PLENUMBRA_TESTS_SOURCE_DIR) / relative.parent_path() / "pictures" / (stem + ".png");
  // The name's folder is kept under the output folder, so equal stems from different folders do
  // not overwrite each other.
  const fs::path output = picture_output_dir() / relative.parent_path();
  const fs::path new_path = output / (stem + ".new.png");
  const fs::path diff_path = output / (stem + ".diff.png");

  if (updating()) {
    // Checked before anything is written, so a refused picture leaves the reference untouched.
    // Without a pinned CRC any picture is taken.
    if (crc && picture_crc32(got) != *crc) {
      return ::testing::AssertionFailure()
             << name << ": the picture gives CRC " << fmt::format("{:08x}", picture_crc32(got)) << ", not the pinned "
             << fmt::format("{:08x}", *crc) << "; reference left as it was; got: " << write_picture(new_path, got);
    }
    if (const auto written = write_file(reference, encode_picture_png(got)); !written) {
      return ::testing::AssertionFailure() << written.error().message;
    }
    return ::testing::AssertionSuccess() << "wrote " << reference.string();
  }

  const auto expected = decode_picture_png(reference);
  if (!expected) {
    return ::testing::AssertionFailure() << "no reference picture " << reference.string()
                                         << " (PLENUMBRA_UPDATE_PICTURES=1 makes it); got: "
                                         << write_picture(new_path, got);
  }
  // A reference that misses its pinned CRC fails even when the picture matches it, and
  // what the test got is still left to look at.
  std::string wrong_reference;
  if (crc && picture_crc32(*expected) != *crc) {
    wrong_reference =
        fmt::format("the reference gives CRC {:08x}, not the pinned {:08x}; ", picture_crc32(*expected), *crc);
  }
  std::uint64_t differing = 0;
  const Picture diff = difference(got, *expected, differing);
  // Both must hold. With a wrong reference and equal pixels the message names the CRC and then
  // says that 0 pixels differ.
  if (differing == 0 && wrong_reference.empty()) {
    // A pass clears what an earlier failure left, so the folder shows only current ones.
    std::error_code ignored;
    // The form with an error code does not throw, so a pass stays a pass whether or not the files
    // can be removed.
    fs::remove(new_path, ignored);
    fs::remove(diff_path, ignored);
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << wrong_reference << differing << " of " << diff.pixels.size()
                                       << " pixels differ from " << reference.string() << " (got " << got.width << "x"
                                       << got.height << ", reference " << expected->width << "x" << expected->height
                                       << "); got: " << write_picture(new_path, got)
                                       << "; difference: " << write_picture(diff_path, diff);
}

::testing::AssertionResult capture_matches_reference(std::string_view name, const fs::path& bmp,
                                                     std::optional<std::uint32_t> crc) {
  const auto picture = read_bmp_picture(bmp);
  if (!picture) return ::testing::AssertionFailure() << "no 24-bit BMP picture in " << bmp.string();
  return matches_reference(name, *picture, crc);
}

}  // namespace plena::test
