/*
 * Decodes arbitrary bytes as a PNG; an accepted image must hold four bytes a pixel, so 3 by 2
 * gives 24.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "util/png_image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = plena::decode_png(std::span(data, size));
  if (image && image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4) __builtin_trap();
  return 0;
}
