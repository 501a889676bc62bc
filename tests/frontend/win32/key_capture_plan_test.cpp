/*
 * Feeds key presses and gamepad samples to an editor that is waiting for an assignment. Key
 * messages are turned into scancodes, then go to a joystick control or a program chord depending
 * on the category and row. Gamepad samples are polled instead and must first show a rest. A true
 * result means that the capture has ended, by an assignment or by Esc; false means that nothing
 * was taken.
 */
#include "frontend/win32/key_capture_plan.hpp"

#include <gtest/gtest.h>

#include "ui/english_interface.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend::win32 {
namespace {

using K = config::InputSourceKind;

// Sets the waiting state directly, without begin_capture, so a test can also start from a row that
// begin_capture would refuse.
config::InputEditor capturing_editor(std::uint8_t device, bool program_keys, std::size_t row) {
  config::InputEditor editor(config::default_joystick_mappings(), {}, 2, {}, config::InputBindings::defaults());
  editor.device = device;
  editor.hotkeys_page = program_keys;
  editor.row = row;
  editor.capturing = true;
  return editor;
}

TEST(KeyCapture, ScanCodesBecomeScancodes) {
  struct Case {
    std::uint8_t scan;
    bool extended;
    std::uint16_t scancode;
  };
  // The extended flag separates keys that share a scan code: 29 is left Ctrl (224) without it and
  // right Ctrl (228) with it. A result of 0 means the key has no scancode.
  const Case cases[] = {
      {56, true, 230}, {28, true, 88},  {69, false, 72}, {88, false, 69},  {84, false, 0},
      {100, true, 0},  {1, false, 41},  {30, false, 4},  {29, false, 224}, {29, true, 228},
      {72, true, 82},  {93, true, 101}, {89, false, 0},  {255, false, 0},  {0, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scancode_of_key_message(c.scan, c.extended), c.scancode) << int{c.scan} << " " << c.extended;
  }
}

TEST(KeyCapture, KeysGoToKeyboardSetRowsOnly) {
  config::InputEditor keys = capturing_editor(0, false, 5);
  EXPECT_FALSE(capture_key_press(keys, 84, false, {}));  // no scancode: still waiting
  EXPECT_TRUE(capture_key_press(keys, 56, true, {}));
  // Row 5 is the second fire control, and scan code 56 with the extended flag is right Alt, 230.
  EXPECT_EQ(keys.mappings[0].fire2, (config::InputSource{K::key, 230}));

  config::InputEditor pad = capturing_editor(4, false, 0);
  const config::InputSource before = pad.mappings[4].up;
  // A gamepad row ignores ordinary keys and goes on waiting; Esc is the one key it obeys.
  EXPECT_FALSE(capture_key_press(pad, 30, false, {}));
  EXPECT_TRUE(pad.capturing);
  EXPECT_TRUE(capture_key_press(pad, 1, false, {}));  // Esc
  EXPECT_EQ(pad.mappings[4].up, before);

  config::InputEditor esc = capturing_editor(1, false, 0);
  const config::JoystickMapping kept = esc.mappings[1];
  EXPECT_TRUE(capture_key_press(esc, 1, false, {}));
  EXPECT_EQ(esc.mappings[1], kept);  // Esc cannot be assigned
}

TEST(KeyCapture, ChordsGoThroughTheBindings) {
  // The enum value doubles as the list row and the index into the chords.
  constexpr auto reset = static_cast<std::size_t>(config::HotkeyAction::reset);
  constexpr auto pause = static_cast<std::size_t>(config::HotkeyAction::pause);
  config::InputEditor editor = capturing_editor(0, true, reset);
  editor.bindings.chords[pause] = {62, true, false, true};                   // Ctrl+Shift+F5 on pause
  EXPECT_FALSE(capture_key_press(editor, 29, false, {true, false, false}));  // Ctrl alone waits
  EXPECT_FALSE(capture_key_press(editor, 70, false, {}));                    // Scroll Lock is the focus key
  EXPECT_TRUE(editor.capturing);
  // Scan code 63 is F5, scancode 62. The chord moves to reset and is taken from pause, so no two
  // actions answer to it.
  EXPECT_TRUE(capture_key_press(editor, 63, false, {true, false, true}));
  EXPECT_EQ(editor.bindings.chords[reset], (config::KeyChord{62, true, false, true}));
  EXPECT_EQ(editor.bindings.chords[pause], config::KeyChord{});

  // The row equals the action count, one past the last, so the press must not write to the
  // bindings.
  config::InputEditor past = capturing_editor(0, true, config::hotkey_action_count);
  EXPECT_FALSE(capture_key_press(past, 63, false, {}));
  EXPECT_EQ(past.bindings, config::InputBindings::defaults());
}

// Without the rest, a button still held when the capture starts would be assigned at once. Here
// the held button 3 is refused, two idle samples arm the editor, and only then does axis 5 at
// 20000 become the first fire control.
TEST(KeyCapture, GamepadPollArmsAfterARest) {
  config::InputEditor editor = capturing_editor(5, false, 4);
  config::GamepadSample held;
  held.buttons[3] = 1;
  config::GamepadSample trigger;
  trigger.axes[5] = 20000;
  const config::GamepadSample rest;
  EXPECT_FALSE(capture_gamepad_poll(editor, std::array{held}));  // held from the start
  EXPECT_FALSE(editor.armed);
  EXPECT_FALSE(capture_gamepad_poll(editor, std::array{rest, rest}));
  EXPECT_TRUE(editor.armed);
  EXPECT_TRUE(capture_gamepad_poll(editor, std::array{rest, trigger}));
  EXPECT_EQ(editor.mappings[5].fire1, (config::InputSource{K::axis_positive, 5}));

  config::InputEditor keys = capturing_editor(0, false, 0);
  // A keyboard row does not take gamepad input, so the held button neither ends the capture nor
  // leaves the editor disarmed.
  EXPECT_FALSE(capture_gamepad_poll(keys, std::array{held}));
  EXPECT_TRUE(keys.armed && keys.capturing);
}

TEST(KeyCapture, ForwardedPresses) {
  EXPECT_TRUE(forwards_key_press(false, false, false));
  EXPECT_TRUE(forwards_key_press(false, true, false));
  EXPECT_FALSE(forwards_key_press(true, false, false));
  // Windows sends a left Ctrl press ahead of AltGr; if it were forwarded, a keyboard row could
  // take that Ctrl in place of right Alt.
  EXPECT_FALSE(forwards_key_press(false, true, true));  // the Ctrl in front of AltGr
}

using KeyCapturePrompt = EnglishInterface;

TEST_F(KeyCapturePrompt, FollowsTheRow) {
  // The program keys page decides the prompt before the device does: device 0 would otherwise ask
  // for a single key. Devices 3 and 7 are the last keyboard set and the last gamepad.
  EXPECT_EQ(ui_text(capture_prompt_text(capturing_editor(0, true, 0))),
            "Press the key or the combination (Esc cancels)");
  EXPECT_EQ(ui_text(capture_prompt_text(capturing_editor(3, false, 0))), "Press a key (Esc cancels)");
  EXPECT_EQ(ui_text(capture_prompt_text(capturing_editor(7, false, 0))),
            "Press a button or move a stick on the gamepad (Esc cancels)");
}

}  // namespace
}  // namespace plena::frontend::win32
