/*
 * Drives InputEditor the way a settings screen would: pick a page, device and row, start a
 * capture, poll it with key and gamepad states, then look at the edited copies. The editor changes
 * its own mappings, pad keys, hotkeys and pointer settings, and result() hands them back together
 * with the pad keys as loaded, so that a save can write the difference. A capture goes through two
 * states: it is armed by a poll that finds nothing held, and after that a fresh press is taken.
 */
#include <vector>

#include <gtest/gtest.h>

#include "config/input_editor.hpp"
#include "defs/ui_language.hpp"

namespace plena::config {
namespace {

using K = InputSourceKind;

struct HostKeys {
  bool keys[512] = {};
  std::span<const bool> span() const { return keys; }
};

class Editor : public testing::Test {
 protected:
  Editor() : editor(default_joystick_mappings(), {}, 2, settings(), InputBindings::defaults()) {}

  // Devices 0 to 3 are keyboard sets and 4 to 7 gamepads, while pad-key sets count from the first
  // gamepad: sets[1] belongs to device 5 and sets[2] to device 6.
  static InputSettings settings() {
    InputSettings s;
    s.layout = find_keyboard_layout("zx-spectrum");
    s.pad_keys.sets[1][0] = {{K::button, 2}, "enter", ""};
    s.pad_keys.sets[2][3] = {{K::button, 3}, "space", ""};
    return s;
  }
  // Clearing armed matters when a test captures twice, because the second capture must again see a
  // poll with nothing held.
  void capture(std::size_t row) {
    editor.row = row;
    editor.armed = false;
    editor.capturing = true;
  }
  bool poll(const HostKeys& keys, std::span<const GamepadSample> pads = {}) {
    return editor.capture_key(keys.span(), pads);
  }

