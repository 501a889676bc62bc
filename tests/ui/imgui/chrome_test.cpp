/*
 * Tests the parts drawn around the emulated picture: menu bar, toolbar, status bar and the overlay
 * boxes. The menu and toolbar cases click an item and compare the returned requests with what
 * request_for_command gives for the same command, so the drawn bars and the command table cannot
 * drift apart. The layout cases look for the bars by name, read ImGui's background draw list for
 * the overlay position, or count lines in the rendered pixels.
 */
#include <algorithm>
#include <optional>
#include <tuple>

#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "support/imgui_driver.hpp"
#include "ui/imgui/chrome_bars.hpp"
#include "ui/menu_model.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;
using Mode = ImGuiUi::ChromeMode;

// Picks the entry from the menu model by its state instead of by a fixed name, so the tests
// survive changes to the menu. Other item types are skipped, and nullopt means that no action has
// the wanted state.
std::optional<MenuItem> first_file_entry(const UiModel& model, bool enabled) {
  for (const auto& item : build_menus(model).front().items) {
    if (item.type == MenuItemType::action && item.enabled == enabled) return item;
  }
  return std::nullopt;
}

// The text alone may not be unique, so the drawn id also carries the command and its index.
std::string item_label(const MenuItem& item) {
  return drawn_menu_id(item.label, static_cast<std::uint8_t>(item.command), item.index);
}

TEST(DrawnMenuBar, TitlesLoseTheirAccessKeyMarks) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  const UiModel model;
  ASSERT_EQ(build_menus(model).front().title, "&Archivo");
  driver.frame(model);
  // The & in the model marks the access key and must not reach the drawn title.
  EXPECT_TRUE(driver.find("Archivo"));
  EXPECT_FALSE(driver.find("&Archivo"));
}

TEST(DrawnMenuBar, EnabledEntryGivesItsCommandsRequestOnly) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;
  const auto entry = first_file_entry(model, true);
  ASSERT_TRUE(entry);
  driver.frame(model);
  // Opening the menu must ask for nothing, so the request that follows comes from the entry alone.
  EXPECT_EQ(driver.click("Archivo", model), UiRequests{});
  const auto requests = driver.click(item_label(*entry), model);
  EXPECT_EQ(requests, request_for_command(entry->command, entry->index, model));
  // Without this, a command that maps to no request would pass the comparison above with two empty
  // values.
  EXPECT_NE(requests, UiRequests{});
}

TEST(DrawnMenuBar, DisabledEntryGivesNothing) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;
  const auto entry = first_file_entry(model, false);
  ASSERT_TRUE(entry) << "the File menu of an empty model has a disabled entry";
  driver.frame(model);
  // The entries are drawn while their menu is open, so it is opened before the disabled one is
  // clicked.
  driver.click("Archivo", model);
  EXPECT_EQ(driver.click(item_label(*entry), model), UiRequests{});
}

TEST(DrawnToolbar, DisabledButtonGivesNothingEnabledOneItsCommand) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;  // no tape: the tape recorder button (the second) is disabled
  const auto items = build_toolbar(model);
  ASSERT_FALSE(items[1].enabled);
  driver.frame(model);
  // The number in ##tool1 is the button's position in the list from build_toolbar.
  EXPECT_EQ(driver.click("##tool1", model), UiRequests{});
  EXPECT_EQ(driver.click("##tool0", model), request_for_command(items[0].kind, 0, model));
}

TEST(DrawnToolbar, TypedVolumeSendsTheVolumeCommand) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;
  driver.frame(model);
  // Ctrl+click turns an ImGui slider into a text field, so Ctrl is down during the click and
  // released before the digits are typed.
  driver.key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, SDL_KMOD_LCTRL);
  auto requests = driver.click("##volume", model);
  driver.key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
  // The results of all steps are joined, so it does not matter which frame sends the volume, while
  // an unrelated request on the way breaks the final equality.
  requests.merge(driver.frame(model));
  driver.type_text("37");
  requests.merge(driver.frame(model));
  driver.key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
  requests.merge(driver.frame(model));
  driver.key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
  requests.merge(driver.frame(model));
  EXPECT_EQ(requests, request_for_command(MenuCommand::set_volume, 37, model));
}

