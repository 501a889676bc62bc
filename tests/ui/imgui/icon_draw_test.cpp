/*
 * Checks how draw_icon turns an icon's rows of letters into coloured rectangles and how
 * icon_button answers the mouse. The geometry tests look at the vertices that one call appends to
 * a draw list, the scaled test reads rendered pixels back, and the button test plays hover, press
 * and release over several frames. Drawing goes through raw_frame, which runs the given code
 * inside a frame.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "imgui.h"
#include "support/imgui_driver.hpp"
#include "ui/icons.hpp"
#include "ui/imgui/icon_draw.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

// Counts the letters whose colour is opaque, which is the number of rectangles an icon should
// produce.
std::size_t opaque_letters(std::uint8_t icon) {
  std::size_t count = 0;
  for (const auto row : icon_rows(icon)) {
    for (const char c : row) count += icon_color(c).opaque != 0 ? 1 : 0;
  }
  return count;
}

// The vertices one draw_icon call adds to an empty list.
std::vector<ImDrawVert> icon_vertices(ImGuiDriver& driver, std::uint8_t icon, float size, float alpha) {
  std::vector<ImDrawVert> vertices;
  driver.raw_frame([&] {
    auto* list = ImGui::GetBackgroundDrawList();
    // The background list may already hold vertices, so only those past this mark are kept. They
    // are copied inside the frame because ImGui reuses its lists for the next one.
    const auto before = list->VtxBuffer.Size;
    draw_icon(list, icon, ImVec2(0, 0), size, alpha);
    vertices.assign(list->VtxBuffer.begin() + before, list->VtxBuffer.end());
  });
  return vertices;
}

TEST(DrawIcon, OneRectanglePerOpaqueLetterInPackedColour) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  const auto vertices = icon_vertices(driver, 4, 16, 1.0f);
  // A rectangle has four corners, and neighbours of one colour are not merged. At size 16 a letter
  // covers one pixel, so columns and rows can be read directly as positions.
  ASSERT_EQ(vertices.size(), 4 * opaque_letters(4));
  // Row 2 starts with black at column 3; the first blue cell is row 3, column 4.
  EXPECT_EQ(vertices[0].col, 0xFF000000u);
  EXPECT_FLOAT_EQ(vertices[0].pos.x, 3);
  EXPECT_FLOAT_EQ(vertices[0].pos.y, 2);
  // Packed colours run alpha, blue, green, red from the high byte down, so 0xFFFF0000 is opaque
  // blue.
  const auto blue =
      std::find_if(vertices.begin(), vertices.end(), [](const ImDrawVert& v) { return v.col == 0xFFFF0000u; });
  ASSERT_NE(blue, vertices.end());
  EXPECT_FLOAT_EQ(blue->pos.x, 4);
  EXPECT_FLOAT_EQ(blue->pos.y, 3);

  // Half of 255 is 127.5, which rounds up to 128.
  for (const auto& vertex : icon_vertices(driver, 4, 16, 0.5f)) EXPECT_EQ(vertex.col >> 24, 128u);
}

TEST(DrawIcon, NumbersOutsideTheSetDrawTheFolder) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  const auto folder = icon_vertices(driver, 0, 16, 1.0f);
  const auto past = icon_vertices(driver, 24, 16, 1.0f);
  // Two empty lists would compare equal and prove nothing; the equal sizes keep past[i] in range.
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(folder.size(), past.size());
  for (std::size_t i = 0; i < folder.size(); ++i) {
    EXPECT_EQ(folder[i].pos.x, past[i].pos.x);
    EXPECT_EQ(folder[i].pos.y, past[i].pos.y);
    EXPECT_EQ(folder[i].col, past[i].col);
  }
}

TEST(DrawIcon, ScaledIconReadsBackInItsColours) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  driver.raw_frame([] { draw_icon(ImGui::GetBackgroundDrawList(), 4, ImVec2(0, 0), 32, 1.0f); });
  const auto pixels = driver.read_pixels();
  ASSERT_NE(pixels, nullptr);
  // At size 32 a letter covers 2x2 pixels: pixel (8, 8) is column 4 of row 4, (6, 4) is column 3
  // of row 2, and (10, 10) is column 5 of row 5.
  EXPECT_EQ(test::pixel_at(*pixels, 8, 8), (test::Rgb{0, 0, 255}));
  EXPECT_EQ(test::pixel_at(*pixels, 6, 4), (test::Rgb{0, 0, 0}));
  EXPECT_EQ(test::pixel_at(*pixels, 10, 10), (test::Rgb{0, 0, 128}));
}

// A disabled button shows its tooltip but is never clicked; an enabled one is.
TEST(IconButton, ClicksOnlyWhenEnabled) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  for (const bool enabled : {true, false}) {
    int clicks = 0;
    const auto draw = [&] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::Begin("botones");
      clicks += icon_button("##b", 5, 30, 16, enabled, false, "Reproducir") ? 1 : 0;
      ImGui::End();
    };
    // The first frame only lays the button out so that find can locate it. Hover, press and
    // release then get a frame each, as ImGui reads a click from the change between frames.
    driver.raw_frame(draw);
    const auto button = driver.find("##b");
    ASSERT_TRUE(button);
    EXPECT_FLOAT_EQ(button->x1 - button->x0, 30);
    driver.move_to((button->x0 + button->x1) / 2, (button->y0 + button->y1) / 2);
    driver.raw_frame(draw);
    driver.mouse_button(true);
    driver.raw_frame(draw);
    driver.mouse_button(false);
    driver.raw_frame(draw);
    driver.raw_frame(draw);
    EXPECT_EQ(clicks, enabled ? 1 : 0) << enabled;
    EXPECT_TRUE(driver.find("##Tooltip_00")) << enabled;
    // Moving away ends the hover, so the next round does not begin with the pointer on the button.
    driver.move_to(900, 700);
    driver.raw_frame(draw);
  }
}

}  // namespace
}  // namespace plena::frontend
