#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace plena::cores::cpc {

// XRGB8888 of the 32 hardware colour numbers.
extern const std::array<std::uint32_t, 32> hardware_colours;

// The Gate Array: the pens and their inks, the screen mode latched at HSYNC, the ROM
// enables and the HSYNC counter that makes the 300 Hz interrupt.
struct GateArray {
  static constexpr std::uint8_t border = 16;

  std::uint8_t pen = 0;
  std::array<std::uint8_t, 17> ink{};
  std::array<std::uint32_t, 17> colour{};
  std::uint8_t mode = 0;
  std::uint8_t requested_mode = 0;
  bool lower_rom_enabled = true;
  bool upper_rom_enabled = true;
  std::uint8_t line_counter = 0;
  std::uint8_t vsync_delay = 0;
  bool interrupt_pending = false;
  bool counter_interrupts_enabled = true;

  void power_on();
  void update_colours();
  // From a snapshot's Gate Array bytes.
  void load(std::uint8_t pen_byte, std::span<const std::uint8_t, 17> inks, std::uint8_t mode_byte,
            std::uint8_t counter);
  // After a state load: every member back in the range the chip reaches by itself.
  void sanitize();
};

}  // namespace plena::cores::cpc
