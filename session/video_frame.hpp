#pragma once
#include <cstdint>
#include <vector>

namespace plena {

// Host copy of one core frame. Pixel format 1 is XRGB8888 (B, G, R, X in memory),
// 2 is RGB565 (little-endian u16); any other value is invalid.
struct VideoFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;
  uint32_t pixel_format = 0;
  double aspect = 0.0;
  uint64_t frame = 0;
  std::vector<uint8_t> pixels;
};

// A small picture, rows top to bottom, each pixel 0x00RRGGBB.
struct Thumbnail {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
};

}  // namespace plena
