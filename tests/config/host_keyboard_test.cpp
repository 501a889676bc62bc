/*
 * Checks how PC keys, given by scancode, become pressed keys on emulated machines. The first tests
 * go over the layout tables, matching their rows against the machine layouts and their legends
 * against the interface language. The rest drive a map that turns a snapshot of PC keys into a bit
 * set of machine keys. In position mode the snapshot is enough; in character mode, key events also
 * record what a key typed, and those held entries are combined with the snapshot.
 */
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "config/host_keyboard_map.hpp"
#include "defs/ui_language.hpp"

namespace plena::config {
namespace {

// A snapshot with all 512 keys up at first. The span views the array without copying it, so the
// object must outlive the span.
struct HostKeys {
  bool keys[512] = {};
  std::span<const bool> span() const { return keys; }
};

// Turns the bit set into names so that failures can be read. Key i sits in byte i / 8 at bit i %
// 8: key 10 is bit 2 of byte 1. The names are views into the layout, which must outlive the
// result.
std::set<std::string_view> pressed(const MachineKeySet& set, const KeyboardLayout& layout) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < layout.keys.size(); ++i) {
    if ((set[i / 8] >> (i % 8)) & 1) names.insert(layout.keys[i].name);
  }
  return names;
}

using Names = std::set<std::string_view>;

TEST(HostKeyboardLayouts, EveryLayoutHasItsRowsAndNamesOnlyRealKeys) {
  const std::map<std::string_view, std::size_t> counts = {{"zx-spectrum", 59}, {"zx81", 52},  {"jupiter-ace", 59},
                                                          {"amstrad-cpc", 75}, {"gx4000", 1}, {"msx-int", 75},
                                                          {"msx-jp", 92}};
  std::size_t legends = 0;
  ASSERT_EQ(host_keyboard_layouts().size(), counts.size());
  for (const auto& host : host_keyboard_layouts()) {
    EXPECT_EQ(host.rows.size(), counts.at(host.id)) << host.id;
    legends += host.legends.size();
    const auto* machine = find_keyboard_layout(host.id);
    ASSERT_NE(machine, nullptr) << host.id;
    std::set<std::uint16_t> scancodes;
    for (const auto& row : host.rows) {
      // The second member of insert's result is false for a duplicate, so this holds a layout to
      // one row per scancode; a lookup by scancode then has a single answer.
      EXPECT_TRUE(scancodes.insert(row.scancode).second) << host.id << " " << row.scancode;
      // The second key may be empty, for a row that presses one machine key, but a row without a
      // first key would do nothing and is rejected below.
      for (const auto id : {row.key1, row.key2}) {
        if (!id.empty()) {
          EXPECT_TRUE(find_key_index(*machine, id)) << host.id << ": " << id;
        }
      }
      EXPECT_FALSE(row.key1.empty()) << host.id << " " << row.scancode;
    }
    // The console's table has a single row, so indexing 36 rows would run past its end.
    if (host.id != "gx4000") {
      // The first 36 rows run in scancode order from 4 to 39: row 25 is scancode 29 and key z, row
      // 35 is scancode 39 and key 0.
      for (std::size_t i = 0; i < 36; ++i) {
        EXPECT_EQ(host.rows[i].scancode, 4 + i);
        EXPECT_TRUE(host.rows[i].by_character);
      }
      EXPECT_EQ(host.rows[25].key1, "z");
      EXPECT_EQ(host.rows[35].key1, "0");
    }
  }
  EXPECT_EQ(legends, 40u);
  // The lookup wants the exact id: a name that is not in the table and one that differs in case
  // both give null.
  EXPECT_EQ(host_keyboard_layout("cpc6128"), nullptr);
  EXPECT_EQ(host_keyboard_layout("ZX-Spectrum"), nullptr);
}

// The PC's Backspace and cursor keys press the same machine keys whether the window presses
// them at once or hands them to the machine's typing by their control characters.
TEST(HostKeyboardLayouts, EditingKeysPressWhatATypedTextNamesThem) {
  const std::pair<std::uint16_t, char32_t> editing[] = {{42, typed_delete},
                                                        {79, typed_cursor_right},
                                                        {80, typed_cursor_left},
                                                        {81, typed_cursor_down},
                                                        {82, typed_cursor_up}};
  for (const auto& host : host_keyboard_layouts()) {
    const KeyboardLayout& machine = *find_keyboard_layout(host.id);
    EXPECT_EQ(machine.editing_keys.size(), host.id == "gx4000" ? 0u : 5u) << host.id;
    for (const LayoutCharacter& key : machine.editing_keys) {
      // Goes from the machine's control character to the PC scancode, then from the scancode to
      // its row. The asserts matter because both iterators are dereferenced afterwards.
      const auto pc = std::ranges::find(editing, key.code_point, &std::pair<std::uint16_t, char32_t>::second);
      ASSERT_NE(pc, std::end(editing)) << host.id;
      const auto row = std::ranges::find(host.rows, pc->first, &HostKeyRow::scancode);
      ASSERT_NE(row, host.rows.end()) << host.id << " " << pc->first;
      // Both keys are compared in order, so a row with the same two keys swapped would fail.
      EXPECT_EQ(std::pair(row->key1, row->key2), std::pair(key.first_key, key.second_key))
          << host.id << " " << pc->first;
    }
  }
}

