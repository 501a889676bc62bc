#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "defs/keyboard_layout.hpp"

// A keyboard family's keys pass through one 256-bit set, one bit per key of its layout in
// layout order, before they reach the machine's keyboard rows.
namespace plena::sdk {

using KeySet = std::array<std::uint8_t, 32>;

// Sets the bit of the layout key with exactly this name; empty and unknown names do nothing.
void press_key_name(KeySet& keys, const KeyboardLayout& layout, std::string_view name) noexcept;

// Rewrites the rows: every key of the set sets bit (its column) of rows[its row].
void key_set_to_rows(const KeySet& keys, const KeyboardLayout& layout, std::span<std::uint8_t, 16> rows) noexcept;

// Rewrites the rows with the named keys alone: the keys a typist holds, apart from a host's
// or a joystick's on the same matrix.
void key_names_to_rows(std::span<const std::string_view> names, const KeyboardLayout& layout,
                       std::span<std::uint8_t, 16> rows) noexcept;

}  // namespace plena::sdk
