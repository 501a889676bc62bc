/*
 * Looks up SDL's name for a scancode and gives an empty view where SDL returns null.
 */
#include <SDL3/SDL_keyboard.h>

#include "config/key_names.hpp"

namespace plena::config {

std::string_view sdl_scancode_name(std::uint16_t scancode) {
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
  return name != nullptr ? std::string_view(name) : std::string_view{};
}

}  // namespace plena::config