TEST(HostKeyboardLayouts, LegendsInTheInterfaceLanguage) {
  // The language is shared by the whole process, so it is put back at the end for the tests that
  // run later.
  const auto before = current_ui_language();
  const auto& spectrum = *host_keyboard_layout("zx-spectrum");
  set_current_ui_language(UiLanguage::es);
  auto legend = build_key_legend(spectrum);
  ASSERT_EQ(legend.size(), 8u);
  EXPECT_EQ(legend[0], (std::pair<std::string, std::string>{"Mayús / Ctrl", "CAPS SHIFT / SYMBOL SHIFT"}));
  EXPECT_EQ(legend[1].first, "Retroceso");
  set_current_ui_language(UiLanguage::en);
  // The same layout gives other words after the switch: the language is looked up when the legend
  // is built, not stored in the layout.
  EXPECT_EQ(build_key_legend(spectrum)[0].first, "Shift / Ctrl");
  const auto msx = build_key_legend(*host_keyboard_layout("msx-jp"));
  EXPECT_EQ(msx[3], (std::pair<std::string, std::string>{"F7 / F8", "SELECT / STOP"}));
  EXPECT_EQ(msx[6].first, "Numeric keypad");
  set_current_ui_language(before);

  // A text id equal to the count is one past the last valid one; it must give an empty label and
  // not read beyond the table.
  const KeyLegend past_the_table[] = {{ui_text_count, true, {}, "X"}};
  EXPECT_EQ(build_key_legend({"prueba", {}, past_the_table})[0].first, "");
}

// The map is built from the machine layout, so that reference must stay declared above it. A new
// map starts in position mode, which is why the first test sets no mode.
class SpectrumMap : public testing::Test {
 protected:
  const KeyboardLayout& machine = *find_keyboard_layout("zx-spectrum");
  HostKeyboardMap map{machine, *host_keyboard_layout("zx-spectrum")};
  HostKeys host;
};

TEST_F(SpectrumMap, PositionMode) {
  struct Case {
    std::vector<std::uint16_t> keys;
    Names names;
  };
  // One PC key may press two machine keys, as 42 and 52 do. Scancodes 82, 43 and 74 press nothing
  // here but do in the next test.
  const Case cases[] = {
      {{82}, {}},
      {{42}, {"caps_shift", "0"}},
      {{224}, {"symbol_shift"}},
      {{225, 4}, {"caps_shift", "a"}},
      {{52}, {"symbol_shift", "p"}},
      {{88, 44}, {"enter", "space"}},
      // The keys without a character have their PC keys in the character mode only.
      {{43}, {}},
      {{74}, {}},
      {{225, 44}, {"caps_shift", "space"}},
  };
  for (const auto& c : cases) {
    HostKeys keys;
    for (const auto k : c.keys) keys.keys[k] = true;
    EXPECT_EQ(pressed(map.machine_keys(keys.span()), machine), c.names) << c.keys[0];
  }
  // The event is ignored in this mode, so no stale entry is waiting when the mode changes.
  map.key_event(31, U'"', false);
  EXPECT_TRUE(map.held().empty()) << "position mode holds nothing";
  EXPECT_EQ(map.character_mode_only_scancodes().size(), 9u);
}

