/*
 * Checks the plans and arithmetic for a window's menus, toolbar, status bar and video area, all as
 * plain values that need no window. Nested menus become a flat list of entries with depths,
 * toolbar entries become records, and menu commands travel as numeric ids. Sizes follow the DPI,
 * with 96 as the unscaled case. ChromeBars remembers its last refresh, so the next one asks only
 * for the parts that differ.
 */
#include "frontend/win32/chrome_plan.hpp"

#include <gtest/gtest.h>

#include "ui/menu_command.hpp"

namespace plena::frontend::win32 {
namespace {

MenuItem action(std::string label, MenuCommand command, std::uint32_t index, std::string shortcut = {}) {
  MenuItem item;
  item.label = std::move(label);
  item.command = command;
  item.index = index;
  item.shortcut = std::move(shortcut);
  return item;
}

// 79 commands with 256 indexes each fill 20224 ids. Starting at 1000, the last is 21223, and the
// numbers on either side belong to no command.
TEST(ChromeIds, TheSliderAndTheEdgesOfTheRange) {
  EXPECT_EQ(decode_native_menu_id(volume_slider_id), (MenuCommandId{40, 0}));
  EXPECT_EQ(static_cast<std::uint8_t>(MenuCommand::set_volume), 40);
  EXPECT_FALSE(decode_native_menu_id(999));
  EXPECT_FALSE(decode_native_menu_id(21224));
  EXPECT_EQ(decode_native_menu_id(21223), (MenuCommandId{78, 255}));
}

// In a Windows menu a single ampersand underlines the next letter, so each one in a label must be
// doubled to be shown. The tab moves the shortcut into its own column.
TEST(MenuItemText, DoublesAmpersandsAndPutsTheShortcutAfterATab) {
  EXPECT_EQ(menu_item_text(action("a&b", MenuCommand::open, 0)), "a&&b");
  EXPECT_EQ(menu_item_text(action("&&", MenuCommand::open, 0)), "&&&&");
  EXPECT_EQ(menu_item_text(action("Pausa", MenuCommand::pause, 0, "F5")), "Pausa\tF5");
}

TEST(MenuPlan, NestsSubmenusAndGreysWhatCannotTravelInAnId) {
  MenuItem sub;
  sub.type = MenuItemType::submenu;
  sub.label = "Recientes";
  sub.enabled = false;
  // Indexes in an id end at 255, so the item with 256 turns grey, gets id 0 and is counted as
  // unrepresentable.
  sub.children = {action("x&y.tap", MenuCommand::open_recent, 2), action("lejos", MenuCommand::open_recent, 256)};
  MenuItem separator;
  separator.type = MenuItemType::separator;
  MenuItem checked = action("Normal", MenuCommand::set_speed, 0);
  checked.checked = true;
  const MenuModel menus = {Menu{"&Archivo", {sub, separator, checked}}};

  const MenuPlan plan = plan_menu_bar(menus);
  const auto id = [](MenuCommand c, std::uint32_t i) { return encode_native_menu_id(static_cast<std::uint8_t>(c), i); };
  const std::vector<MenuPlanEntry> want = {
      {0, MenuPlanType::menu, 0, false, false, "&Archivo"},
      {1, MenuPlanType::submenu, 0, true, false, "Recientes"},
      {2, MenuPlanType::action, id(MenuCommand::open_recent, 2), false, false, "x&&y.tap"},
      {2, MenuPlanType::action, 0, true, false, "lejos"},
      {1, MenuPlanType::separator, 0, false, false, ""},
      {1, MenuPlanType::action, id(MenuCommand::set_speed, 0), false, true, "Normal"},
  };
  // The menu title keeps its single ampersand as an access key, while item labels have theirs
  // doubled. The grey of the submenu is not passed down to its children.
  EXPECT_EQ(plan.entries, want);
  EXPECT_EQ(plan.unrepresentable, 1u);
}

TEST(MenuPlan, TheRealMenusFitTheirIds) {
  const MenuPlan plan = plan_menu_bar(build_menus(UiModel{}));
  EXPECT_EQ(plan.unrepresentable, 0u);
  std::size_t menus = 0;
  for (const auto& entry : plan.entries) menus += entry.type == MenuPlanType::menu;
  EXPECT_EQ(menus, menu_count);
}

TEST(ToolbarRecords, SeparatorsBeforeGroupsAndTheSliderPlaceFollowsTheDpi) {
  const auto entries = build_toolbar(UiModel{});
  const auto at96 = toolbar_records(entries, 96);
  ASSERT_EQ(at96.size(), 15u);
  EXPECT_FALSE(at96.front().separator);
  EXPECT_EQ(at96.front().id, 1000u);
  const ToolbarRecord& slider = at96.back();
  EXPECT_TRUE(slider.separator);
  EXPECT_EQ(slider.id, volume_slider_id);
  // For a separator, Windows reads the bitmap field as a width: 110 at 96 DPI becomes 110 * 144 /
  // 96 = 165.
  EXPECT_EQ(slider.bitmap, 110);
  EXPECT_EQ(toolbar_records(entries, 144).back().bitmap, 165);
  // One plain separator before each of the four later groups.
  std::size_t plain = 0;
  // The slider's record is a separator too, and the test for id 0 keeps it out of the count.
  for (const auto& record : at96) plain += record.separator && record.id == 0;
  EXPECT_EQ(plain, 4u);
  EXPECT_FALSE(at96[1].separator);
  EXPECT_TRUE(at96[2].separator);
}

TEST(StatusBar, PartWidthsAndEdges) {
  // The padding of 12 at 96 DPI grows to 18 at 144, and the flag accounts for the other 38.
  EXPECT_EQ(status_part_width(100, true, 144) - 100, 18 + 6 + 32);
  EXPECT_EQ(status_part_width(100, false, 96), 112);
  // Edges are worked out from the right: 600 less 17 is 583, less 60 is 523, less 50 is 473. The
  // first part takes what is left, so its 999 has no effect, and -1 makes Windows run the last
  // part to the end of the bar.
  EXPECT_EQ(status_edges({999, 50, 60}, 600, 17), (std::vector<int>{473, 523, -1}));
  // The first part never gets a negative edge when the others take all the room.
  EXPECT_EQ(status_edges({999, 50, 60}, 100, 17), (std::vector<int>{0, 23, -1}));
  EXPECT_EQ(status_edges({40}, 600, 17), (std::vector<int>{-1}));
  // Nor does any other: parts that find no room are squeezed to nothing, never drawn over
  // the next one (also while the bar has no width yet).
  EXPECT_EQ(status_edges({999, 50, 60, 40}, 100, 17), (std::vector<int>{0, 0, 43, -1}));
  EXPECT_EQ(status_edges({999, 50, 60, 40}, 0, 17), (std::vector<int>{0, 0, 0, -1}));
}

// As with the Windows MulDiv, a zero divisor or a result too large for 32 bits gives -1. Halves
// move outward: 2.5 becomes 3 and -2.5 becomes -3.
TEST(ChromeGeometry, MulDivRoundsHalvesAwayFromZero) {
  const std::tuple<int, int, int, int> cases[] = {{110, 144, 96, 165}, {5, 1, 2, 3},  {-5, 1, 2, -3},
                                                  {7, 96, 144, 5},     {1, 1, 0, -1}, {1 << 30, 8, 1, -1}};
  for (const auto& [v, n, d, want] : cases) EXPECT_EQ(mul_div(v, n, d), want) << v << "*" << n << "/" << d;
}

TEST(ChromeGeometry, VideoBetweenTheBarsAndAtLeastOnePixel) {
  EXPECT_EQ(video_rect(640, 520, 30, 22), (PixelRect{0, 30, 640, 468}));
  // The bars want 52 of the 40 pixels, so the height stops at 1 instead of reaching -12.
  EXPECT_EQ(video_rect(640, 40, 30, 22), (PixelRect{0, 30, 640, 1}));
  EXPECT_EQ(video_rect(640, 480, 0, 0), (PixelRect{0, 0, 640, 480}));
}

TEST(ChromeGeometry, FitScalesByTheDpiAndAddsTheBars) {
  // Only the picture is scaled, 240 to 360; the bar heights are added as they are.
  EXPECT_EQ(fit_client_size(320, 240, 144, 40, 25), (ClientSize{480, 360 + 40 + 25}));
  EXPECT_EQ(fit_client_size(320, 240, 96, 0, 0), (ClientSize{320, 240}));
}

TEST(ChromeGeometry, FramesArePulledIntoTheWorkArea) {
  const PixelRect work{0, 0, 1280, 1000};
  EXPECT_EQ(clamp_into_work_area({100, 100, 640, 480}, work), (PixelPoint{100, 100}));
  // The frame would end at 1540, so x moves back to 1280 - 640 = 640. A frame larger than the area
  // cannot fit, and its top left corner wins.
  EXPECT_EQ(clamp_into_work_area({900, 700, 640, 480}, work), (PixelPoint{640, 520}));
  EXPECT_EQ(clamp_into_work_area({-50, -20, 640, 480}, work), (PixelPoint{0, 0}));
  EXPECT_EQ(clamp_into_work_area({300, 200, 2000, 1500}, work), (PixelPoint{0, 0}));
  EXPECT_EQ(clamp_into_work_area({300, 200, 2000, 1500}, {100, 50, 1280, 1000}), (PixelPoint{100, 50}));
}

TEST(ChromeGeometry, LargestVideoSizeIn96DpiUnitsNeverNegative) {
  // The margins come off before the scaling: (1920 - 16) * 96 / 144 gives 1269 and (1040 - 120) *
  // 96 / 144 gives 613.
  EXPECT_EQ(largest_video_size(1920, 1040, 16, 120, 144), (VideoSize{1269, 613}));
  EXPECT_EQ(largest_video_size(1280, 1000, 16, 100, 96), (VideoSize{1264, 900}));
  EXPECT_EQ(largest_video_size(10, 10, 16, 100, 96), (VideoSize{0, 0}));
}

TEST(ChromeKeys, MenuKeysSwallowed) {
  struct Case {
    std::intptr_t lparam;
    bool machine_keyboard;
    bool mapping;
    bool swallowed;
  };
  const Case cases[] = {
      {0, false, false, true},   {32, false, false, true},  {'f', false, false, false},
      {'f', true, false, false}, {'f', false, true, false}, {'f', true, true, true},
  };
  // Windows passes 0 when the menu key is pressed alone and 32 for Alt with the space bar, and
  // both are swallowed even with the two flags off. A letter is swallowed only when both flags are
  // on.
  for (const auto& c : cases)
    EXPECT_EQ(swallows_key_menu(c.lparam, c.machine_keyboard, c.mapping), c.swallowed)
        << c.lparam << " " << c.machine_keyboard << c.mapping;
}

// Each refresh is compared with the one before it, so the steps build on each other and their
// order matters.
TEST(ChromeBars, RebuildsOnlyWhatChanged) {
  ChromeBars bars;
  UiModel model;
  const RefreshPlan first = bars.refresh(model, 96);
  EXPECT_TRUE(first.menu && first.toolbar && first.status_changed);
  // The first refresh builds everything, yet does not count as bars being shown or hidden.
  EXPECT_FALSE(first.bars_changed);

  const RefreshPlan same = bars.refresh(model, 96);
  EXPECT_FALSE(same.menu || same.toolbar || same.status_changed || same.bars_changed);

  model.preferences.volume = 0.125f;
  const RefreshPlan volume = bars.refresh(model, 96);
  EXPECT_FALSE(volume.toolbar);
  // 12.5 percent rounds up to 13, and the new volume travels in the plan without a toolbar
  // rebuild.
  EXPECT_EQ(volume.volume, 13);

  model.preferences.muted = true;
  EXPECT_TRUE(bars.refresh(model, 96).toolbar);

  model.speed = 2;
  EXPECT_TRUE(bars.refresh(model, 96).menu);

  model.preferences.status_bar = false;
  const RefreshPlan hidden = bars.refresh(model, 96);
  EXPECT_TRUE(hidden.bars_changed);
  EXPECT_FALSE(bars.status_bar_shown());
  EXPECT_TRUE(bars.toolbar_shown());
}

}  // namespace
}  // namespace plena::frontend::win32
