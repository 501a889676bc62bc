#pragma once
#include <cstdint>
#include <optional>

#include "media/msx_rom.hpp"

namespace plena::cores::msx {

// One cartridge slot. It holds the checked image; the bank rules of the mapper kinds are
// not built yet, so the slot's pages read as an empty slot and ignore writes.
class CartridgeSlot {
 public:
  bool has_image() const noexcept { return image.has_value(); }
  std::uint8_t read(std::uint16_t) const noexcept { return 0xFF; }
  void write_bank(std::uint16_t, std::uint8_t) noexcept {}
  // Every CPU write to 0x0000, whichever slot page 0 shows.
  void offer_zero_write(std::uint8_t) noexcept {}
  // Every port write, before the machine decodes it.
  void offer_port(std::uint8_t, std::uint8_t) noexcept {}
  void reset() noexcept {}
  void clear() noexcept { image.reset(); }
  void after_load() noexcept {}
  void install(media::MsxCartridge checked) {
    image = std::move(checked);
    reset();
  }

  std::optional<media::MsxCartridge> image;
  // The DAC byte a sound cartridge drives; 0x80 is its silent middle.
  std::uint8_t dac = 0x80;
};

}  // namespace plena::cores::msx