TEST_F(SpectrumMap, CharacterModeTypesWhatThePcKeyTypes) {
  map.set_mode(KeyboardMode::character);
  host.keys[82] = true;
  // This key types no character, so the snapshot alone presses it, with no key event first.
  EXPECT_EQ(pressed(map.machine_keys(host.span()), machine), (Names{"caps_shift", "7"}));
  host.keys[82] = false;
  // Tab is EDIT, Home GRAPHICS, End CAPS LOCK, Page Up and Page Down TRUE and INV. VIDEO.
  const std::pair<std::uint16_t, std::string_view> no_character[] = {
      {43, "1"}, {77, "2"}, {75, "3"}, {78, "4"}, {74, "9"}};
  for (const auto& [scancode, digit] : no_character) {
    host.keys[scancode] = true;
    EXPECT_EQ(pressed(map.machine_keys(host.span()), machine), (Names{"caps_shift", digit})) << scancode;
    host.keys[scancode] = false;
  }

  // Shift and 2 type a quote: symbol shift and P, without the PC Shift's caps shift.
  host.keys[225] = true;
  host.keys[31] = true;
  // The snapshot says that the key is down and the event says what it typed. Both are needed to
  // press the keys of the character instead of those of the position.
  map.key_event(31, U'"', false);
  EXPECT_EQ(pressed(map.machine_keys(host.span()), machine), (Names{"symbol_shift", "p"}));
  // A repeated event for a key already held must replace its entry; a second entry would use up
  // another of the limited places.
  map.key_event(31, U'"', false);
  EXPECT_EQ(map.held().size(), 1u);
  map.key_released(31);
  host.keys[31] = false;
  EXPECT_TRUE(map.held().empty());

  // Ctrl+C holds the C key itself, untyped, so the held Shift still counts.
  host.keys[6] = true;
  // Without a character the entry falls back to the key's position and is marked as untyped, and
  // that lets the Shift still down at 225 press caps shift.
  map.key_event(6, 0, true);
  EXPECT_EQ(pressed(map.machine_keys(host.span()), machine), (Names{"caps_shift", "c"}));
  EXPECT_FALSE(map.held()[0].typed);

  // A character the machine cannot type holds nothing but still takes a place.
  map.key_event(7, U'€', false);
  EXPECT_EQ(map.held().size(), 2u);
  // Setting the mode clears the held entries even when the mode is unchanged.
  map.set_mode(KeyboardMode::character);
  EXPECT_TRUE(map.held().empty());
}

// The PC's Shift has done its work in the character a key typed: alone, or held while the
// machine types, it presses nothing; beside a key read by position it is that key's shift.
TEST_F(SpectrumMap, CharacterModeShiftCountsOnlyBesideAKeyByPosition) {
  map.set_mode(KeyboardMode::character);
  struct Case {
    std::vector<std::uint16_t> keys;
    Names names;
  };
  // Scancode 82 presses caps shift and 7 by itself, so the PC Shift beside it changes nothing.
  // With 224 or 40 the Shift adds caps shift.
  const Case cases[] = {
      {{225}, {}},
      {{225, 229}, {}},
      {{229, 82}, {"caps_shift", "7"}},
      {{225, 224}, {"caps_shift", "symbol_shift"}},
      {{225, 40}, {"caps_shift", "enter"}},
  };
  for (const auto& c : cases) {
    HostKeys keys;
    for (const auto k : c.keys) keys.keys[k] = true;
    EXPECT_EQ(pressed(map.machine_keys(keys.span()), machine), c.names) << testing::PrintToString(c.keys);
  }
}

TEST_F(SpectrumMap, SeventeenHeldKeysDropTheFirst) {
  map.set_mode(KeyboardMode::character);
  // Sends scancodes 4 to 20 typing a to q. The limit is 16, so the oldest entry, 4, is pushed out
  // and 5 to 20 remain.
  for (std::uint16_t i = 0; i < 17; ++i) map.key_event(static_cast<std::uint16_t>(4 + i), U'a' + i, false);
  ASSERT_EQ(map.held().size(), HostKeyboardMap::held_limit);
  EXPECT_EQ(map.held().front().scancode, 5);
  EXPECT_EQ(map.held().back().scancode, 20);
  host.keys[4] = true;
  // Key 4 is down but its entry is gone, so it presses nothing, not even by position. The 16 held
  // entries press nothing either, because their keys are up in the snapshot.
  EXPECT_TRUE(pressed(map.machine_keys(host.span()), machine).empty());
  host.keys[5] = true;
  EXPECT_EQ(pressed(map.machine_keys(host.span()), machine), (Names{"b"}));
}

TEST(HostKeyboardMapConsole, OnlyPDoesAnything) {
  const auto& machine = *find_keyboard_layout("gx4000");
  HostKeyboardMap map(machine, *host_keyboard_layout("gx4000"));
  for (const auto mode : {KeyboardMode::position, KeyboardMode::character}) {
    map.set_mode(mode);
    HostKeys all;
    // With all 512 keys down the result is still pause alone, so no other scancode leads anywhere
    // on this machine.
    for (auto& key : all.keys) key = true;
    EXPECT_EQ(pressed(map.machine_keys(all.span()), machine), (Names{"pause"}));
    // Lifting scancode 19 leaves 511 keys down and nothing pressed. The typed a that follows has
    // no key on this machine, so it adds nothing in either mode.
    all.keys[19] = false;
    map.key_event(4, U'a', false);
    EXPECT_TRUE(pressed(map.machine_keys(all.span()), machine).empty());
  }
}

}  // namespace
}  // namespace plena::config
