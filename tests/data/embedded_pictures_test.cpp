/*
 * Checks that the one built-in picture, the about box's banner, matches its source file byte for
 * byte and decodes as a PNG of the expected size, and that unknown paths give an empty view.
 */
#include "data/embedded_pictures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "util/png_image.hpp"

namespace plena {
namespace {

TEST(EmbeddedPictures, TheBannerIsTheSourceFileAndDecodesTo720By163) {
  std::ifstream in(std::filesystem::path(PLENA_DATA_SOURCE_DIR) / "pictures/about-banner.png", std::ios::binary);
  const std::string on_disk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string_view banner = embedded_picture("pictures/about-banner.png");
  // Checked before the comparison, since an unreadable source file would give an empty string
  // equal to an empty banner.
  ASSERT_FALSE(banner.empty());
  EXPECT_TRUE(banner == on_disk);
  const auto image = decode_png(std::span(reinterpret_cast<const std::uint8_t*>(banner.data()), banner.size()));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 720);
  EXPECT_EQ(image->height, 163);
  // Transparent in the top-left corner, where the about box's background shows.
  EXPECT_EQ(image->pixels[3], 0);
}

TEST(EmbeddedPictures, AnUnknownPathGivesNothing) {
  EXPECT_TRUE(embedded_picture("pictures/none.png").empty());
  EXPECT_TRUE(embedded_picture("").empty());
  // Adding a picture to the table means raising this count.
  EXPECT_EQ(embedded_pictures().size(), 1u);
}

}  // namespace
}  // namespace plena
