#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace plena::cores::spectrum {

// The timing of one ULA: frame shape, contention and port decoding.
struct UlaModel {
  std::string_view name;
  std::uint32_t tstates_per_line;
  std::uint32_t lines;
  std::uint32_t first_display_line;
  std::uint32_t display_start;
  std::uint32_t int_length;
  std::uint32_t contention_start;
  std::array<std::uint8_t, 8> contention_pattern;
  std::uint32_t floating_start;
  bool floating_bus;
  bool contend_io;
  std::uint16_t ula_port_mask;
  std::uint16_t ula_port_value;
  std::uint16_t floating_port_mask;
  std::uint16_t floating_port_value;
  std::uint32_t max_border_left;
  std::uint32_t max_border_right;
  std::uint32_t max_border_top;
  std::uint32_t max_border_bottom;

  std::uint32_t frame_length() const { return tstates_per_line * lines; }
};

// "48k", "128k", "plus2a", "pentagon" or "scorpion"; null for any other name.
const UlaModel* find_ula_model(std::string_view name);

}  // namespace plena::cores::spectrum
