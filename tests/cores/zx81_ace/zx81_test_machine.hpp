#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cores/zx81_ace/zx81_machine.hpp"
#include "support/z80_assembler.hpp"

namespace plena::cores::zx81_ace::test {

inline Zx81Config zx81_config(std::uint64_t ram_size = 0x4000) {
  Zx81Config config;
  config.ram_size = ram_size;
  config.keyboard_layout = find_keyboard_layout("zx81");
  return config;
}

// A machine with the ROM image copied over its 0xFF fill.
inline std::unique_ptr<Zx81Machine> zx81_with_rom(const std::vector<std::uint8_t>& rom,
                                                  std::uint64_t ram_size = 0x4000) {
  auto machine = std::make_unique<Zx81Machine>(zx81_config(ram_size));
  std::copy_n(rom.begin(), std::min<std::size_t>(rom.size(), machine->rom.size()), machine->rom.begin());
  return machine;
}

inline std::vector<std::uint8_t> assembled(std::string_view source) {
  auto bytes = plena::test::assemble_z80(source);
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// Where an 8 x 8 block whose black pixels are the set bits of the pattern rows appears in
// the picture; -1 when it does not.
inline long find_glyph(std::span<const std::uint32_t> picture, std::uint32_t width, const std::uint8_t (&rows)[8]) {
  const std::size_t height = picture.size() / width;
  for (std::size_t y = 0; y + 8 <= height; ++y) {
    for (std::size_t x = 0; x + 8 <= width; ++x) {
      bool match = true;
      for (std::size_t r = 0; r < 8 && match; ++r) {
        for (std::size_t c = 0; c < 8 && match; ++c) {
          const bool black = picture[(y + r) * width + x + c] == 0;
          match = black == (((rows[r] >> (7 - c)) & 1) != 0);
        }
      }
      if (match) return static_cast<long>(y * width + x);
    }
  }
  return -1;
}

}  // namespace plena::cores::zx81_ace::test