// Gives the y of the first vertex in the main viewport's background draw list, taken as the top of
// the overlay box, or -1 when nothing was drawn there. ImGui works on one current context at a
// time, so the driver's context is made current for the read and the previous one is put back.
float background_top(ImGuiDriver& driver) {
  auto* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(driver.ui().context());
  const auto* list = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->BgFgDrawLists[0];
  const float top = list == nullptr || list->VtxBuffer.empty() ? -1.0f : list->VtxBuffer[0].pos.y;
  ImGui::SetCurrentContext(previous);
  return top;
}

TEST(DrawnChrome, ModeAndToolbarChooseTheBarsAndTheFpsBoxTop) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  struct Case {
    Mode mode;
    bool toolbar;
    bool menu;
    bool toolbar_shown;
    bool status;
    float fps_top;
  };
  // The FPS box starts at 6. In full mode the menu bar pushes it down by 19 to 25 and the toolbar
  // by another 30 to 55, whereas menu_only leaves it at 6 although the menu shows.
  const Case cases[] = {
      {Mode::full, true, true, true, true, 55},       {Mode::full, false, true, false, true, 25},
      {Mode::menu_only, true, true, false, false, 6}, {Mode::menu_only, false, true, false, false, 6},
      {Mode::hidden, true, false, false, false, 6},   {Mode::hidden, false, false, false, false, 6},
  };
  for (const auto& c : cases) {
    UiModel model;
    model.fullscreen = true;
    // The overlay gives way to a visible status bar, so this is off to let the FPS box appear. The
    // ##status bar itself is still expected in full mode, since there the mode decides.
    model.status_bar_visible = false;
    model.preferences.toolbar = c.toolbar;
    model.preferences.show_fps = true;
    // With the indicators off, the FPS box is the one overlay left, so the first vertex belongs to
    // it.
    model.preferences.indicators = false;
    model.fps = 50;
    driver.frame(model, c.mode);
    const auto label = ::testing::Message() << "mode " << static_cast<int>(c.mode) << " toolbar " << c.toolbar;
    EXPECT_EQ(driver.find("##MainMenuBar").has_value(), c.menu) << label;
    EXPECT_EQ(driver.find("##toolbar").has_value(), c.toolbar_shown) << label;
    EXPECT_EQ(driver.find("##status").has_value(), c.status) << label;
    EXPECT_FLOAT_EQ(background_top(driver), c.fps_top) << label;
  }
}

TEST(DrawnChrome, NoOverlayWhileTheStatusBarShows) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;
  model.paused = true;  // gives the indicators a line
  model.preferences.show_fps = true;
  model.preferences.indicators = true;
  model.status_bar_visible = true;
  driver.frame(model);
  // Both overlays are switched on and have something to show, so an empty list can be put down to
  // the status bar.
  EXPECT_EQ(background_top(driver), -1.0f);

  model.status_bar_visible = false;
  // Turning the FPS box off leaves the indicators as the first thing in the list.
  model.preferences.show_fps = false;
  driver.frame(model, Mode::hidden);
  // The indicators box sits on the bottom edge, above its own height.
  const float top = background_top(driver);
  EXPECT_GT(top, ImGuiDriver::height / 2);
  EXPECT_LT(top, ImGuiDriver::height - 6);
}

// The vertical lines across the status bar, each counted once however many pixel columns
// its smoothing shades.
int separators(const SDL_Surface& pixels) {
  const int top = ImGuiDriver::height - static_cast<int>(status_bar_height);
  const test::Rgb background{240, 240, 240};
  int lines = 0;
  bool in_line = false;
  for (int x = 0; x < ImGuiDriver::width; ++x) {
    bool line = true;
    // A column counts as a line when none of its 14 sampled pixels has the background colour.
    // Letters leave gaps in that span, so they are not taken for separators.
    for (int y = top + 3; y <= top + 16 && line; ++y) line = !(test::pixel_at(pixels, x, y) == background);
    lines += line && !in_line ? 1 : 0;
    in_line = line;
  }
  return lines;
}

TEST(DrawnStatusBar, OnePartHasNoSeparatorsThreeHaveTwo) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  driver.raw_frame([] { draw_status_bar({{"uno", 0, false, true}}); });
  auto pixels = driver.read_pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(separators(*pixels), 0);

  driver.raw_frame([] {
    draw_status_bar({{"uno", 0, false, true}, {"dos", 4, true, false}, {"tres", 0, false, false}});
  });
  pixels = driver.read_pixels();
  ASSERT_NE(pixels, nullptr);
  // Lines stand between neighbouring parts, so three parts give 3 - 1 = 2.
  EXPECT_EQ(separators(*pixels), 2);
}

}  // namespace
}  // namespace plena::frontend
