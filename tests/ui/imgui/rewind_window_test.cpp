/*
 * Checks the rewind window: the textures made from its points, the layout of the cells, and the
 * result each way of closing gives. A test fills the state with show, which needs the driver's
 * renderer, then draws frames and clicks on items by their labels. Results gather until take
 * empties them, so tests call it before a click to drop what came earlier. Positions are read both
 * from the items of the drawn frame and from the pixels themselves.
 */
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "imgui.h"
#include "support/imgui_driver.hpp"
#include "tool_window_samples.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "window_frames.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

struct RewindFrames : WindowFrames<RewindWindowResult> {
  RewindWindowState state;
  std::optional<float> width;  // forced on the window before each frame

  // The draw function captures this, so the object must stay where it was built; a copy would
  // still draw the first one's state.
  explicit RewindFrames(ImGuiDriver& d) : WindowFrames<RewindWindowResult>{d, {}, {}} {
    draw = [this] {
      // Sizing by name has no effect until a window of that name exists, so on the very first
      // frame the window still picks its own size.
      if (width) ImGui::SetWindowSize("###rewind", ImVec2(*width, 700));
      return ImGuiUi::rewind_window(state);
    };
  }
  // Takes all gathered results and returns the one that closed the window, or a default one if
  // none did. It also fails the test when two frames report closing or when a frame that did not
  // close carries a point.
  RewindWindowResult closing() {
    RewindWindowResult closed;
    for (const auto& r : take()) {
      if (r.closed) {
        EXPECT_FALSE(closed.closed) << "closed twice";
        closed = r;
      } else {
        EXPECT_FALSE(r.point);
      }
    }
    return closed;
  }
};

// One operand is widened to 64 bits first, so that the product cannot wrap at 32 bits.
Thumbnail plain(std::uint32_t width, std::uint32_t height, std::uint32_t colour) {
  return {width, height, std::vector<std::uint32_t>(std::uint64_t{width} * height, colour)};
}

// Ids run downwards, so index 0 is point 30 and index 2 is point 28. The last has an empty
// thumbnail, to cover a point without a picture.
std::vector<RewindListEntry> three_points() {
  return {{30, 1, plain(32, 24, 0xFF0000)}, {29, 2, plain(16, 12, 0x0000FF)}, {28, 3, Thumbnail{}}};
}

// Starts inside out, so the first pixel found sets all four sides. The right and bottom sides are
// exclusive.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// Where each of the given colours lies in the picture.
std::map<std::uint32_t, Box> colour_boxes(const SDL_Surface& pixels, std::initializer_list<std::uint32_t> colours) {
  // A colour that never appears gets no entry, so the size of the map tells how many were found.
  std::map<std::uint32_t, Box> boxes;
  for (int y = 0; y < pixels.h; ++y) {
    for (int x = 0; x < pixels.w; ++x) {
      const auto p = test::pixel_at(pixels, x, y);
      const std::uint32_t value = (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b;
      if (std::find(colours.begin(), colours.end(), value) == colours.end()) continue;
      auto& box = boxes[value];
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      // One past the pixel: columns 10 to 41 give 42 - 10 = 32, the true width.
      box.x1 = std::max(box.x1, x + 1);
      box.y1 = std::max(box.y1, y + 1);
    }
  }
  return boxes;
}

TEST(RewindWindow, ShowMakesATexturePerDrawablePoint) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  RewindWindowState state;
  auto points = three_points();
  points.push_back({27, 4, Thumbnail{4, 4, std::vector<std::uint32_t>(15, 0)}});  // pixels short of 4 x 4
  // Set before show, to prove that show puts the selection back to the first point.
  state.selected = 3;
  state.show(driver.renderer(), std::move(points));
  ASSERT_EQ(state.thumbnails.size(), 4u);
  EXPECT_NE(state.thumbnails[0], nullptr);
  EXPECT_NE(state.thumbnails[1], nullptr);
  EXPECT_EQ(state.thumbnails[2], nullptr);
  EXPECT_EQ(state.thumbnails[3], nullptr);
  EXPECT_EQ(state.points.size(), 4u);
  EXPECT_EQ(state.selected, 0u);
  EXPECT_TRUE(state.open);
  float w = 0;
  float h = 0;
  ASSERT_TRUE(SDL_GetTextureSize(state.thumbnails[1], &w, &h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 12);
}

TEST(RewindWindow, ThumbnailsShareABottomLineAndSitCentredInTheirCells) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  RewindFrames frames(driver);
  frames.state.show(driver.renderer(), three_points());
  frames.frames(3);
  const auto pixels = driver.read_pixels();
  const auto boxes = colour_boxes(*pixels, {0xFF0000, 0x0000FF});
  ASSERT_EQ(boxes.size(), 2u);
  const Box red = boxes.at(0xFF0000);
  const Box blue = boxes.at(0x0000FF);
  // The sizes match the sources, 32 wide and 12 high, so the pictures are drawn unscaled.
  EXPECT_EQ(red.x1 - red.x0, 32);
  EXPECT_EQ(blue.y1 - blue.y0, 12);
  EXPECT_EQ(red.y1, blue.y1);
  const auto first = frames.item("##point30");
  const auto second = frames.item("##point29");
  EXPECT_EQ(first.x1 - first.x0, second.x1 - second.x0);
  // Half a pixel can be lost on either side when a picture is centred, hence the tolerance of 1.
  EXPECT_NEAR((red.x0 + red.x1) / 2.0, (first.x0 + first.x1) / 2.0, 1.0);
  EXPECT_NEAR((blue.x0 + blue.x1) / 2.0, (second.x0 + second.x1) / 2.0, 1.0);
}

