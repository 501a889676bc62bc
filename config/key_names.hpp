#pragma once
#include <cstdint>
#include <string_view>

namespace plena::config {

// A scancode's name as the host's input library knows it ("F1"), empty when it has none.
// Texts take it as a parameter so tests can give their own names.
using ScancodeNameFn = std::string_view (*)(std::uint16_t scancode);

// SDL's name of the scancode; empty in a build without the window application.
std::string_view sdl_scancode_name(std::uint16_t scancode);

}  // namespace plena::config
