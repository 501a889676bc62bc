/*
 * Checks the decisions behind the step-back list and the about banner without opening a window.
 * Entries first give a common cell size, each thumbnail is then drawn into a cell of that size,
 * and the chosen index is finally turned into the entry's point. Sizes that are empty, mismatched
 * or large enough to wrap are tried on the way.
 */
#include "frontend/win32/help_dialogs_plan.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena::frontend::win32 {
namespace {

// The pixel count is separate from width and height so that a test can build a thumbnail whose
// buffer does not match its size.
Thumbnail picture(std::uint32_t width, std::uint32_t height, std::size_t pixels, std::uint32_t value) {
  return Thumbnail{width, height, std::vector<std::uint32_t>(pixels, value)};
}

TEST(StepBack, CellIsTheLargestThumbnail) {
  std::vector<RewindListEntry> entries;
  EXPECT_EQ(thumbnail_cell(entries), (ThumbnailCell{1, 1}));
  entries.push_back({1, 0, picture(128, 96, 128 * 96, 1)});
  entries.push_back({2, 1, picture(64, 128, 0, 1)});
  // Width and height are maximised separately: 128 comes from the first entry and 128 from the
  // second, though neither picture is 128 by 128. The second has no pixels and still counts.
  EXPECT_EQ(thumbnail_cell(entries), (ThumbnailCell{128, 128}));
  // Sizes past the signed range count as 1.
  entries = {{3, 0, picture(0x80000000u, 0xFFFFFFFFu, 0, 1)}};
  EXPECT_EQ(thumbnail_cell(entries), (ThumbnailCell{1, 1}));
}

TEST(StepBack, ThumbnailIsCentredInBlack) {
  const ThumbnailCell cell{128, 128};
  // A nonzero fill shows that the black bars are really written and not just left over.
  std::vector<std::uint32_t> pixels(128 * 128, 0xDEADBEEF);
  Thumbnail wide = picture(128, 96, 128 * 96, 0);
  for (std::size_t i = 0; i < wide.pixels.size(); ++i) wide.pixels[i] = 0x00FF0000u | static_cast<std::uint32_t>(i);
  draw_thumbnail_cell(wide, cell, pixels);
  for (std::size_t y = 0; y < 128; ++y) {
    // The picture is 32 rows shorter than the cell, so 16 black rows go above it and 16 below,
    // from row 112 on.
    const bool black = y < 16 || y >= 112;
    for (std::size_t x = 0; x < 128; ++x) {
      const std::uint32_t want = black ? 0u : wide.pixels[(y - 16) * 128 + x];
      ASSERT_EQ(pixels[y * 128 + x], want) << x << ", " << y;
    }
  }
  // Narrower: centred across; larger than the cell: cut to it.
  std::vector<std::uint32_t> small(4 * 2, 9);
  draw_thumbnail_cell(picture(2, 2, 4, 5), {4, 2}, small);
  EXPECT_EQ(small, (std::vector<std::uint32_t>{0, 5, 5, 0, 0, 5, 5, 0}));
  draw_thumbnail_cell(picture(6, 3, 18, 7), {4, 2}, small);
  EXPECT_EQ(small, std::vector<std::uint32_t>(8, 7));
}

// A thumbnail is usable only if both sides are nonzero and the pixel count equals their product.
TEST(StepBack, UnusableThumbnailsAreBlackSquares) {
  const Thumbnail cases[] = {
      picture(0, 0, 0, 1),
      picture(0, 4, 0, 1),
      picture(4, 4, 15, 1),  // a pixel short
      picture(4, 4, 17, 1),
      // 65536 × 65536 wraps to 0 in 32 bits; with no pixels it must not pass as empty.
      picture(65536, 65536, 0, 1),
  };
  for (const Thumbnail& c : cases) {
    EXPECT_FALSE(thumbnail_usable(c)) << c.width << " x " << c.height << ", " << c.pixels.size();
    std::vector<std::uint32_t> pixels(16, 3);
    draw_thumbnail_cell(c, {4, 4}, pixels);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(16, 0));
  }
  EXPECT_TRUE(thumbnail_usable(picture(4, 4, 16, 1)));
  // A span shorter than the cell is left alone.
  std::vector<std::uint32_t> short_span(15, 3);
  // The cell needs 16 pixels and the span has 15, so not even black is written.
  draw_thumbnail_cell(picture(4, 4, 16, 1), {4, 4}, short_span);
  EXPECT_EQ(short_span, std::vector<std::uint32_t>(15, 3));
}

// The answer is the point stored in the entry, such as 40, and not its list index. An index of -1
// or one past the end gives no answer.
TEST(StepBack, AnswerIsTheSelectedEntrysPoint) {
  const std::vector<RewindListEntry> none;
  EXPECT_EQ(step_back_answer(none, 0), std::nullopt);
  EXPECT_EQ(step_back_answer(none, -1), std::nullopt);
  const std::vector<RewindListEntry> entries = {{40, 1, {}}, {39, 2, {}}};
  EXPECT_EQ(step_back_answer(entries, 0), 40u);
  EXPECT_EQ(step_back_answer(entries, 1), 39u);
  EXPECT_EQ(step_back_answer(entries, 2), std::nullopt);
  EXPECT_EQ(step_back_answer(entries, -1), std::nullopt);
}

TEST(AboutBanner, CopiedOnlyWithPackedRows) {
  EXPECT_TRUE(banner_copyable(250, 64, 1000));
  // Packed means a stride of exactly 4 × 250 = 1000 bytes; 1008 has 8 bytes of padding per row.
  EXPECT_FALSE(banner_copyable(250, 64, 1008));
  EXPECT_FALSE(banner_copyable(0, 64, 0));
  EXPECT_FALSE(banner_copyable(250, 0, 1000));
  EXPECT_FALSE(banner_copyable(0x40000000, 1, 0));  // 4 × width wraps in 32 bits
}

}  // namespace
}  // namespace plena::frontend::win32
