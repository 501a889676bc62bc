#pragma once
#include <array>
#include <cstdint>

namespace plena::cores::cpc {

// The 6845 CRTC in the four variants fitted to CPCs (types 0 to 3): the counters that walk
// the screen memory and the sync outputs the Gate Array and the monitor follow.
struct Crtc {
  // What a register write keeps of the value, R0 to R15.
  static constexpr std::array<std::uint8_t, 16> write_masks = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x1F, 0x7F, 0x7F,
                                                               0x3F, 0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF};

  std::uint8_t type = 1;
  std::array<std::uint8_t, 18> r{};
  std::uint8_t selected = 0;
  std::uint8_t hcc = 0;
  std::uint8_t vcc = 0;
  std::uint8_t ra = 0;
  std::uint8_t adjust_count = 0;
  bool in_adjust = false;
  std::uint8_t hsync_count = 0;
  std::uint8_t vsync_count = 0;
  bool hsync = false;
  bool vsync = false;
  bool hdisp = true;
  bool vdisp = true;
  std::uint16_t ma = 0;
  std::uint16_t line_ma = 0;
  std::uint16_t next_line_ma = 0;
  std::uint8_t vscroll = 0;

  void power_on();
  // The counters and outputs of a reset; the registers stay.
  void reset();
  void write_register(std::uint8_t value);
  // The register port (A8 set) and the status port as this type answers them.
  std::uint8_t read_register() const;
  std::uint8_t read_status() const;
  std::uint16_t start_address() const { return static_cast<std::uint16_t>(((r[12] << 8) & 0x3FFF) | r[13]); }

  void step();
  void end_line();
};

}  // namespace plena::cores::cpc
