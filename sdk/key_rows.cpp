/*
 * Gathers keys by name into a bit set, then projects that set onto 16 matrix rows. Both steps must
 * use the same layout, since a bit means only a place in its key table.
 */
#include "sdk/key_rows.hpp"

#include <algorithm>

namespace plena::sdk {

void press_key_name(KeySet& keys, const KeyboardLayout& layout, std::string_view name) noexcept {
  if (name.empty()) {
    return;
  }
  const auto index = find_key_index(layout, name);
  if (index && *index < 256) {
    keys[*index / 8] |= static_cast<std::uint8_t>(1u << (*index % 8));
  }
}

void key_set_to_rows(const KeySet& keys, const KeyboardLayout& layout, std::span<std::uint8_t, 16> rows) noexcept {
  std::fill(rows.begin(), rows.end(), std::uint8_t{0});
  for (std::size_t n = 0; n < layout.keys.size() && n < 256; ++n) {
    if ((keys[n / 8] >> (n % 8)) & 1) {
      const LayoutKey& key = layout.keys[n];
      // ORing lets keys on one row add up: columns 0 and 5 of row 3 make rows[3] 0x21.
      rows[key.row & 15] |= static_cast<std::uint8_t>(1u << key.column);
    }
  }
}

void key_names_to_rows(std::span<const std::string_view> names, const KeyboardLayout& layout,
                       std::span<std::uint8_t, 16> rows) noexcept {
  KeySet keys{};
  for (const std::string_view name : names) press_key_name(keys, layout, name);
  key_set_to_rows(keys, layout, rows);
}

}  // namespace plena::sdk
