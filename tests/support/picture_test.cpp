/*
 * Tests the picture helpers on small pictures whose pixels can be worked out by hand. The plain
 * tests take PNG, BMP and CRC one by one; the fixture tests run the whole comparison against the
 * stored stripes reference, with the output folder turned to a temporary one so that the files
 * left behind can be checked. The stored PNG must hold exactly what stripes() draws, so a change
 * to one needs the same change to the other.
 */
#include "support/picture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.hpp"

namespace plena::test {
namespace {

namespace fs = std::filesystem;

// Four stripes two pixels wide inside a black frame: the reference beside this test,
// "support/pictures/stripes.png".
Picture stripes() {
  Picture picture{12, 8, {}};
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      // The frame is two pixels wide at the sides and one high at top and bottom, which leaves 8x6
      // for the stripes. At x = 4 the index is (4 - 2) / 2 = 1, green; x = 9 gives 3, white.
      const bool border = x < 2 || x >= 10 || y == 0 || y == 7;
      static constexpr std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
      picture.pixels.push_back(border ? 0 : colours[(x - 2) / 2 % 4]);
    }
  }
  return picture;
}

// Points the failure pictures at a folder of the test's own, and back when it ends. These
// cases compare, never make references: a changed picture must not become one.
class PictureOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helpers read the environment at each call, so setting it here is enough to redirect
    // them.
    setenv("TEST_UNDECLARED_OUTPUTS_DIR", out.path().c_str(), 1);
    unsetenv("PLENUMBRA_UPDATE_PICTURES");
  }
  void TearDown() override { unsetenv("TEST_UNDECLARED_OUTPUTS_DIR"); }
  TempDir out;
};

TEST(Picture, PngKeepsEveryPixelWithAPaletteOrWithout) {
  Picture many{300, 2, {}};
  // The factor is odd, so the products stay distinct after the mask: 600 colours, too many for a
  // palette.
  for (std::uint32_t i = 0; i < 600; ++i) many.pixels.push_back(i * 0x010203 & 0xFFFFFF);
  const struct {
    const char* name;
    Picture picture;
    std::uint8_t colour_type;
  } cases[] = {{"four colours", stripes(), 3}, {"600 colours", many, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto png = encode_picture_png(c.picture);
    ASSERT_GT(png.size(), 25u);
    // Byte 25 is the colour type: 8 bytes of signature, 4 of length, 4 of type, 4 each of width
    // and height, and 1 of bit depth come before it.
    EXPECT_EQ(png[25], c.colour_type);
    ASSERT_FALSE(dir.write("p.png", std::vector<unsigned char>(png.begin(), png.end())).empty());
    const auto back = decode_picture_png(dir / "p.png");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, c.picture.width);
    EXPECT_EQ(back->height, c.picture.height);
    EXPECT_EQ(back->pixels, c.picture.pixels);
  }
}

// A 1×2 BMP: rows padded to four bytes and stored bottom-up.
TEST(Picture, BmpRowsComeBackTopFirst) {
  // The headers take 54 bytes, and each of the two rows 3 bytes of pixel and 1 of padding.
  std::vector<unsigned char> bmp(54 + 8, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = 54;
  bmp[18] = 1;
  bmp[22] = 2;
  bmp[28] = 24;
  bmp[54] = 0x30;  // bottom row: blue, green, red
  bmp[55] = 0x20;
  bmp[56] = 0x10;
  bmp[58 + 2] = 0xFF;  // top row: red
  TempDir dir;
  const auto picture = read_bmp_picture(dir.write("a.bmp", bmp));
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{0xFF0000, 0x102030}));
  // Two bytes short of the 62 that the header calls for, so the reader must refuse the file, not
  // return part of it.
  bmp.resize(60);
  EXPECT_FALSE(read_bmp_picture(dir.write("short.bmp", bmp)).has_value());
}

TEST(Picture, CrcIsThatOfTheXrgbWords) {
  const std::uint32_t frame[] = {0x00123456, 0xFF000001, 0x0000FFFF, 99};
  // Two visible pixels a row, the fourth word past the row's end; X never counts.
  const Picture picture = picture_of(frame, 1, 2, 2);
  // With width 1 and pitch 2 the rows start at words 0 and 2; words 1 and 3 lie outside the
  // visible width.
  EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0x123456, 0x00FFFF}));
  const Picture packed{1, 2, {0x123456, 0x00FFFF}};
  EXPECT_EQ(picture_crc32(picture), picture_crc32(packed));
  EXPECT_EQ(picture_crc32(Picture{1, 1, {0}}), 0x2144DF1Cu);  // four zero bytes
}

