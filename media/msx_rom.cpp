/*
 * Works out how an MSX cartridge image sits in memory and prepares it for a slot. Identification
 * tries the table of known CRC-32s, then guesses a mapper for large images or a start address for
 * plain ones. The check takes that identity, enforces the size limits, pads the image and adds
 * save memory. Identify before padding, since the CRC-32 covers the image exactly as given.
 */
#include "media/msx_rom.hpp"

#include <fmt/format.h>

#include <array>

#include "media/cartridge_messages.hpp"
#include "media/msx_rom_database.hpp"
#include "util/crc32.hpp"

namespace plena::media {

namespace {

constexpr std::uint64_t kMaxRom = 2 * 1024 * 1024;
constexpr std::uint64_t kPlainSpace = 0x10000;
constexpr std::uint64_t kPage = 8192;

bool has_ab(std::span<const std::uint8_t> rom, std::size_t at) {
  return rom.size() >= at + 2 && rom[at] == 'A' && rom[at + 1] == 'B';
}

// The caller must make sure that both bytes exist.
std::uint16_t word_at(std::span<const std::uint8_t> rom, std::size_t at) {
  return static_cast<std::uint16_t>(rom[at] | (rom[at + 1] << 8));
}

bool in_page_2(std::uint16_t address) { return address >= 0x8000 && address <= 0xBFFF; }

// Mapped images switch banks by writing to fixed addresses; the family whose addresses the
// code writes most is the mapper.
std::uint8_t guess_mapper(std::span<const std::uint8_t> rom) {
  int k = 0, s = 0, a8 = 0, a16 = 0;
  for (std::size_t p = 0; p + 3 < rom.size(); ++p) {
    if (rom[p] != 0x32) {  // LD (nnnn),A
      continue;
    }
    switch (word_at(rom, p + 1)) {
      case 0x4000:
      case 0x8000:
      case 0xA000: ++k; break;
      case 0x5000:
      case 0x9000:
      case 0xB000: ++s; break;
      case 0x6800:
      case 0x7800: ++a8; break;
      case 0x77FF: ++a16; break;
      // Addresses used by several families count for each of them, so the others have to decide.
      case 0x6000:
        ++k;
        ++a8;
        ++a16;
        break;
      case 0x7000:
        ++s;
        ++a8;
        ++a16;
        break;
      default: break;
    }
  }
  // Later families win ties, and one of the a8 hits is discounted. One write each to 0x6000 and
  // 0x7000 gives k 1, s 1, a8 2 and a16 2: the candidate goes from 3 to 4 to 1, and the result is
  // 2. With no hits it stays 3.
  std::uint8_t candidate = 3;
  int best = k;
  if (s > 0 && s >= k) {
    candidate = 4;
    best = s;
  }
  if (a8 >= 2 && a8 - 1 >= best) {
    candidate = 1;
    best = a8 - 1;
  }
  return a16 > 0 && a16 >= best ? 2 : candidate;
}

struct Placement {
  std::uint16_t start;
  bool mirrored;
};

// Where a ROM without mapper sits: a BASIC program ROM at 0x8000 alone, otherwise where
// the addresses in its headers point.
Placement place_plain_rom(std::span<const std::uint8_t> rom) {
  const std::size_t length = rom.size();
  if (length < 2 || (length < 4 && has_ab(rom, 0))) {
    return {0x0000, true};
  }
  if (length <= 16384 && has_ab(rom, 0) && length >= 10) {
    const std::uint16_t init = word_at(rom, 2);
    const std::uint16_t text = word_at(rom, 8);
    // A BASIC ROM has its text pointer in page 2 and either no init routine or one that is a bare
    // RET (0xC9). The mask keeps the index below the length.
    if (in_page_2(text) && (init == 0 || (in_page_2(init) && rom[init & (length - 1)] == 0xC9))) {
      return {0x8000, false};
    }
  }
  std::array<int, 3> votes{};
  if (length >= 16) {
    if (has_ab(rom, 0)) {
      for (std::size_t at : {2, 4, 6, 8}) {
        const std::uint16_t word = word_at(rom, at);
        // Each header address votes for the 16 KB page it points into: 0x4010 votes for page 1.
        // Zero means an unused entry, and page 3 is no place for a ROM.
        if (word != 0 && (word >> 14) <= 2) {
          ++votes[word >> 14];
        }
      }
    }
    // A header in the second 16 KB belongs to a ROM that starts one page lower.
    if (length >= 16400 && has_ab(rom, 0x4000)) {
      for (std::size_t at : {0x4002, 0x4004, 0x4006, 0x4008}) {
        const std::uint16_t word = word_at(rom, at);
        // The vote goes to the page below, so 0x8010 here means a start at 0x4000. Page 0 has none
        // below it and would index before the array.
        if (word != 0 && (word >> 14) >= 1) {
          ++votes[(word >> 14) - 1];
        }
      }
    }
  }
  const auto [c0, c1, c2] = votes;
  // On a tie page 1 wins, then page 0; without votes the ROM starts at 0x0000.
  if (c1 > 0 && c1 >= c0 && c1 >= c2) return {0x4000, true};
  if (c0 > 0 && c0 >= c2) return {0x0000, true};
  if (c2 > 0) return {0x8000, true};
  return {0x0000, true};
}

}  // namespace

MsxRomIdentity identify_msx_rom(std::span<const std::uint8_t> rom) {
  const MsxRomRow* row = find_msx_rom(crc32_of(rom));
  if (row != nullptr && row->page != msx_page_from_image) {
    return {row->mapper, static_cast<std::uint16_t>(row->page * 0x4000), true, true};
  }
  // More than 64 KB cannot be visible at once, so it needs a mapper. Exactly 64 KB counts as
  // mapped only with a header at its very start.
  if (row == nullptr && (rom.size() > kPlainSpace || (rom.size() == kPlainSpace && has_ab(rom, 0)))) {
    return {guess_mapper(rom), 0x4000, true, false};
  }
  // Known images the table does not place are placed by their code like unknown ones.
  const Placement placement = place_plain_rom(rom);
  return {row != nullptr ? row->mapper : std::uint8_t{0}, placement.start, placement.mirrored, row != nullptr};
}

std::expected<MsxCartridge, std::string> check_msx_rom(std::vector<std::uint8_t> rom, const MsxRomIdentity& identity) {
  if (rom.empty()) {
    return std::unexpected(std::string(msg::cartridge_empty));
  }
  if (rom.size() > kMaxRom) {
    return std::unexpected(fmt::format(msg::cartridge_too_big, kMaxRom / 1024));
  }
  const std::uint64_t padded = (rom.size() + kPage - 1) / kPage * kPage;
  // Only a ROM without mapper must fit the address space from its start: 48 KB at 0x8000 would end
  // at 0x14000 and is refused.
  if (identity.mapper == 0 &&
      (padded > kPlainSpace || identity.start % kPage != 0 || padded + identity.start > kPlainSpace)) {
    return std::unexpected(std::string(msg::plain_rom_too_big));
  }
  rom.resize(padded, 0xFF);

  struct SaveRam {
    std::uint32_t size;
    std::uint32_t mask;
  };
  SaveRam save{0, 0};
  switch (identity.mapper) {
    case 5:
    case 11: save = {2048, 0x07FF}; break;
    case 6:
    case 8:
    case 10:
    case 12: save = {8192, 0x1FFF}; break;
    // The mask may cover less than the memory, as in this case, so it does not tell the size.
    case 7:
    case 9: save = {32768, 0x1FFF}; break;
    case 13: save = {8192, 0x0FFF}; break;
    default: break;
  }
  return MsxCartridge{std::move(rom), identity, std::vector<std::uint8_t>(save.size, 0xFF), save.mask};
}

}  // namespace plena::media
