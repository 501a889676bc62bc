/*
 * Keeps the Gate Array's registers in range and derives the palette from them. colour is only a
 * cache of ink, so power_on, load and sanitize each end in update_colours, and code that changes
 * ink by other means has to refresh it too.
 */
#include "cores/cpc/gate_array.hpp"

namespace plena::cores::cpc {

const std::array<std::uint32_t, 32> hardware_colours = {
    0x808080, 0x808080, 0x00FF80, 0xFFFF80, 0x000080, 0xFF0080, 0x008080, 0xFF8080, 0xFF0080, 0xFFFF80, 0xFFFF00,
    0xFFFFFF, 0xFF0000, 0xFF00FF, 0xFF8000, 0xFF80FF, 0x000080, 0x00FF80, 0x00FF00, 0x00FFFF, 0x000000, 0x0000FF,
    0x008000, 0x0080FF, 0x800080, 0x80FF80, 0x80FF00, 0x80FFFF, 0x800000, 0x8000FF, 0x808000, 0x8080FF,
};

void GateArray::power_on() {
  pen = 0;
  ink.fill(0);
  mode = requested_mode = 0;
  lower_rom_enabled = upper_rom_enabled = true;
  line_counter = 0;
  vsync_delay = 0;
  interrupt_pending = false;
  counter_interrupts_enabled = true;
  update_colours();
}

void GateArray::update_colours() {
  for (std::size_t i = 0; i < ink.size(); ++i) {
    colour[i] = hardware_colours[ink[i] & 0x1F];
  }
}

void GateArray::load(std::uint8_t pen_byte, std::span<const std::uint8_t, 17> inks, std::uint8_t mode_byte,
                     std::uint8_t counter) {
  // Bit 4 selects the border and the low bits then count for nothing: 0x1F gives pen 16, 0x0F pen
  // 15.
  pen = (pen_byte & 0x10) != 0 ? border : pen_byte & 0x0F;
  for (std::size_t i = 0; i < ink.size(); ++i) {
    ink[i] = inks[i] & 0x1F;
  }
  mode = requested_mode = mode_byte & 3;
  // The ROM bits disable when set: a mode byte of 0x04 hides the lower ROM and keeps the upper
  // one.
  lower_rom_enabled = (mode_byte & 0x04) == 0;
  upper_rom_enabled = (mode_byte & 0x08) == 0;
  line_counter = counter & 0x3F;
  vsync_delay = 0;
  interrupt_pending = false;
  update_colours();
}

void GateArray::sanitize() {
  if (pen > border) pen = 0;
  for (std::uint8_t& value : ink) value &= 0x1F;
  mode &= 3;
  requested_mode &= 3;
  line_counter &= 0x3F;
  if (vsync_delay > 2) vsync_delay = 0;
  update_colours();
}

}  // namespace plena::cores::cpc
