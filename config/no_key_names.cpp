#include "config/key_names.hpp"

namespace plena::config {

// Without SDL no key has a name of its own: every text falls back to "Key {}".
std::string_view sdl_scancode_name(std::uint16_t) { return {}; }

}  // namespace plena::config
