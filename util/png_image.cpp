#include "util/png_image.hpp"

#include <climits>
#include <cstring>

// Only the PNG decoder of stb_image, reading from memory; no error strings, which stb keeps
// in a global.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS (1 << 24)
#include <stb/stb_image.h>

namespace plena {

namespace {

constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t big_endian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Every chunk up to IEND lies whole inside the file. stb_image trusts a chunk's length and
// grows its buffer to it before reading, so a forged length would cost gigabytes; and it
// copies an empty picture-data chunk into a buffer it has not made yet.
bool chunks_fit(std::span<const std::uint8_t> bytes) {
  std::uint64_t at = sizeof png_signature;
  for (;;) {
    if (bytes.size() - at < 12) return false;  // length, type and CRC
    const std::uint64_t length = big_endian32(bytes.data() + at);
    const std::uint8_t* type = bytes.data() + at + 4;
    if (length > bytes.size() - at - 12) return false;
    if (std::memcmp(type, "IDAT", 4) == 0 && length == 0) return false;
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
}

}  // namespace

std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() < sizeof png_signature || bytes.size() > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
  if (std::memcmp(bytes.data(), png_signature, sizeof png_signature) != 0) return std::nullopt;
  if (!chunks_fit(bytes)) return std::nullopt;
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header alone first: the size is checked before anything is allocated for it.
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) return std::nullopt;
  if (width <= 0 || height <= 0) return std::nullopt;
  const std::uint64_t pixel_count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixel_count > png_max_pixels) return std::nullopt;
  stbi_uc* decoded = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (decoded == nullptr) return std::nullopt;
  std::optional<RgbaImage> image;
  try {
    const std::uint64_t size = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    image.emplace(RgbaImage{width, height, std::vector<std::uint8_t>(decoded, decoded + size)});
  } catch (...) {
    image.reset();
  }
  stbi_image_free(decoded);
  return image;
}

}  // namespace plena
