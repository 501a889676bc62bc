/*
 * Covers gamepad controls that press keys of the emulated machine. A PadKeyMap names keys by text;
 * resolve_pad_keys turns the names into indexes of a keyboard layout, pressed_keys checks a
 * gamepad sample against them, and mask_controls then zeroes the used controls so that the
 * joystick does not react too. pressed_keys has to run before the masking, which changes the
 * sample. The rest checks reading and writing the map as JSON and the texts shown for controls and
 * keys.
 */
#include <vector>

#include <gtest/gtest.h>

#include "config/input_text.hpp"
#include "config/joystick_mapping.hpp"
#include "config/pad_keys.hpp"
#include "defs/ui_language.hpp"

namespace plena::config {
namespace {

using nlohmann::json;
using K = InputSourceKind;

const KeyboardLayout& spectrum() { return *find_keyboard_layout("zx-spectrum"); }

// Keys are packed eight to a byte, lowest bit first: index 30 is bit 6 of byte 3.
bool has_key(const MachineKeySet& set, std::size_t index) { return (set[index / 8] >> (index % 8)) & 1; }

TEST(PadKeys, AStickHalfPressesAKeyAndTheOtherHalfStillSteers) {
  PadKeyMap map;
  map.sets[0][0] = {{K::axis_negative, 1}, "enter", ""};
  const auto resolved = resolve_pad_keys(map, spectrum());
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(resolved[0].key_index1, 30u);

  const auto mappings = default_joystick_mappings();
  // At -12001 the key is pressed and the masked axis no longer steers. At 12001 the half without a
  // key survives and gives down. At -12000 neither side is past the threshold.
  for (const std::int16_t y : {-12001, 12001, -12000}) {
    std::vector<GamepadSample> pads(1);
    pads[0].axes[1] = y;
    const auto keys = PadKeyMap::pressed_keys(resolved, pads);
    EXPECT_EQ(has_key(keys, 30), y < -12000) << y;
    PadKeyMap::mask_controls(map, pads);
    EXPECT_EQ(JoystickMapping::read(mappings, 1, {}, pads), y > 12000 ? joystick_down : 0u) << y;
  }
}

TEST(PadKeys, ResolvingKeepsEntriesWithAtLeastOneKnownKey) {
  PadKeyMap map;
  // "nada" is not a key of the layout, so this entry resolves with its first key alone, and the
  // next one, left without a key, is dropped.
  map.sets[1][2] = {{K::button, 0}, "caps_shift", "nada"};
  map.sets[1][3] = {{K::button, 1}, "nada", ""};
  map.sets[1][4] = {{}, "enter", ""};  // no control: not in use
  map.sets[3][7] = {{K::button, 2}, "", "space"};
  const auto resolved = resolve_pad_keys(map, spectrum());
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_EQ(resolved[0].gamepad, 1u);
  EXPECT_TRUE(resolved[0].has_key1);
  EXPECT_FALSE(resolved[0].has_key2);
  EXPECT_EQ(resolved[1].gamepad, 3u);
  EXPECT_EQ(resolved[1].key_index2, 35u);

  // Keys of gamepads that were not sampled are not pressed; masking spares them too.
  std::vector<GamepadSample> pads(2);
  pads[1].buttons[0] = 1;
  const auto keys = PadKeyMap::pressed_keys(resolved, pads);
  EXPECT_TRUE(has_key(keys, 0));
  PadKeyMap::mask_controls(map, pads);
  EXPECT_EQ(pads[1].buttons[0], 0);
}

TEST(PadKeys, ReadingTakesWholeEntriesByNumber) {
  PadKeyMap map;
  map.sets[0][1] = {{K::button, 9}, "q", ""};
  // Entries are numbered 1 to 8 in the file and 0 to 7 in memory, and "01" reads as 1. The names
  // 9, 0, 01x and the empty one are skipped. An entry with three keys, a keyboard control, keys
  // that are no list, or a value that is no object is dropped whole. Missing keys or a missing
  // control are fine and stay empty.
  const auto input = json::parse(R"({"pad_keys":{
      "gamepad-1":{"01":{"control":"button:3","keys":["caps_shift","5"]},
                   "9":{"control":"button:4"},"0":{"control":"button:4"},"01x":{"control":"button:4"},
                   "":{"control":"button:4"},
                   "3":{"control":"button:5","keys":["caps_shift","5","x"]},
                   "4":{"control":"key:40","keys":["enter"]},
                   "5":{"control":"axis:+2"},
                   "6":{"keys":["m"]},
                   "7":{"control":"button:6","keys":"m"},
                   "8":5},
      "gamepad-3":[1],
      "gamepad-4":{"2":{"control":"button:1","keys":["enter"]}}}})");
  read_input_mappings(input, map);
  EXPECT_EQ(map.sets[0][0], (PadKeyEntry{{K::button, 3}, "caps_shift", "5"}));
  EXPECT_EQ(map.sets[0][1], (PadKeyEntry{{K::button, 9}, "q", ""})) << "an entry the file does not name stays";
  EXPECT_EQ(map.sets[0][2], PadKeyEntry{});
  EXPECT_EQ(map.sets[0][3], PadKeyEntry{});
  EXPECT_EQ(map.sets[0][4], (PadKeyEntry{{K::axis_positive, 2}, "", ""}));
  EXPECT_EQ(map.sets[0][5], (PadKeyEntry{{}, "m", ""}));
  EXPECT_EQ(map.sets[0][6], PadKeyEntry{});
  EXPECT_EQ(map.sets[0][7], PadKeyEntry{});
  EXPECT_EQ(map.sets[3][1], (PadKeyEntry{{K::button, 1}, "enter", ""}));