TEST_F(PictureOutput, TheSamePictureMatchesAndLeavesNothing) {
  const Picture picture = stripes();
  EXPECT_TRUE(matches_reference("support/stripes", picture));
  EXPECT_TRUE(matches_reference("support/stripes", picture, picture_crc32(picture)));
  EXPECT_TRUE(fs::is_empty(out.path()));
}

TEST_F(PictureOutput, AChangedPictureFailsAndLeavesTheNewAndTheDifference) {
  Picture changed = stripes();
  // The index is y * 12 + x: this is (4, 3), green in the reference, and the next is (9, 5),
  // white. Both lie inside the stripes; black on the black frame would change nothing.
  changed.pixels[3 * 12 + 4] = 0x123456;
  changed.pixels[5 * 12 + 9] = 0x000000;
  const auto result = matches_reference("support/stripes", changed);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  // 96 is the whole picture, 12 * 8.
  EXPECT_NE(message.find("2 of 96 pixels differ"), std::string::npos) << message;
  const fs::path new_path = out / "support" / "stripes.new.png";
  const fs::path diff_path = out / "support" / "stripes.diff.png";
  EXPECT_NE(message.find(new_path.string()), std::string::npos) << message;
  EXPECT_NE(message.find(diff_path.string()), std::string::npos) << message;

  const auto got = decode_picture_png(new_path);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->pixels, changed.pixels);
  const auto diff = decode_picture_png(diff_path);
  ASSERT_TRUE(diff.has_value());
  const Picture reference = stripes();
  for (std::size_t i = 0; i < diff->pixels.size(); ++i) {
    const bool marked = i == 3 * 12 + 4 || i == 5 * 12 + 9;
    // The two changed pixels are pure red and the rest a quarter as bright: white becomes
    // 0x3F3F3F, and the black frame stays black.
    EXPECT_EQ(diff->pixels[i], marked ? 0xFF0000 : (reference.pixels[i] >> 2) & 0x3F3F3F) << i;
  }

  // Once the picture is right again, what the failure left goes.
  EXPECT_TRUE(matches_reference("support/stripes", reference));
  EXPECT_FALSE(fs::exists(new_path));
  EXPECT_FALSE(fs::exists(diff_path));
}

TEST_F(PictureOutput, OtherSizesMissingReferencesAndWrongCrcsFail) {
  const Picture picture = stripes();
  // The first 11 columns of the stripes. The column left out is black in the reference, yet its 8
  // pixels must still count as differing.
  Picture narrower{11, 8, {}};
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 11; ++x) narrower.pixels.push_back(picture.pixels[y * 12 + x]);
  }
  // In the last case the picture is right, and flipping one bit of its CRC makes sure that the pin
  // cannot match, so the failure comes from the pin alone.
  const struct {
    const char* name;
    const char* reference;
    Picture picture;
    std::optional<std::uint32_t> crc;
    const char* says;
  } cases[] = {
      {"a column fewer", "support/stripes", narrower, std::nullopt, "8 of 96 pixels differ"},
      {"no reference", "support/absent", picture, std::nullopt, "no reference picture"},
      {"another pinned CRC", "support/stripes", picture, picture_crc32(picture) ^ 1, "not the pinned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = matches_reference(c.reference, c.picture, c.crc);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(c.says), std::string::npos) << result.message();
  }
  // With no reference to compare with, the new picture is still left to look at.
  EXPECT_TRUE(fs::exists(out / "support" / "absent.new.png"));
}

// Making the references refuses a picture that misses its pinned CRC, leaving the old one.
TEST_F(PictureOutput, UpdatingRefusesAPictureWithoutItsPinnedCrc) {
  const Picture picture = stripes();
  setenv("PLENUMBRA_UPDATE_PICTURES", "1", 1);
  const auto result = matches_reference("support/stripes", picture, picture_crc32(picture) ^ 1);
  // Unset straight after the call, so that the last check below compares with the reference and
  // does not write it.
  unsetenv("PLENUMBRA_UPDATE_PICTURES");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("reference left as it was"), std::string::npos) << result.message();
  // Passes only if the refused update left the stored reference as it was.
  EXPECT_TRUE(matches_reference("support/stripes", picture));
}

}  // namespace
}  // namespace plena::test
