#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "defs/keyboard_layout.hpp"

namespace plena::sdk {

// A key the typist holds, stored as one byte: its place in the layout's key table plus one
// (0 for none). Read back, the name views the layout's own tables; a place the layout has
// not got reads as none.
template <class Io>
void held_key(Io& io, std::string_view name, const KeyboardLayout* layout, std::string_view& key) {
  std::size_t number = 0;
  if (layout != nullptr && !key.empty()) {
    number = find_key_index(*layout, key).value_or(SIZE_MAX) + 1;
  }
  std::uint8_t stored = number <= UINT8_MAX ? static_cast<std::uint8_t>(number) : 0;
  io.field(name, stored);
  if constexpr (Io::loading) {
    const bool known = layout != nullptr && stored != 0 && stored <= layout->keys.size();
    key = known ? layout->keys[stored - 1U].name : std::string_view{};
  }
}

}  // namespace plena::sdk
