/*
 * Checks the menus that build_menus derives from a UI model, in two ways. The golden tests write a
 * whole menu tree out as text and compare it with a stored copy, so a change in wording, order or
 * state shows up as a difference. The other tests alter a few fields of a sample model, look items
 * up by their English labels and often read a submenu's state as a short string of marks. A failed
 * lookup is reported but still returns an item, so the test can run on.
 */
#include "ui/menu_model.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "english_interface.hpp"
#include "fixed_key_names.hpp"
#include "sample_models.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

class MenuModelTest : public EnglishInterface {};

MenuModel menus_of(const UiModel& model) { return build_menus(model, fixed_key_name); }

std::string_view type_name(MenuItemType type) {
  switch (type) {
    case MenuItemType::action: return "action";
    case MenuItemType::separator: return "separator";
    case MenuItemType::submenu: return "submenu";
  }
  // Reached only by a value outside the enumeration. With no default case above, compilers can
  // warn when a new item type is not handled.
  return "?";
}

// One line per item, tab-separated: depth, type, label (indented by depth), shortcut,
// command kind, index, checked (x), enabled (on/off), tooltip.
void dump_items(const std::vector<MenuItem>& items, int depth, std::string& out) {
  for (const auto& item : items) {
    // Needs a depth of at least 1: at 0 the indent would be -2, which converts to a huge string
    // length. Depth 0 belongs to the menu lines, which dump writes itself.
    out += fmt::format("{}\t{}\t{}{}\t{}\t{}\t{}\t{}\t{}\t{}\n", depth, type_name(item.type),
                       std::string(2 * (depth - 1), ' '), item.label, item.shortcut, static_cast<int>(item.command),
                       item.index, item.checked ? "x" : "-", item.enabled ? "on" : "off", item.tooltip);
    dump_items(item.children, depth + 1, out);
  }
}

std::string dump(const MenuModel& menus) {
  std::string out;
  for (const auto& menu : menus) {
    out += fmt::format("0\tmenu\t{}\n", menu.title);
    dump_items(menu.items, 1, out);
  }
  return out;
}

