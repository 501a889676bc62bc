// Hotkeys and host input through a started window application, with the commands it
// posts recorded in place of the session's queue.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "data/ui_text.hpp"
#include "frontend/window_app_fixture.hpp"

namespace plena::frontend {
namespace {

class HotkeyApp : public RecordingApp {
 protected:
  static SDL_KeyboardEvent key(SDL_Scancode scancode, SDL_Keycode code, SDL_Keymod mod = SDL_KMOD_NONE,
                               bool repeat = false) {
    SDL_KeyboardEvent event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.scancode = scancode;
    event.key = code;
    event.mod = mod;
    event.down = true;
    event.repeat = repeat;
    return event;
  }
  // A key goes in as the window's event loop hands it over.
  void press(const SDL_KeyboardEvent& key_event) {
    SDL_Event event{};
    event.key = key_event;
    app.handle_input_event(event);
  }
};

TEST_F(HotkeyApp, TurboHoldsUnlimitedSpeedUntilReleaseOrFocusLoss) {
  const config::KeyChord turbo =
      app.settings().preferences().shortcuts.chords[static_cast<std::size_t>(config::HotkeyAction::turbo)];
  ASSERT_NE(turbo.scancode, 0);
  SDL_Keymod mod = SDL_KMOD_NONE;
  if (turbo.ctrl) mod = static_cast<SDL_Keymod>(mod | SDL_KMOD_LCTRL);
  if (turbo.alt) mod = static_cast<SDL_Keymod>(mod | SDL_KMOD_LALT);
  if (turbo.shift) mod = static_cast<SDL_Keymod>(mod | SDL_KMOD_LSHIFT);
  inside(app).pace().change_speed(2);
  posted.clear();
  const auto down = key(static_cast<SDL_Scancode>(turbo.scancode), 0, mod);
  press(down);
  ASSERT_EQ(posted_of<commands::SetSpeed>().size(), 1u);
  EXPECT_EQ(posted_of<commands::SetSpeed>()[0].speed, 0u);
  EXPECT_EQ(app.pace().speed(), 0u);
  press(down);  // a second press while held
  press(key(static_cast<SDL_Scancode>(turbo.scancode), 0, mod, true));
  EXPECT_EQ(posted_of<commands::SetSpeed>().size(), 1u);
  SDL_KeyboardEvent up = down;
  up.type = SDL_EVENT_KEY_UP;
  up.down = false;
  press(up);
  ASSERT_EQ(posted_of<commands::SetSpeed>().size(), 2u);
  EXPECT_EQ(posted_of<commands::SetSpeed>()[1].speed, 2u);
  EXPECT_EQ(app.pace().speed(), 2u);

  press(down);
  SDL_Event focus{};
  focus.type = SDL_EVENT_WINDOW_FOCUS_LOST;
  app.handle_input_event(focus);
  ASSERT_EQ(posted_of<commands::SetSpeed>().size(), 4u);
  EXPECT_EQ(posted_of<commands::SetSpeed>()[3].speed, 2u);
  EXPECT_FALSE(app.pace().turbo_held());
}

// A hotkey fires only with exactly its own modifiers: Alt+F4 is not the F4 that loads the
// slot, it ends the run as File > Exit does.
TEST_F(HotkeyApp, AltF4EndsTheRunAndLoadsNoSlot) {
  press(key(SDL_SCANCODE_F2, SDLK_F2, SDL_KMOD_LCTRL));
  EXPECT_TRUE(posted_of<commands::SaveState>().empty());
  press(key(SDL_SCANCODE_F4, SDLK_F4, SDL_KMOD_LALT));
  EXPECT_TRUE(posted_of<commands::LoadState>().empty());
  EXPECT_FALSE(app.pace().running());
}

TEST_F(HotkeyApp, FixedKeysWithoutAPcKeyMap) {
  ASSERT_FALSE(app.machine_input().has_keyboard_map());
  change_preferences(app, [](config::UiPreferences& p) {
    p.shortcuts = config::InputBindings{};  // nothing bound: only the fixed keys act
    p.volume = 0.5f;
  });
  press(key(SDL_SCANCODE_P, SDLK_P));
  EXPECT_EQ(posted_of<commands::Pause>().size(), 1u);
  press(key(SDL_SCANCODE_M, SDLK_M));
  EXPECT_TRUE(app.settings().preferences().muted);
  press(key(SDL_SCANCODE_EQUALS, SDLK_PLUS));
  EXPECT_NEAR(app.settings().preferences().volume, 0.6f, 1e-6);
  press(key(SDL_SCANCODE_MINUS, SDLK_MINUS));
  press(key(SDL_SCANCODE_MINUS, SDLK_MINUS));
  EXPECT_NEAR(app.settings().preferences().volume, 0.4f, 1e-6);
  press(key(SDL_SCANCODE_R, SDLK_R, SDL_KMOD_LCTRL));
  ASSERT_EQ(posted_of<commands::Reset>().size(), 1u);
  EXPECT_EQ(posted_of<commands::Reset>()[0].kind, 0u);
  const int scale = app.settings().preferences().scale;
  press(key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, SDL_KMOD_LCTRL));
  EXPECT_LE(app.settings().preferences().scale, scale);
}

TEST_F(HotkeyApp, ScaleKeysStayBetweenOneAndTheMaximum) {
  ASSERT_FALSE(app.machine_input().has_keyboard_map());
  change_preferences(app, [](config::UiPreferences& p) { p.shortcuts = config::InputBindings{}; });
  for (int i = 0; i < 8; ++i) press(key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, SDL_KMOD_LCTRL));
  EXPECT_EQ(app.settings().preferences().scale, 1);
  for (int i = 0; i < 8; ++i) press(key(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, SDL_KMOD_LCTRL));
  EXPECT_EQ(app.settings().preferences().scale, app.host_window().max_scale());
  EXPECT_GE(app.host_window().max_scale(), 1);
  EXPECT_LE(app.host_window().max_scale(), 6);
}

