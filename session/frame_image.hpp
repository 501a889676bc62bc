#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "sdk/bytes.hpp"
#include "session/video_frame.hpp"

namespace plena {

struct CropRect {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

inline constexpr uint32_t largest_image_side = 16384;

// 4 for XRGB8888, 2 for RGB565, 0 for a format nobody can read.
uint32_t bytes_per_pixel(uint32_t pixel_format);

// A known format, rows at least as long as their pixels, and every row's bytes present.
bool frame_is_valid(const VideoFrame& frame);

std::expected<VideoFrame, std::string> crop_frame(const VideoFrame& frame, const CropRect& rect);
// Nearest neighbour.
std::expected<VideoFrame, std::string> scale_frame(const VideoFrame& frame, uint32_t width, uint32_t height);
// A 24-bit bottom-up BMP file.
std::expected<std::vector<uint8_t>, std::string> encode_bmp(const VideoFrame& frame);
// BMP fields are little-endian like state data, and written by the same routine.
using sdk::append_u32_le;
// Box-filtered by a whole factor to fit the bounds; empty when the frame is unusable.
Thumbnail downscale_frame(const VideoFrame& frame, uint32_t max_width, uint32_t max_height);

}  // namespace plena
