#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace plena::media {

// What the MSX core keeps about an inserted ROM image.
struct MsxRomIdentity {
  // Cartridge mapper kind, 0 to 22; 0 is a ROM without mapper.
  std::uint8_t mapper = 0;
  // Address of the first byte of a ROM without mapper: 0x0000, 0x4000 or 0x8000.
  std::uint16_t start = 0;
  // A ROM without mapper also shows in the 8 KB pages outside its own range.
  bool mirrored = false;
  // The identity came from the table of known images.
  bool by_crc = false;

  bool operator==(const MsxRomIdentity&) const = default;
};

// A checked image ready for a cartridge slot: the image padded to whole 8 KB pages, its
// identity, and the save memory its mapper carries (all 0xFF) with its address mask.
struct MsxCartridge {
  std::vector<std::uint8_t> rom;
  MsxRomIdentity identity;
  std::vector<std::uint8_t> save_ram;
  std::uint32_t sram_mask = 0;
};

// The mapper kind and the placement of a ROM image: from the table of known images by
// CRC-32, else from the image's own code and header. Never fails.
MsxRomIdentity identify_msx_rom(std::span<const std::uint8_t> rom);

// Checks the image against its identity and pads it; on failure the message, and the
// image is dropped.
std::expected<MsxCartridge, std::string> check_msx_rom(std::vector<std::uint8_t> rom, const MsxRomIdentity& identity);

}  // namespace plena::media
