#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "cpu/z80_registers.hpp"

namespace plena::media {

inline constexpr std::size_t ace_image_size = 0x6000;

// A Jupiter Ace .ace snapshot: the memory from 0x2000 to 0x7FFF with the registers stored
// inside it.
struct AceSnapshot {
  std::array<std::uint8_t, ace_image_size> image{};
  // The first address above the machine's RAM; a stored 0 reads as 0x10000.
  std::uint32_t ram_top = 0;
  // Only when ram_top is a multiple of 0x4000.
  std::optional<chips::Z80Registers> registers;
};

std::expected<AceSnapshot, std::string> read_ace_snapshot(std::span<const std::uint8_t> file);

// The first address above the RAM a machine needs to take the snapshot: its stated top when
// its registers are stored and the top lies above 0x8000, where the image ends; else 0x8000.
std::uint32_t ace_snapshot_ram_end(const AceSnapshot& snapshot);

}  // namespace plena::media
