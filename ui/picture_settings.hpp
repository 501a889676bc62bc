#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace plena::frontend {

// The four colour controls of the picture, in the order the windows show them.
struct PictureSettings {
  std::int32_t brightness = 0;    // -50..50
  std::int32_t contrast = 100;    // 50..200, percent
  std::int32_t saturation = 100;  // 0..200, percent
  std::int32_t gamma = 100;       // 50..200, hundredths

  std::int32_t& operator[](std::size_t index) noexcept;
  std::int32_t operator[](std::size_t index) const noexcept;
  bool operator==(const PictureSettings&) const = default;
};

inline constexpr std::size_t picture_control_count = 4;

struct PictureRange {
  std::int32_t min;
  std::int32_t max;
  std::int32_t neutral;
};
inline constexpr std::array<PictureRange, picture_control_count> picture_ranges = {{
    {-50, 50, 0},
    {50, 200, 100},
    {0, 200, 100},
    {50, 200, 100},
}};

// "Brightness", "Contrast", "Saturation", "Gamma" in the interface language; empty past them.
std::string picture_slider_label(std::uint8_t index);

// "0", "+5", "-12" for brightness; "150 %" for contrast and saturation; "1.00" for gamma.
std::string picture_value_text(std::uint8_t index, std::int32_t value);

}  // namespace plena::frontend
