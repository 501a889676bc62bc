#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plena::frontend {

// The colour of one icon cell; the colour bytes mean nothing when not opaque.
struct IconColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t opaque = 0;

  bool operator==(const IconColor&) const = default;
};

inline constexpr std::size_t icon_count = 24;
inline constexpr std::size_t icon_side = 16;

using IconRows = std::array<std::string_view, icon_side>;

// The palette letter's colour; any other character is transparent.
IconColor icon_color(char letter) noexcept;

// An icon's 16 rows of 16 letters, top to bottom; ids past the set give the folder (0).
const IconRows& icon_rows(std::uint8_t id) noexcept;

}  // namespace plena::frontend