// The checked-in dump beside the tests; PLENUMBRA_UPDATE_GOLDEN=1 rewrites it after a
// reviewed change.
void expect_golden(const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::path(PLENUMBRA_UI_GOLDEN_DIR) / name;
  // The null test must come first, as a std::string cannot be built from a null pointer. After a
  // rewrite the code goes on to read the text back and compare it.
  if (const char* update = std::getenv("PLENUMBRA_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(write_file(path, text));
  }
  const auto stored = read_file(path, 1 << 20);
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_EQ(std::string(stored->begin(), stored->end()), text) << "golden " << name;
}

TEST_F(MenuModelTest, NoMachineGolden) { expect_golden("menus_no_machine.txt", dump(menus_of(no_machine_model()))); }

TEST_F(MenuModelTest, SpectrumLikeGolden) { expect_golden("menus_spectrum.txt", dump(menus_of(spectrum_model()))); }

TEST_F(MenuModelTest, CpcLikeGolden) { expect_golden("menus_cpc.txt", dump(menus_of(cpc_model()))); }

TEST_F(MenuModelTest, SpectrumLikeInGermanGolden) {
  // build_menus takes no language argument, so the language has to be set before the menus are
  // built.
  set_current_ui_language(UiLanguage::de);
  expect_golden("menus_spectrum_de.txt", dump(menus_of(spectrum_model())));
}

// Looks at one level only, without going into children, and returns the first match.
const MenuItem& find_item(const std::vector<MenuItem>& items, std::string_view label) {
  for (const auto& item : items) {
    if (item.label == label) return item;
  }
  // Static so that the returned reference outlives the call. It has no children, so later checks
  // on it see an empty submenu.
  static const MenuItem missing{.label = "<missing>"};
  ADD_FAILURE() << "no item " << label;
  return missing;
}

const Menu& menu_titled(const MenuModel& menus, std::string_view title) {
  for (const auto& menu : menus) {
    if (menu.title == title) return menu;
  }
  static const Menu missing;
  ADD_FAILURE() << "no menu " << title;
  return missing;
}

// A check mark hides the enabled state: an item that is both checked and disabled gives x.
std::string checks(const std::vector<MenuItem>& items) {
  std::string marks;
  for (const auto& item : items) marks += item.checked ? 'x' : (item.enabled ? '-' : '.');
  return marks;
}

// The checked scale is the preference held between 1 and what fits. Preference 5 with room for 3
// checks 3 and disables 4 to 6; with room for 0, scale 1 is still checked.
TEST_F(MenuModelTest, ZoomFollowsTheLargestScaleThatFits) {
  struct Case {
    std::int32_t scale;
    std::int32_t max_scale;
    std::string marks;  // x checked, - enabled, . disabled
  };
  for (const auto& c :
       {Case{5, 3, "--x..."}, Case{2, 0, "x....."}, Case{1, 6, "x-----"}, Case{0, 6, "x-----"}, Case{6, 6, "-----x"}}) {
    auto model = no_machine_model();
    model.preferences.scale = c.scale;
    model.max_scale = c.max_scale;
    // Must be a copy: the menus are a temporary that dies at the end of this statement, so a
    // reference to the item would dangle.
    const auto zoom = find_item(menu_titled(menus_of(model), "&View").items, "Zoom");
    EXPECT_EQ(checks(zoom.children), c.marks) << c.scale << " in " << c.max_scale;
  }
}

// Speed 0 checks the last entry and 20 the one before it. Speed 3 is not in the table, so nothing
// is checked, not even the nearest multiplier.
TEST_F(MenuModelTest, SpeedChecksOnlyAMultiplierOfTheTable) {
  for (const auto& [speed, marks] :
       {std::pair{0u, "--------x"}, std::pair{3u, "---------"}, std::pair{20u, "-------x-"}}) {
    auto model = no_machine_model();
    model.speed = speed;
    const auto menu = find_item(menu_titled(menus_of(model), "&Control").items, "Speed");
    EXPECT_EQ(checks(menu.children), marks) << speed;
  }
}

// Slot 0 is taken as 1 and slot 12 as 9, and flag n belongs to slot n + 1. So slot 12 can load
// when flag 8 is set, but not when only flag 7 is.
TEST_F(MenuModelTest, LoadStateFollowsTheClampedSlot) {
  struct Case {
    std::uint32_t slot;
    std::size_t used;  // 0-based flag set
    bool load_enabled;
  };
  for (const auto& c : {Case{0, 0, true}, Case{0, 1, false}, Case{12, 8, true}, Case{12, 7, false}}) {
    auto model = no_machine_model();
    model.state_slot = c.slot;
    model.slot_used[c.used] = true;
    const auto file = menu_titled(menus_of(model), "&File").items;
    EXPECT_EQ(find_item(file, "Load state").enabled, c.load_enabled) << c.slot << ' ' << c.used;
    // The slot list compares with the raw number, so 0 and 12 check none of the nine entries even
    // though loading uses the clamped slot.
    EXPECT_EQ(checks(find_item(file, "Slot").children), "---------") << c.slot;
  }
}

// Two letters count in either case when the text ends there or a separator follows: "DE", "pt_BR"
// and "es-AR" match. "esp", "e" and the unlisted "nl" fall back to Automatic.
TEST_F(MenuModelTest, LanguageChecksTheCodeAtTheStartOfThePreference) {
  struct Case {
    std::string language;
    std::string marks;  // Automatic, then the six languages
  };
  for (const auto& c : {Case{"", "x------"}, Case{"DE", "---x---"}, Case{"pt_BR", "------x"}, Case{"es-AR", "-x-----"},
                        Case{"esp", "x------"}, Case{"e", "x------"}, Case{"nl", "x------"}}) {
    auto model = no_machine_model();
    model.preferences.language = c.language;
    const auto menu = find_item(menu_titled(menus_of(model), "&View").items, "Language");
    EXPECT_EQ(checks(menu.children), c.marks) << c.language;
  }
}

// The name is what follows the last slash or backslash, on every platform, so a path that ends in
// a slash gives an empty label.
TEST_F(MenuModelTest, RecentFilesShowTheNameAndKeepThePathAsTooltip) {
  auto model = no_machine_model();
  model.recent_files = {"/juegos/", "C:\\juegos\\a.tap", "sin carpeta.dsk"};
  const auto recent = find_item(menu_titled(menus_of(model), "&File").items, "Recent files");
  ASSERT_EQ(recent.children.size(), 3u);
  EXPECT_EQ(recent.children[0].label, "");
  EXPECT_EQ(recent.children[0].tooltip, "/juegos/");
  EXPECT_EQ(recent.children[1].label, "a.tap");
  EXPECT_EQ(recent.children[2].label, "sin carpeta.dsk");
}

// A native id keeps the index modulo 256, so a 257th entry would share its id with the first and
// open the wrong path.
TEST_F(MenuModelTest, RecentFilesStopWhereNativeIdsStillTellThemApart) {
  auto model = no_machine_model();
  for (int i = 0; i < 300; ++i) model.recent_files.push_back(fmt::format("/r/{}.tap", i));
  const auto recent = find_item(menu_titled(menus_of(model), "&File").items, "Recent files");
  ASSERT_EQ(recent.children.size(), 256u);
  EXPECT_EQ(recent.children.back().index, 255u);
}

TEST_F(MenuModelTest, PortsAreCappedAndSwapFollowsThePortCount) {
  struct Case {
    std::uint64_t ports;
    std::size_t port_menus;
    bool swap_present;
    bool swap_enabled;
  };
  for (const auto& c : {Case{0, 0, false, false}, Case{1, 1, true, false}, Case{6, 4, true, true}}) {
    auto model = cpc_model();
    model.can_type = false;
    model.port_count = c.ports;
    const auto items = menu_titled(menus_of(model), "&Input").items;
    std::size_t port_menus = 0;
    // Points into items, which outlives the loop. The loop variable has to stay a reference for
    // this, as the address of a per-turn copy would dangle.
    const MenuItem* swap = nullptr;
    for (const auto& item : items) {
      if (item.label.starts_with("Port ")) ++port_menus;
      if (item.command == MenuCommand::swap_ports) swap = &item;
    }
    EXPECT_EQ(port_menus, c.port_menus) << c.ports;
    EXPECT_EQ(swap != nullptr, c.swap_present) << c.ports;
    if (swap != nullptr) {
      EXPECT_EQ(swap->enabled, c.swap_enabled) << c.ports;
    }
    // Without typing or ports the menu is the port list and Configure inputs alone.
    if (c.ports == 0) {
      EXPECT_EQ(items.size(), 1u);
    }
  }
}

// Port and device share one index at 32 devices per port, so a 33rd device on the first port would
// get index 32, which means device 0 of the second.
TEST_F(MenuModelTest, APortListsItsFirst32DevicesAndAnEmptyPortIsDisabled) {
  auto model = no_machine_model();
  model.port_count = 2;
  // The model claims two ports but lists devices for one, so the builder must not index
  // port_devices by port_count alone.
  model.port_devices.resize(1);
  for (int d = 0; d < 40; ++d) model.port_devices[0].push_back({fmt::format("d{}", d), fmt::format("D{}", d)});
  model.port_selection = {"d31"};
  const auto items = menu_titled(menus_of(model), "&Input").items;
  ASSERT_EQ(items[0].children.size(), 32u);
  EXPECT_TRUE(items[0].children[31].checked);
  EXPECT_EQ(items[0].children[31].index, 31u);
  EXPECT_TRUE(items[1].children.empty());
  EXPECT_FALSE(items[1].enabled);
}

TEST_F(MenuModelTest, MediaIsAlwaysSeventhAndHelpEighth) {
  for (const auto& model : {no_machine_model(), spectrum_model(), cpc_model()}) {
    const auto menus = menus_of(model);
    // Stops the test on a wrong count, since the lines below index the menus directly.
    ASSERT_EQ(menus.size(), menu_count);
    EXPECT_EQ(menus[media_menu_position].title, "M&edia");
    EXPECT_EQ(menus[7].title, "&Help");
  }
}

// Comparing menus has to reach nested children, or a change like this one would pass as equal.
TEST_F(MenuModelTest, EqualModelsGiveEqualMenusAndAChildDifferenceShows) {
  const auto model = spectrum_model();
  EXPECT_EQ(menus_of(model), menus_of(model));
  auto changed = model;
  changed.slot_used[8] = true;  // only the label of a nested slot item changes
  EXPECT_NE(menus_of(model), menus_of(changed));
}

}  // namespace
}  // namespace plena::frontend
