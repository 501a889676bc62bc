#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "cpu/z80_registers.hpp"

// Interim: the record the .ace snapshot reader gives, with its declared fields, until the
// reader is in the tree.
namespace plena::media {

struct AceSnapshot {
  std::array<std::uint8_t, 0x6000> image{};  // memory 0x2000 to 0x7FFF
  std::uint32_t ram_top = 0x8000;           // first address above the RAM; 0x10000 at most
  std::optional<chips::Z80Registers> registers;
};

}  // namespace plena::media