  InputEditor editor;
};

TEST_F(Editor, StartsOnTheFirstDeviceWithTwoPadKeyCopies) {
  EXPECT_TRUE(editor.open);
  EXPECT_EQ(editor.device, 0);
  EXPECT_FALSE(editor.capturing);
  EXPECT_EQ(editor.save_scope, 1u);
  EXPECT_EQ(editor.pad_keys, editor.loaded_pad_keys);
  // Scope 2 is the game layer. Without a game profile the request is ignored and the scope stays
  // at 1; with one, the editor starts at 2 and may be moved back.
  editor.set_save_scope(2);
  EXPECT_EQ(editor.save_scope, 1u) << "no game profile, no game layer";

  InputSettings with_game = settings();
  with_game.game_profile = true;
  InputEditor game(default_joystick_mappings(), {}, 2, with_game, InputBindings::defaults());
  EXPECT_EQ(game.save_scope, 2u);
  game.set_save_scope(1);
  EXPECT_EQ(game.save_scope, 1u);
}

// A modifier alone counts as nothing pressed on the hotkeys page, so the first poll arms the
// capture while 224 is down. When 60 joins it, the chord is stored with Ctrl set.
TEST_F(Editor, AChordCaptureTreatsLoneModifiersAsReleased) {
  editor.hotkeys_page = true;
  capture(static_cast<std::size_t>(HotkeyAction::mute));
  HostKeys keys;
  keys.keys[224] = true;  // Ctrl still held from the click
  EXPECT_FALSE(poll(keys));
  EXPECT_TRUE(editor.armed);
  keys.keys[60] = true;
  EXPECT_TRUE(poll(keys));
  EXPECT_FALSE(editor.capturing);
  EXPECT_EQ(editor.bindings.chords[static_cast<int>(HotkeyAction::mute)], (KeyChord{60, true, false, false}));
}

// 71 is the focus key in the default bindings, so a chord on it is refused. The poll returns false
// and the capture goes on waiting for another key.
TEST_F(Editor, ARefusedChordKeepsTheCaptureRunning) {
  editor.hotkeys_page = true;
  capture(0);
  HostKeys keys;
  EXPECT_FALSE(poll(keys));
  keys.keys[71] = true;  // the focus key
  EXPECT_FALSE(poll(keys));
  EXPECT_TRUE(editor.capturing);
  EXPECT_EQ(editor.bindings, InputBindings::defaults());
}

TEST_F(Editor, AKeyHeldWhenTheCaptureBeganIsNotTaken) {
  capture(0);
  HostKeys keys;
  // Held from the start, 44 keeps the capture from arming. The poll after its release arms it, and
  // the next press, 229, becomes the up control.
  keys.keys[44] = true;
  EXPECT_FALSE(poll(keys));
  EXPECT_TRUE(editor.capturing);
  keys.keys[44] = false;
  EXPECT_FALSE(poll(keys));
  keys.keys[229] = true;  // Right Shift is a key like any other here
  EXPECT_TRUE(poll(keys));
  EXPECT_EQ(editor.mappings[0].up, (InputSource{K::key, 229}));
}

TEST_F(Editor, EscapeCancelsEveryCaptureWithoutChange) {
  const auto before_mappings = editor.mappings;
  for (const bool hotkeys : {false, true}) {
    editor.hotkeys_page = hotkeys;
    capture(2);
    HostKeys keys;
    EXPECT_FALSE(poll(keys));
    keys.keys[41] = true;
    // True means that the capture has ended, not that something was stored: Escape (41) returns
    // true and leaves mappings and bindings as they were.
    EXPECT_TRUE(poll(keys));
    EXPECT_FALSE(editor.capturing);
  }
  EXPECT_EQ(editor.mappings, before_mappings);
  EXPECT_EQ(editor.bindings, InputBindings::defaults());
}

// Rows 0 to 5 of a device are its joystick controls, with fire 1 at row 4, and rows 6 to 13 are
// pad-key entries 1 to 8. The press comes from the second gamepad but is stored for device 4, the
// one being shown.
TEST_F(Editor, AnyGamepadSuppliesTheShownGamepadsControl) {
  editor.device = 4;
  capture(4);
  std::vector<GamepadSample> pads(2);
  EXPECT_FALSE(poll({}, pads));
  pads[1].buttons[9] = 1;
  EXPECT_TRUE(poll({}, pads));
  EXPECT_EQ(editor.mappings[4].fire1, (InputSource{K::button, 9}));

  capture(7);  // the pad-key entry 2 of gamepad-1
  // Button 9 has to be up again, or the new capture would not arm on the next poll.
  pads[1].buttons[9] = 0;
  EXPECT_FALSE(poll({}, pads));
  pads[0].axes[4] = 20000;  // a trigger only ever pushes positive
  EXPECT_TRUE(poll({}, pads));
  EXPECT_EQ(editor.pad_keys.sets[0][1].control, (InputSource{K::axis_positive, 4}));
}

// accepts() stores a control for the current row and ends the capture. A refusal leaves the
// capture running, so the user can try again.
TEST_F(Editor, ControlsThatDoNotSuitTheDeviceAreRefused) {
  capture(1);
  EXPECT_FALSE(editor.accepts({K::button, 1}));
  EXPECT_FALSE(editor.accepts({}));
  // Key indexes end at 511, so 512 is refused like a button or an empty source on a keyboard set.
  EXPECT_FALSE(editor.accepts({K::key, 512}));
  EXPECT_TRUE(editor.capturing);
  EXPECT_TRUE(editor.accepts({K::key, 30}));
  EXPECT_FALSE(editor.accepts({K::key, 31})) << "no capture running";

  editor.device = 5;
  capture(0);
  EXPECT_FALSE(editor.accepts({K::key, 30}));
  // A gamepad row takes buttons and axes, and the axes are numbered 0 to 5.
  EXPECT_FALSE(editor.accepts({K::axis_negative, 6}));
  editor.layout = nullptr;
  capture(6);
  EXPECT_FALSE(editor.accepts({K::button, 1})) << "no pad-key rows without a keyboard";
}

// set_pad_key takes the row, the slot (0 for key1, 1 for key2) and the key's index in the
// machine's layout. Row 6 of device 5 is sets[1][0], and index 0 is caps_shift, so the first call
// fills key2 and leaves the control and key1 alone.
TEST_F(Editor, PadKeyRowsTakeMachineKeys) {
  editor.device = 5;
  editor.set_pad_key(6, 1, 0);
  EXPECT_EQ(editor.pad_keys.sets[1][0], (PadKeyEntry{{K::button, 2}, "enter", "caps_shift"}));
  // nullopt empties one slot and keeps the rest of the entry.
  editor.set_pad_key(6, 0, std::nullopt);
  EXPECT_EQ(editor.pad_keys.sets[1][0].key1, "");
  editor.set_pad_key(6, 0, 40);  // past the 40 keys: nothing changes
  // Slot 2 and row 14 do not exist, so both calls change nothing.
  editor.set_pad_key(6, 2, 1);
  editor.set_pad_key(14, 0, 1);
  EXPECT_EQ(editor.pad_keys.sets[1][0], (PadKeyEntry{{K::button, 2}, "", "caps_shift"}));
  // Device 0 is a keyboard set without pad keys, so the call must not reach the first gamepad's
  // set either.
  editor.device = 0;
  editor.set_pad_key(6, 0, 1);
  EXPECT_EQ(editor.pad_keys.sets[0][0], PadKeyEntry{});
}

TEST_F(Editor, ClearingAndResetting) {
  editor.device = 5;
  editor.clear_row(0);
  EXPECT_EQ(editor.mappings[5].up, InputSource{});
  editor.clear_row(6);
  EXPECT_EQ(editor.pad_keys.sets[1][0], PadKeyEntry{});
  editor.pad_keys.sets[1][5] = {{K::button, 7}, "a", ""};
  editor.mappings[0].port = 3;
  // On the device page a reset covers the shown device alone: its mapping and its pad-key set.
  // Port 3 on device 0 and the entries of sets[2] survive.
  editor.reset_defaults();
  EXPECT_EQ(editor.mappings[5], default_joystick_mapping(HostInputDevice::gamepad_2));
  EXPECT_EQ(editor.pad_keys.sets[1], PadKeySet{});
  EXPECT_EQ(editor.pad_keys.sets[2], editor.loaded_pad_keys.sets[2]);
  EXPECT_EQ(editor.mappings[0].port, 3);

  editor.hotkeys_page = true;
  editor.clear_row(static_cast<std::size_t>(HotkeyAction::turbo));
  EXPECT_EQ(editor.bindings.chords[static_cast<int>(HotkeyAction::turbo)], KeyChord{});
  // On the hotkeys page the reset covers all bindings, the focus key included.
  editor.bindings.set_focus_key(FocusKey::end);
  editor.reset_defaults();
  EXPECT_EQ(editor.bindings, InputBindings::defaults());

  editor.pointer_page = true;
  editor.pointer = {1, 400, 2, 25};
  editor.reset_defaults();
  EXPECT_EQ(editor.pointer, PointerSettings{});
}

// Keyboard sets must not share a connected port. Sets B and D both start on port 0, which means
// not connected and is no conflict.
TEST_F(Editor, KeyboardSetsSharingAPort) {
  const auto before = current_ui_language();
  EXPECT_TRUE(editor.keyboard_ports_distinct());
  EXPECT_EQ(editor.port_conflict_text(), "");
  editor.mappings[2].port = 1;
  editor.mappings[1].port = 2;
  editor.mappings[3].port = 2;
  editor.mappings[4].port = 1;  // gamepads may share
  EXPECT_FALSE(editor.keyboard_ports_distinct());
  set_current_ui_language(UiLanguage::es);
  // Two pairs clash now, A with C on port 1 and B with D on port 2. The text names the first pair,
  // and B with D shows up once C is disconnected.
  EXPECT_EQ(editor.port_conflict_text(),
            "Juego de teclas A y Juego de teclas C van al mismo puerto: elegí otro para uno de los dos.");
  editor.mappings[2].port = 0;
  set_current_ui_language(UiLanguage::en);
  EXPECT_EQ(editor.port_conflict_text(),
            "Keyboard set B and Keyboard set D use the same port: choose another one for one of them.");
  set_current_ui_language(before);
}

TEST_F(Editor, LabelsOfRowsAndChoices) {
  const auto before = current_ui_language();
  set_current_ui_language(UiLanguage::en);
  // The editor was built for a machine with 2 ports, so port 3 can still be chosen but carries a
  // note.
  EXPECT_EQ(port_label(editor, 3), "Port 3 (this machine does not have it)");
  EXPECT_EQ(port_label(editor, 2), "Port 2");
  EXPECT_EQ(port_label(editor, 0), "Not connected");
  // Port 0 means automatic for the mouse, where for a joystick it means not connected.
  EXPECT_EQ(mouse_port_label(editor, 0),
            "Automatic (the first port with a mouse, paddles, analog joystick or light gun)");
  EXPECT_EQ(mouse_port_label(editor, 1), "Port 1");
  EXPECT_EQ(stick_label(2), "None");
  EXPECT_EQ(stick_label(3), "");
  set_current_ui_language(UiLanguage::es);
  EXPECT_EQ(editor.row_label(4), "Disparo 1");
  EXPECT_EQ(editor.row_label(6), "") << "a keyboard set has no pad-key rows";
  editor.device = 6;
  // Row 13 is the last pad-key row, 13 - 6 + 1 = 8; row 14 is past it and has no label.
  EXPECT_EQ(editor.row_label(13), "Tecla 8");
  EXPECT_EQ(editor.row_label(14), "");
  editor.hotkeys_page = true;
  EXPECT_EQ(editor.row_label(1), "Guardar estado");
  EXPECT_EQ(editor.row_label(23), "");
  set_current_ui_language(before);
}

TEST_F(Editor, TheResultHandsBackEveryCopy) {
  editor.device = 6;
  // Row 9 of device 6 is sets[2][3], loaded with space. Index 30 is enter, so the saved difference
  // holds gamepad-3 with entry "4" and nothing else.
  editor.set_pad_key(9, 0, 30);
  editor.mappings[1].port = 2;
  editor.bindings.set(HotkeyAction::mute, {});
  editor.pointer.stick = 1;
  editor.capturing = true;
  InputEditorResult result;
  // Closes the editor and ends a capture still in progress.
  editor.result(result);
  EXPECT_FALSE(editor.open);
  EXPECT_FALSE(editor.capturing);
  EXPECT_EQ(result.mappings, editor.mappings);
  EXPECT_EQ(result.pointer.stick, 1);
  EXPECT_EQ(result.bindings, editor.bindings);
  EXPECT_EQ(result.loaded_pad_keys, settings().pad_keys);
  EXPECT_EQ(result.save_scope, 1u);
  EXPECT_EQ(write_input_mappings(result.loaded_pad_keys, result.pad_keys),
            nlohmann::json::parse(R"({"pad_keys":{"gamepad-3":{"4":{"control":"button:3","keys":["enter"]}}}})"));

  InputEditor untouched(default_joystick_mappings(), {}, 2, settings(), InputBindings::defaults());
  untouched.result(result);
  EXPECT_EQ(write_input_mappings(result.loaded_pad_keys, result.pad_keys), nlohmann::json::object());
}

}  // namespace
}  // namespace plena::config
