/*
 * Pure functions that turn a captured video frame into other images: a cut-out, a resized copy,
 * BMP bytes or a small thumbnail. Each one that reads pixels first runs the shared validity check,
 * and the pixel offsets computed afterwards rely on it. Cropping and scaling copy raw pixels and
 * so keep the source format, while the BMP and thumbnail paths decode every pixel to RGB. Unusable
 * input comes back as an error text, or as an empty thumbnail; no state is kept between calls.
 */
#include "session/frame_image.hpp"

#include <algorithm>
#include <cstring>

namespace plena {

namespace {

constexpr const char* invalid_frame = "cuadro de video invalido o formato de pixel desconocido";

// 0x00RRGGBB of the pixel at a byte offset; RGB565 widened by repeating its top bits.
uint32_t read_rgb(const VideoFrame& frame, uint64_t offset) {
  const uint8_t* p = frame.pixels.data() + offset;
  // Format 1 stores blue first and its fourth byte is ignored. Anything else is read as RGB565,
  // which holds only because callers have already rejected unknown formats.
  if (frame.pixel_format == 1) return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8;
  const uint32_t r5 = v >> 11, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
  const uint32_t r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
  return r << 16 | g << 8 | b;
}

// Also turns away a side of zero, which frame_is_valid lets through.
bool sides_in_range(const VideoFrame& frame) {
  return frame.width >= 1 && frame.width <= largest_image_side && frame.height >= 1 &&
         frame.height <= largest_image_side;
}

// Rows are packed without padding, so the pitch may be smaller than the source's; aspect and frame
// number carry over unchanged.
VideoFrame packed_like(const VideoFrame& frame, uint32_t width, uint32_t height) {
  VideoFrame out;
  out.width = width;
  out.height = height;
  out.pixel_format = frame.pixel_format;
  out.aspect = frame.aspect;
  out.frame = frame.frame;
  out.pitch = width * bytes_per_pixel(frame.pixel_format);
  out.pixels.resize(uint64_t{out.pitch} * height);
  return out;
}

}  // namespace

uint32_t bytes_per_pixel(uint32_t pixel_format) {
  switch (pixel_format) {
    case 1: return 4;
    case 2: return 2;
    default: return 0;
  }
}

bool frame_is_valid(const VideoFrame& frame) {
  const uint64_t bpp = bytes_per_pixel(frame.pixel_format);
  if (bpp == 0) return false;
  // The products are taken in 64 bits so that a large pitch or height cannot wrap and pass as a
  // small one.
  if (uint64_t{frame.pitch} < uint64_t{frame.width} * bpp) return false;
  return frame.pixels.size() >= uint64_t{frame.pitch} * frame.height;
}

std::expected<VideoFrame, std::string> crop_frame(const VideoFrame& frame, const CropRect& rect) {
  if (!frame_is_valid(frame)) return std::unexpected(invalid_frame);
  // The origin is tested first, so the subtractions cannot go below zero. Adding instead could
  // wrap: x = 10 with width 0xFFFFFFFF would sum to 9 and seem to fit.
  if (rect.width == 0 || rect.height == 0 || rect.x >= frame.width || rect.y >= frame.height ||
      rect.width > frame.width - rect.x || rect.height > frame.height - rect.y) {
    return std::unexpected("la zona no cae dentro del cuadro");
  }
  const uint64_t bpp = bytes_per_pixel(frame.pixel_format);
  VideoFrame out = packed_like(frame, rect.width, rect.height);
  for (uint32_t row = 0; row < rect.height; ++row) {
    const uint64_t from = uint64_t{rect.y + row} * frame.pitch + rect.x * bpp;
    std::memcpy(out.pixels.data() + uint64_t{row} * out.pitch, frame.pixels.data() + from, out.pitch);
  }
  return out;
}

std::expected<VideoFrame, std::string> scale_frame(const VideoFrame& frame, uint32_t width, uint32_t height) {
  if (!frame_is_valid(frame) || frame.width == 0 || frame.height == 0) return std::unexpected(invalid_frame);
  if (width < 1 || width > largest_image_side || height < 1 || height > largest_image_side) {
    return std::unexpected("tamano de imagen fuera de rango");
  }
  const uint64_t bpp = bytes_per_pixel(frame.pixel_format);
  VideoFrame out = packed_like(frame, width, height);
  for (uint32_t r = 0; r < height; ++r) {
    // Rounds down, so the index stays below the source height: 2 rows stretched to 4 read rows 0,
    // 0, 1, 1.
    const uint64_t src_row = uint64_t{r} * frame.height / height;
    uint8_t* dst = out.pixels.data() + uint64_t{r} * out.pitch;
    for (uint32_t c = 0; c < width; ++c) {
      const uint64_t src_col = uint64_t{c} * frame.width / width;
      std::memcpy(dst + c * bpp, frame.pixels.data() + src_row * frame.pitch + src_col * bpp, bpp);
    }
  }
  return out;
}

std::expected<std::vector<uint8_t>, std::string> encode_bmp(const VideoFrame& frame) {
  if (!frame_is_valid(frame) || !sides_in_range(frame)) return std::unexpected(invalid_frame);
  // BMP rows end on a multiple of 4 bytes: 5 pixels take 15 bytes, so the stride is 16 with 1 byte
  // of padding. The side limit keeps the image size within 32 bits.
  const uint32_t stride = (frame.width * 3 + 3) & ~uint32_t{3};
  const uint32_t image_size = stride * frame.height;
  constexpr uint32_t header_size = 54;
  std::vector<uint8_t> out;
  out.reserve(header_size + image_size);
  out.push_back('B');
  out.push_back('M');
  append_u32_le(out, image_size + header_size);
  append_u32_le(out, 0);
  append_u32_le(out, header_size);
  append_u32_le(out, 40);
  append_u32_le(out, frame.width);
  // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
  // the last one.
  append_u32_le(out, frame.height);
  sdk::append_u16_le(out, 1);
  sdk::append_u16_le(out, 24);
  append_u32_le(out, 0);
  append_u32_le(out, image_size);
  append_u32_le(out, 2835);
  append_u32_le(out, 2835);
  append_u32_le(out, 0);
  append_u32_le(out, 0);
  const uint64_t bpp = bytes_per_pixel(frame.pixel_format);
  const uint32_t padding = stride - frame.width * 3;
  for (uint32_t row = frame.height; row-- > 0;) {
    for (uint32_t col = 0; col < frame.width; ++col) {
      const uint32_t rgb = read_rgb(frame, uint64_t{row} * frame.pitch + col * bpp);
      out.push_back(static_cast<uint8_t>(rgb));
      out.push_back(static_cast<uint8_t>(rgb >> 8));
      out.push_back(static_cast<uint8_t>(rgb >> 16));
    }
    out.insert(out.end(), padding, 0);
  }
  return out;
}

Thumbnail downscale_frame(const VideoFrame& frame, uint32_t max_width, uint32_t max_height) {
  if (!frame_is_valid(frame) || !sides_in_range(frame) || max_width == 0 || max_height == 0) return {};
  // The larger of the two rounded-up ratios, and at least 1 so nothing is enlarged: 320x200 into
  // 100x100 gives max(4, 2) = 4, an 80x50 thumbnail. Source columns and rows left over after the
  // division are not sampled.
  const uint32_t factor =
      std::max({1u, (frame.width + max_width - 1) / max_width, (frame.height + max_height - 1) / max_height});
  Thumbnail thumb;
  thumb.width = frame.width / factor;
  thumb.height = frame.height / factor;
  thumb.pixels.resize(uint64_t{thumb.width} * thumb.height);
  const uint64_t bpp = bytes_per_pixel(frame.pixel_format);
  const uint64_t area = uint64_t{factor} * factor;
  for (uint32_t r = 0; r < thumb.height; ++r) {
    for (uint32_t c = 0; c < thumb.width; ++c) {
      // Sums need 64 bits: a block of 16384 by 16384 pixels at 255 exceeds 32.
      uint64_t red = 0, green = 0, blue = 0;
      for (uint32_t y = r * factor; y < (r + 1) * factor; ++y) {
        for (uint32_t x = c * factor; x < (c + 1) * factor; ++x) {
          const uint32_t rgb = read_rgb(frame, uint64_t{y} * frame.pitch + x * bpp);
          red += rgb >> 16;
          green += (rgb >> 8) & 0xFF;
          blue += rgb & 0xFF;
        }
      }
      thumb.pixels[uint64_t{r} * thumb.width + c] =
          static_cast<uint32_t>((red / area) << 16 | (green / area) << 8 | (blue / area));
    }
  }
  return thumb;
}

}  // namespace plena
