#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "sdk/plena_core.h"

namespace plena::test {

// A picture as the tests compare it: rows from the top, each pixel 0x00RRGGBB.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

// The visible pixels of an XRGB8888 picture whose rows lie `pitch_pixels` apart.
Picture picture_of(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t pitch_pixels);
Picture picture_of(const plena_video_frame& frame);

// A 24-bit BMP as the captures write it; none when the file is missing or not one.
std::optional<Picture> read_bmp_picture(const std::filesystem::path& path);

// The CRC-32 of the pixels as little-endian 0x00RRGGBB words, packed row after row: the
// value a capture's "video_crc32" holds for an XRGB8888 frame.
std::uint32_t picture_crc32(const Picture& picture);

// PNG files of a picture: palette-indexed when it has at most 256 colours, else RGB.
std::vector<std::uint8_t> encode_picture_png(const Picture& picture);
std::optional<Picture> decode_picture_png(const std::filesystem::path& path);

// Compares `got` with the reference "<folder>/pictures/<stem>.png" under the tests' source
// folder, for a `name` of "<folder>/<stem>" such as "cores/cpc/plus-modes". With a pinned
// CRC the reference must also give that CRC, so the PNG is the pinned picture.
//
// On a difference it writes "<stem>.new.png" (what the test got) and "<stem>.diff.png"
// (differing pixels in red over the reference dimmed) to the output folder and names them.
// With PLENUMBRA_UPDATE_PICTURES=1 it writes the reference instead, refusing a picture
// that misses the pinned CRC.
::testing::AssertionResult matches_reference(std::string_view name, const Picture& got,
                                             std::optional<std::uint32_t> crc = std::nullopt);

// The same for the picture of a capture's BMP file.
::testing::AssertionResult capture_matches_reference(std::string_view name, const std::filesystem::path& bmp,
                                                     std::optional<std::uint32_t> crc = std::nullopt);

// Where a failed comparison leaves its pictures: $TEST_UNDECLARED_OUTPUTS_DIR when set,
// else "tests/pictures" under the build folder.
std::filesystem::path picture_output_dir();

}  // namespace plena::test
