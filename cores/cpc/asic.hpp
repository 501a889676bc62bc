#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace plena::cores::cpc {

class AySink;

// Page offsets of the registers the machine reacts to.
namespace asic_reg {
inline constexpr std::uint16_t pri = 0x2800;
inline constexpr std::uint16_t splt = 0x2801;
inline constexpr std::uint16_t ssa_high = 0x2802;
inline constexpr std::uint16_t ssa_low = 0x2803;
inline constexpr std::uint16_t sscr = 0x2804;
inline constexpr std::uint16_t ivr = 0x2805;
inline constexpr std::uint16_t dma = 0x2C00;
inline constexpr std::uint16_t dcsr = 0x2C0F;
}  // namespace asic_reg

// The Plus ASIC: the 16 KB register page (sprites, 12-bit palette, raster interrupt, split
// screen, soft scroll, DMA), reached after the unlock sequence on the CRTC select port.
struct Asic {
  struct DmaChannel {
    std::uint16_t repeat_count = 0;
    std::uint16_t loop_address = 0;
    std::uint16_t pause_count = 0;
    std::uint8_t prescale_count = 0;
  };

  // The Gate Array's 32 hardware colours as 12-bit 0xGRB values.
  static const std::array<std::uint16_t, 32> gate_array_inks;

  std::array<std::uint8_t, 0x4000> page{};
  std::array<std::uint32_t, 32> palette_colour{};
  std::uint8_t unlock_state = 0;
  bool unlocked = false;
  std::uint8_t rmr2 = 0;
  std::array<DmaChannel, 3> dma{};
  std::uint8_t dma_int_pending = 0;
  std::uint8_t last_int_source = 0;

  void power_on();
  // A value written to the CRTC select port.
  void feed_unlock(std::uint8_t value);
  // 0, or 1 when PRI changed, 2 when SSCR changed.
  int write(std::uint16_t offset, std::uint8_t value);
  // The Gate Array set the pen's ink: the pen's palette entry follows.
  void set_ink(std::uint8_t pen, std::uint8_t ink);
  void update_colour(unsigned entry);
  void update_colours();
  // Draws the sprites over the pixels starting at x on scan line y.
  void render_sprites(std::span<std::uint32_t> pixels, int x, int y) const;
  // A snapshot's "CPC+" chunk; shorter than 2296 bytes changes nothing.
  void load(std::span<const std::uint8_t> chunk);

  std::uint8_t reg(std::uint16_t offset) const { return page[offset]; }
};

}  // namespace plena::cores::cpc