TEST_F(HotkeyApp, ResetReportsOnlyWhatWasSent) {
  app.run_hotkey(config::HotkeyAction::power_cycle);
  EXPECT_EQ(app.status().text(), "powered off and on");
  accept = false;
  app.run_hotkey(config::HotkeyAction::reset);
  EXPECT_EQ(app.status().text(), std::string(current_ui_text(UiText::not_sent)));
}

// A save or load the busy machine could not take says so, as a reset does: F2 must not
// look as if it had saved.
TEST_F(HotkeyApp, SlotSaveAndLoadThatCannotBeSentSaySo) {
  inside(app).slots().choose(2);
  const std::filesystem::path slot_file = app.slots().path(app.content().current().keep_name, 2);
  std::filesystem::create_directories(slot_file.parent_path());
  std::ofstream(slot_file) << "a state";  // F4 then has something to load
  accept = false;
  for (const config::HotkeyAction action : {config::HotkeyAction::save_state, config::HotkeyAction::load_state}) {
    inside(app).status().clear();
    app.run_hotkey(action);
    EXPECT_EQ(app.status().text(), std::string(current_ui_text(UiText::not_sent))) << static_cast<int>(action);
  }
  EXPECT_EQ(posted_of<commands::SaveState>().size(), 1u);
  EXPECT_EQ(posted_of<commands::LoadState>().size(), 1u);
}

TEST_F(HotkeyApp, SwapPortsNeedsTwoJoystickPorts) {
  const InputDeviceInfo one_joystick[] = {{}, {PLENA_INPUT_JOYSTICK, "joystick", "Joystick"}};
  inside(app).machine_input().take_ports(one_joystick);
  ASSERT_EQ(app.machine_input().joystick_ports().size(), 1u);
  app.run_hotkey(config::HotkeyAction::swap_ports);
  EXPECT_EQ(app.status().text(), format_text(current_ui_text(UiText::no_joystick_port), 2));
  EXPECT_FALSE(app.machine_input().ports_swapped());
}

// The paste key, like the greyed menu item, leaves a machine the PC keyboard does not type
// on alone; the volume keys move the volume one step and stop at its ends.
TEST_F(HotkeyApp, PasteKeyWithoutAPcKeyMapTypesNothingAndVolumeKeysStopAtTheEnds) {
  ASSERT_FALSE(app.machine_input().has_keyboard_map());
  app.run_hotkey(config::HotkeyAction::paste_text);
  EXPECT_TRUE(posted_of<commands::TypeText>().empty());
  EXPECT_TRUE(posted_of<commands::BasicLoad>().empty());
  change_preferences(app, [](config::UiPreferences& p) { p.volume = 0.95f; });
  app.run_hotkey(config::HotkeyAction::volume_up);
  EXPECT_FLOAT_EQ(app.settings().preferences().volume, 1.0f);
  app.run_hotkey(config::HotkeyAction::volume_down);
  EXPECT_FLOAT_EQ(app.settings().preferences().volume, 0.9f);
  const bool muted = app.settings().preferences().muted;
  app.run_hotkey(config::HotkeyAction::mute);
  EXPECT_NE(app.settings().preferences().muted, muted);
}

TEST_F(HotkeyApp, PlaylistStepWithoutAListSaysSo) {
  inside(app).content().current().playlist.reset();
  app.run_hotkey(config::HotkeyAction::playlist_next);
  EXPECT_EQ(app.status().text(), std::string(current_ui_text(UiText::no_list)));
}

TEST_F(HotkeyApp, MiddleClickCapturesOnlyAMouseOrPaddles) {
  SDL_Event middle{};
  middle.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
  middle.button.button = SDL_BUTTON_MIDDLE;
  app.handle_input_event(middle);
  EXPECT_FALSE(app.machine_input().mouse_captured());  // the test pattern's ports hold no pointer device
}

}  // namespace
}  // namespace plena::frontend
