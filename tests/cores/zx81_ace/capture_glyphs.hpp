#pragma once
// The character sets of the ZX81 and the Ace, taken from their ROMs, for reading the text of
// a headless capture (plena::test::capture_text): 8 bytes a character from code 0x20 up.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "support/capture_text.hpp"
#include "support/temp_dir.hpp"

namespace plena::cores::zx81_ace::test {

// Both machines' screens in a capture: 32 x 24 cells inside a 48-pixel border.
inline constexpr plena::test::TextScreen zx81_ace_screen{48, 48, 32, 24, 1};

inline std::vector<std::uint8_t> rom_bytes(const std::filesystem::path& path) {
  const std::string text = plena::test::read_text(path);
  return {text.begin(), text.end()};
}

// The ZX81's own order, from code 0 at 0x1E00 of zx81b.rom in `bios` ('\x01' where ASCII has
// no such character); empty without the ROM.
inline std::vector<std::uint8_t> zx81_glyphs(const std::filesystem::path& bios) {
  constexpr std::string_view order =
      "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\"\x01$:?()><=+-*/;,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const auto rom = rom_bytes(bios / "zx81b.rom");
  if (rom.size() < 0x2000) return {};
  std::vector<std::uint8_t> set(96 * 8, 0);
  for (std::size_t index = 0; index < order.size(); ++index) {
    const auto code = static_cast<unsigned char>(order[index]);
    if (code < 0x20 || code > 0x7F) continue;
    std::copy_n(rom.begin() + static_cast<std::ptrdiff_t>(0x1E00 + index * 8), 8, set.begin() + (code - 0x20) * 8);
  }
  std::fill_n(set.begin(), 8, 0);  // the space
  return set;
}

// The Ace's set, unpacked from rom-a.z1 and rom-b.z2 in `bios` as the ROM does at start,
// backwards from its end: the last character whole, then each with a blank top row, those
// from '?' to '^' with a blank bottom row too. Empty without the ROMs.
inline std::vector<std::uint8_t> ace_glyphs(const std::filesystem::path& bios) {
  auto rom = rom_bytes(bios / "rom-a.z1");
  const auto second = rom_bytes(bios / "rom-b.z2");
  rom.insert(rom.end(), second.begin(), second.end());
  if (rom.size() < 0x2000) return {};
  std::vector<std::uint8_t> ram(128 * 8, 0);
  std::size_t source = 0x1FFB + 1;
  std::size_t target = ram.size();
  for (int row = 0; row < 8; ++row) ram[--target] = rom[--source];
  for (unsigned count = 0x5F; count > 0; --count) {
    unsigned rows = 7;
    if ((count & 0x20) != 0) {
      ram[--target] = 0;
      rows = 6;
    }
    for (unsigned row = 0; row < rows; ++row) ram[--target] = rom[--source];
    ram[--target] = 0;
  }
  return {ram.begin() + 0x20 * 8, ram.end()};
}

}  // namespace plena::cores::zx81_ace::test
