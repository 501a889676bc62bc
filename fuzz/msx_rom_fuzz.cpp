/*
 * Traps when a cartridge accepted from arbitrary bytes is not made of whole 8 KB banks or has more
 * than 32 KB of save RAM.
 */
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "media/msx_rom.hpp"

// Identifies the input, then checks it against its own identity.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> rom(data, size);
  const auto identity = plena::media::identify_msx_rom(rom);
  const auto cart = plena::media::check_msx_rom(std::vector<std::uint8_t>(rom.begin(), rom.end()), identity);
  if (cart && (cart->rom.size() % 8192 != 0 || cart->save_ram.size() > 32768)) {
    __builtin_trap();
  }
  return 0;
}