TEST(RewindWindow, ColumnsGrowAsSoonAsAnotherCellFits) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  RewindFrames frames(driver);
  std::vector<RewindListEntry> points;
  for (std::uint64_t id = 1; id <= 4; ++id) points.push_back({id, id, plain(32, 24, 0x808080)});
  frames.state.show(driver.renderer(), std::move(points));
  std::uint64_t columns = 0;
  std::vector<float> margins;  // right-hand room left at each new column count
  // Widens the window a pixel at a time, so that the exact width at which a column is added is
  // caught.
  for (float width = 80; width <= 400; width += 1) {
    frames.width = width;
    frames.frames(2);
    const auto window = frames.item("Retroceder###rewind");
    const auto first = frames.item("##point1");
    std::uint64_t now = 0;
    float right = 0;
    for (std::uint64_t id = 1; id <= 4; ++id) {
      const auto cell = frames.item(fmt::format("##point{}", id));
      // The first cell on a lower line ends the count; the cells before it make up the first row.
      if (cell.y0 != first.y0) break;
      ++now;
      right = cell.x1;
    }
    if (width == 80) {
      EXPECT_EQ(now, 1u);
    } else if (now != columns) {
      // Columns may only grow, and by one at a time; a jump or a drop fails at this width.
      EXPECT_EQ(now, columns + 1) << width;
      margins.push_back(window.x1 - right);
    }
    columns = now;
  }
  ASSERT_GE(margins.size(), 3u);
  // If each column comes as soon as it fits, the room left beside the last cell is the same at
  // every step. Four points allow three steps, from 1 column to 4.
  for (const float margin : margins) EXPECT_FLOAT_EQ(margin, margins.front());
}

TEST(RewindWindow, ClickSelectsAndDoubleClickGoesBack) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  RewindFrames frames(driver);
  frames.state.show(driver.renderer(), three_points());
  frames.frames(3);
  frames.take();
  frames.click("##point29");
  EXPECT_EQ(frames.state.selected, 1u);
  EXPECT_TRUE(frames.state.open);
  for (const auto& r : frames.take()) EXPECT_EQ(r, RewindWindowResult{});
  // Moves away for a frame and empties the results, so the double click is judged apart from the
  // single one.
  driver.move_to(5, 700);
  frames.frame();
  frames.take();
  frames.double_click("##point28");
  const auto closed = frames.closing();
  EXPECT_TRUE(closed.closed);
  // Point 28 has no texture, yet its cell can still be chosen.
  EXPECT_EQ(closed.point, 28u);
  EXPECT_FALSE(frames.state.open);
}

TEST(RewindWindow, CloseBoxGivesNoPointAndTheListsGo) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  RewindFrames frames(driver);
  frames.state.show(driver.renderer(), three_points());
  frames.frames(3);
  frames.take();
  frames.close_box("Retroceder###rewind");
  const auto closed = frames.closing();
  EXPECT_TRUE(closed.closed);
  EXPECT_FALSE(closed.point);
  // The lists are checked only after one more frame, drawn with the window already closed.
  frames.frame();
  EXPECT_TRUE(frames.state.points.empty());
  EXPECT_TRUE(frames.state.thumbnails.empty());
  EXPECT_EQ(frames.take().back(), RewindWindowResult{});
}

TEST(RewindWindow, GoBackHereNeedsPointsAndCancelAlwaysCloses) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  RewindFrames frames(driver);
  frames.state.show(driver.renderer(), {});
  frames.frames(3);
  EXPECT_TRUE(frames.item("Volver aquí###rewind289").disabled);
  frames.take();
  frames.click("Cancelar###rewind166");
  const auto cancelled = frames.closing();
  EXPECT_TRUE(cancelled.closed);
  EXPECT_FALSE(cancelled.point);

  frames.state.show(driver.renderer(), three_points());
  // Must follow show, which resets the selection to 0; index 2 is point 28.
  frames.state.selected = 2;
  frames.frames(3);
  frames.take();
  frames.click("Volver aquí###rewind289");
  EXPECT_EQ(frames.closing().point, 28u);
}

}  // namespace
}  // namespace plena::frontend
