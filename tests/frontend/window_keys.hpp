#pragma once
// Keys typed on a PC keyboard as SDL events pushed into a window's queue, for the tests
// that type into a machine through the window, and what those tests wait on and read back.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "frontend/window_app.hpp"
#include "frontend/window_app_fixture.hpp"
#include "sdk/state_file.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {

// The SDL key of a character typed on a PC keyboard with a US layout, and whether Shift
// types it. The control characters a typed text names the editing keys by stand for
// Backspace and the cursor keys.
inline std::pair<SDL_Scancode, bool> pc_key(char c) {
  if (c >= 'a' && c <= 'z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), false};
  if (c >= 'A' && c <= 'Z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A')), true};
  if (c >= '1' && c <= '9') return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), false};
  constexpr std::string_view shifted_digits = ")!@#$%^&*(";
  if (const auto digit = shifted_digits.find(c); digit != std::string_view::npos) {
    return {digit == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (digit - 1)), true};
  }
  struct Symbol {
    char plain;
    char shifted;
    SDL_Scancode scancode;
  };
  constexpr Symbol symbols[] = {
      {'-', '_', SDL_SCANCODE_MINUS},       {'=', '+', SDL_SCANCODE_EQUALS},      {';', ':', SDL_SCANCODE_SEMICOLON},
      {'\'', '"', SDL_SCANCODE_APOSTROPHE}, {',', '<', SDL_SCANCODE_COMMA},       {'.', '>', SDL_SCANCODE_PERIOD},
      {'/', '?', SDL_SCANCODE_SLASH},       {'[', '{', SDL_SCANCODE_LEFTBRACKET}, {']', '}', SDL_SCANCODE_RIGHTBRACKET},
      {'\\', '|', SDL_SCANCODE_BACKSLASH},  {'`', '~', SDL_SCANCODE_GRAVE},
  };
  for (const Symbol& symbol : symbols) {
    if (c == symbol.plain || c == symbol.shifted) return {symbol.scancode, c == symbol.shifted};
  }
  switch (c) {
    case '0': return {SDL_SCANCODE_0, false};
    case ' ': return {SDL_SCANCODE_SPACE, false};
    case '\b': return {SDL_SCANCODE_BACKSPACE, false};
    case '\x1c': return {SDL_SCANCODE_RIGHT, false};
    case '\x1d': return {SDL_SCANCODE_LEFT, false};
    case '\x1e': return {SDL_SCANCODE_UP, false};
    case '\x1f': return {SDL_SCANCODE_DOWN, false};
    default: return {SDL_SCANCODE_RETURN, false};
  }
}

// A key event; `repeat` makes it the host's repeat of a key held down.
inline void push_key(const WindowApp& app, SDL_Scancode scancode, SDL_Keymod mod, bool down, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
  event.key.windowID = SDL_GetWindowID(app.host_window().window());
  event.key.scancode = scancode;
  event.key.key = SDL_GetKeyFromScancode(scancode, mod, false);
  event.key.mod = mod;
  event.key.down = down;
  event.key.repeat = repeat;
  ASSERT_TRUE(SDL_PushEvent(&event));
}

// A key down and up again, each in its own pass of the window.
inline void tap_key(WindowApp& app, SDL_Scancode scancode) {
  for (const bool down : {true, false}) {
    push_key(app, scancode, SDL_KMOD_NONE, down);
    app.run_pass();
  }
}

// Every key down and up again within a pass of the window, far faster than any machine
// reads its keyboard; a character Shift types has the Shift key pressed before it and let go
// after it, as a person types it. With `one_pass` every key event of the text comes before
// the window's next pass, so that all of it waits at once however slow the host is.
inline void type_quickly(WindowApp& app, std::string_view text, bool one_pass = false) {
  const auto pass = [&] {
    if (!one_pass) app.run_pass();
  };
  for (const char c : text) {
    const auto [scancode, shifted] = pc_key(c);
    const SDL_Keymod mod = shifted ? SDL_KMOD_LSHIFT : SDL_KMOD_NONE;
    if (shifted) {
      push_key(app, SDL_SCANCODE_LSHIFT, mod, true);
      pass();
    }
    push_key(app, scancode, mod, true);
    pass();
    push_key(app, scancode, mod, false);
    pass();
    if (shifted) {
      push_key(app, SDL_SCANCODE_LSHIFT, SDL_KMOD_NONE, false);
      pass();
    }
  }
  if (one_pass) app.run_pass();
}

// A key pressed while a modifier key is held around it, as a person presses Ctrl+R.
struct KeyCombination {
  SDL_Scancode modifier = SDL_SCANCODE_UNKNOWN;
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
};

// The modifier down, the key down and up, the modifier up, each in its own pass (`pass`,
// when given, runs one: a test may slow the window's passes down).
inline void press_combination(WindowApp& app, KeyCombination combination, const std::function<void()>& pass = {}) {
  const SDL_Keymod mod = combination.modifier == SDL_SCANCODE_LCTRL    ? SDL_KMOD_LCTRL
                         : combination.modifier == SDL_SCANCODE_LSHIFT ? SDL_KMOD_LSHIFT
                                                                       : SDL_KMOD_NONE;
  const auto next_pass = [&] {
    if (pass) {
      pass();
    } else {
      app.run_pass();
    }
  };
  push_key(app, combination.modifier, mod, true);
  next_pass();
  for (const bool down : {true, false}) {
    push_key(app, combination.key, mod, down);
    next_pass();
  }
  push_key(app, combination.modifier, SDL_KMOD_NONE, false);
  next_pass();
}

// The running machine's keyboard by character (Input > Keyboard > By character, as the menu
// asks for it); whether it took.
inline bool choose_keyboard_by_character(WindowApp& app) {
  UiRequests by_character;
  by_character.keyboard_by_character = true;
  app.apply_ui_requests(by_character);
  return app.machine_input().keyboard_by_character();
}

// Starts `setup`'s machine in the shown window, its keyboard by character; whether both took.
inline bool start_typing_by_character(WindowApp& app, SessionSetup setup) {
  if (!app.start_machine(std::move(setup), false).has_value()) return false;
  SDL_ShowWindow(app.host_window().window());
  return choose_keyboard_by_character(app);
}

// Whether, within `frames` frames of the machine, the window's typing queue emptied and the
// machine's typing of what it was handed ended.
inline bool typing_ends(WindowApp& app, int frames) {
  return frames_until(
      app,
      [&] {
        return app.machine_input().typing_queued() == 0 &&
               app.running_session()->typing_snapshot().outcome != TypingOutcome::running;
      },
      frames);
}

// The window's passes for `frames` frames of the machine, whatever happens in them.
inline void run_machine_frames(WindowApp& app, int frames) {
  frames_until(
      app, [] { return false; }, frames);
}

// The running machine as it stands now, through a state the session saves at `path`; why
// there is none otherwise.
inline std::expected<sdk::StateFile, std::string> saved_state_now(WindowApp& app, const std::filesystem::path& path) {
  if (!app.running_session()->send(commands::SaveState{path}, 1000)) return std::unexpected("(not saved)");
  if (!frames_until(
          app, [&] { return std::filesystem::exists(path); }, 50))
    return std::unexpected("(not saved)");
  const auto bytes = read_file(path, 1 << 24);
  if (!bytes) return std::unexpected("(unreadable)");
  auto state = sdk::read_state_file(*bytes);
  if (!state) return std::unexpected("(bad state: " + state.error() + ")");
  return state;
}

}  // namespace plena::frontend
