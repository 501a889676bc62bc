#pragma once
// Keys typed on a PC keyboard as SDL events pushed into a window's queue, for the tests
// that type into a machine through the window.
#include <string_view>
#include <utility>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "frontend/window_app.hpp"

namespace plena::frontend {

// The SDL key of a character typed on a PC keyboard with a US layout.
inline std::pair<SDL_Scancode, SDL_Keymod> pc_key(char c) {
  if (c >= 'a' && c <= 'z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), SDL_KMOD_NONE};
  if (c >= 'A' && c <= 'Z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A')), SDL_KMOD_LSHIFT};
  if (c >= '1' && c <= '9') return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), SDL_KMOD_NONE};
  if (c == '0') return {SDL_SCANCODE_0, SDL_KMOD_NONE};
  if (c == ' ') return {SDL_SCANCODE_SPACE, SDL_KMOD_NONE};
  if (c == '\b') return {SDL_SCANCODE_BACKSPACE, SDL_KMOD_NONE};
  if (c == '<') return {SDL_SCANCODE_LEFT, SDL_KMOD_NONE};
  if (c == '>') return {SDL_SCANCODE_RIGHT, SDL_KMOD_NONE};
  return {SDL_SCANCODE_RETURN, SDL_KMOD_NONE};
}

inline void push_key(const WindowApp& app, SDL_Scancode scancode, SDL_Keymod mod, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
  event.key.windowID = SDL_GetWindowID(app.host_window().window());
  event.key.scancode = scancode;
  event.key.key = SDL_GetKeyFromScancode(scancode, mod, false);
  event.key.mod = mod;
  event.key.down = down;
  ASSERT_TRUE(SDL_PushEvent(&event));
}

// Every key down and up again within a pass of the window, far faster than any machine
// reads its keyboard.
inline void type_quickly(WindowApp& app, std::string_view text) {
  for (const char c : text) {
    const auto [scancode, mod] = pc_key(c);
    push_key(app, scancode, mod, true);
    app.run_pass();
    push_key(app, scancode, mod, false);
    app.run_pass();
  }
}

}  // namespace plena::frontend