  PadKeyMap untouched;
  // Input of the wrong shape leaves the map as it was.
  read_input_mappings(json::array(), untouched);
  read_input_mappings({{"pad_keys", 3}}, untouched);
  EXPECT_EQ(untouched, PadKeyMap{});
}

TEST(PadKeys, WritingOnlyTheChangedEntries) {
  PadKeyMap loaded;
  loaded.sets[1][2] = {{K::button, 2}, "a", ""};
  // Equal maps give an empty object, without even the pad_keys member.
  EXPECT_EQ(write_input_mappings(loaded, loaded), json::object());

  auto edited = loaded;
  edited.sets[1][2] = {{K::axis_negative, 0}, "caps_shift", "5"};
  EXPECT_EQ(write_input_mappings(loaded, edited),
            json::parse(R"({"pad_keys":{"gamepad-2":{"3":{"control":"axis:-0","keys":["caps_shift","5"]}}}})"));

  edited.sets[1][2] = {};
  // A cleared entry is written out with an empty control and no keys. Left out, it would keep its
  // old value when the file is read over a map that has it.
  const auto cleared = write_input_mappings(loaded, edited);
  EXPECT_EQ(cleared, json::parse(R"({"pad_keys":{"gamepad-2":{"3":{"control":"","keys":[]}}}})"));
  read_input_mappings(cleared, loaded);
  EXPECT_EQ(loaded.sets[1][2], PadKeyEntry{});
}

TEST(PadKeys, MachineSwitches) {
  EXPECT_EQ(read_keyboard_mode({{"keyboard_mode", "character"}}), KeyboardMode::character);
  EXPECT_EQ(read_keyboard_mode({{"keyboard_mode", "position"}}), KeyboardMode::position);
  // The match is exact in case and type: "Character", and 1 in place of true, count as not set and
  // give nullopt, which stays distinct from a valid false.
  EXPECT_EQ(read_keyboard_mode({{"keyboard_mode", "Character"}}), std::nullopt);
  EXPECT_EQ(read_keyboard_mode(json::object()), std::nullopt);
  EXPECT_EQ(read_swap_ports({{"swap_ports", true}}), true);
  EXPECT_EQ(read_swap_ports({{"swap_ports", 1}}), std::nullopt);
  EXPECT_EQ(read_swap_ports(json("x")), std::nullopt);
}

// Supplies no names, so the texts below come from binding_text and its own tables.
std::string_view no_names(std::uint16_t) { return {}; }

TEST(PadKeys, ControlAndKeyTexts) {
  const auto before = current_ui_language();
  set_current_ui_language(UiLanguage::es);
  struct Case {
    InputSource source;
    const char* es;
    const char* en;
  };
  // Controls without a name of their own fall back to a number, as button 17 and axis 7 do. Axis 5
  // is a trigger, so its text has no direction even for the negative half.
  const Case cases[] = {
      {{}, "(sin asignar)", "(unassigned)"},
      {{K::key, 44}, "Espacio", "Space"},
      {{K::key, 300}, "Tecla 300", "Key 300"},
      {{K::button, 0}, "Botón de abajo (A / Cruz)", "Bottom button (A / Cross)"},
      {{K::button, 14}, "Cruceta derecha", "D-pad right"},
      {{K::button, 20}, "Panel táctil", "Touchpad"},
      {{K::button, 17}, "Botón 17", "Button 17"},
      {{K::axis_negative, 1}, "Palanca izq. arriba", "Left stick up"},
      {{K::axis_positive, 2}, "Palanca der. derecha", "Right stick right"},
      {{K::axis_negative, 5}, "Gatillo der. (RT / R2)", "Right trigger (RT / R2)"},
      {{K::axis_positive, 7}, "Eje 7 +", "Axis 7 +"},
      {{static_cast<K>(9), 1}, "", ""},
  };
  for (const auto& c : cases) {
    set_current_ui_language(UiLanguage::es);
    EXPECT_EQ(binding_text(c.source, no_names), c.es);
    set_current_ui_language(UiLanguage::en);
    EXPECT_EQ(binding_text(c.source, no_names), c.en);
  }
  set_current_ui_language(before);

  EXPECT_EQ(pad_key_keys_text({{K::button, 0}, "caps_shift", "5"}, spectrum()), "CAPS SHIFT + 5");
  // An id the layout does not know is shown as it stands, and an empty slot adds no plus sign.
  EXPECT_EQ(pad_key_keys_text({{K::button, 0}, "", "nada"}, spectrum()), "nada");
  EXPECT_EQ(pad_key_keys_text({}, spectrum()), "");
}

}  // namespace
}  // namespace plena::config
