/*
 * Pins the stored icon pictures and the palette that colours them. An icon is 16 strings of 16
 * letters from icon_rows, and icon_color turns one letter into a colour or into transparency. The
 * cases check the palette, the shape of the whole set, three pictures letter by letter, the
 * fallback for unknown ids and the letters that the pictures have to contain.
 */
#include "ui/icons.hpp"

#include <string>

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

TEST(Icons, PaletteLettersAndTransparency) {
  EXPECT_EQ(icon_color('G'), (IconColor{128, 128, 128, 1}));
  EXPECT_EQ(icon_color('k'), (IconColor{0, 0, 0, 1}));
  EXPECT_EQ(icon_color('C'), (IconColor{0, 128, 128, 1}));
  EXPECT_EQ(icon_color('.').opaque, 0);
  EXPECT_EQ(icon_color(' ').opaque, 0);
  // Letters are case-sensitive: 'k' is black, while 'K' is outside the palette and comes out
  // transparent.
  EXPECT_EQ(icon_color('K').opaque, 0);
}

TEST(Icons, EveryIconIs16RowsOfPaletteLetters) {
  for (std::uint8_t id = 0; id < icon_count; ++id) {
    for (const auto row : icon_rows(id)) {
      ASSERT_EQ(row.size(), icon_side) << int{id};
      // An unknown letter is as transparent as '.', so a mistyped one would just leave a hole in
      // the picture; here it fails because it is neither a dot nor opaque.
      for (const char c : row) EXPECT_TRUE(c == '.' || icon_color(c).opaque) << int{id} << ' ' << row;
    }
  }
}

TEST(Icons, TheFolderThePauseBarsAndTheStopSquareAsStored) {
  const IconRows folder = {
      "................", "................", "................", ".kkkkk..........",
      "kyyyyyk.........", "kywywyykkkkkkk..", "kwyyyyyyyyyyyk..", "kyyyyyyyyyyyyk..",
      "kyyykkkkkkkkkkkk", "kyykYYYYYYYYYYYk", "kykYYYYYYYYYYYk.", "kykYYYYYYYYYYYk.",
      "kkYYYYYYYYYYYk..", "kkkkkkkkkkkkkk..", "................", "................",
  };
  IconRows pause;
  // The fill sets all 16 rows and the next lines replace the odd ones, which leaves it in rows 4
  // to 12.
  pause.fill("...kbBk..kbBk...");
  pause[0] = pause[1] = pause[14] = pause[15] = "................";
  pause[2] = pause[13] = "...kkkk..kkkk...";
  pause[3] = "...kbbk..kbbk...";
  IconRows stop;
  stop.fill("...kbBBBBBBBk...");
  stop[0] = stop[1] = stop[2] = stop[13] = stop[14] = stop[15] = "................";
  stop[3] = stop[12] = "...kkkkkkkkkk...";
  stop[4] = "...kbbbbbbbbk...";
  EXPECT_EQ(icon_rows(0), folder);
  EXPECT_EQ(icon_rows(4), pause);
  EXPECT_EQ(icon_rows(13), stop);
}

TEST(Icons, IdsPastTheSetGiveTheFolder) {
  // Comparing addresses shows that the fallback is the stored folder itself and not a lookalike.
  EXPECT_EQ(&icon_rows(24), &icon_rows(0));
  EXPECT_EQ(&icon_rows(255), &icon_rows(0));
  EXPECT_NE(&icon_rows(23), &icon_rows(0));
}

// Each picture uses the colours its description names (and black outlines).
TEST(Icons, EachIconUsesTheColoursOfItsPicture) {
  // The check goes one way: a picture may hold letters that are not listed, as the folder does
  // with 'w'.
  const std::pair<std::uint8_t, std::string_view> wanted[] = {
      {0, "kyY"},  {1, "kbn"}, {2, "kbr"},  {3, "kn"},       {4, "kbB"},  {5, "kn"},  {6, "kg"},     {7, "kGcby"},
      {8, "kGwy"}, {9, "kgb"}, {10, "kgr"}, {11, "kwycnrb"}, {12, "krw"}, {13, "kb"}, {14, "kn"},    {15, "kn"},
      {16, "kn"},  {17, "kb"}, {18, "ky"},  {19, "kGw"},     {20, "ky"},  {21, "kw"}, {22, "krynb"}, {23, "kb"},
  };
  for (const auto& [id, letters] : wanted) {
    std::string all;
    for (const auto row : icon_rows(id)) all += row;
    for (const char c : letters) EXPECT_NE(all.find(c), std::string::npos) << "icon " << int{id} << " lacks " << c;
  }
}

}  // namespace
}  // namespace plena::frontend
