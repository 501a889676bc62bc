#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cores/msx/scc.hpp"
#include "media/msx_rom.hpp"

namespace plena::cores::msx {

// How a cartridge image is banked; the numbers are those of the ROM identification.
enum class MapperKind : std::uint8_t {
  none = 0,
  ascii8 = 1,
  ascii16 = 2,
  konami = 3,
  konami_scc = 4,
  ascii8_sram2 = 5,
  ascii8_sram8 = 6,
  ascii8_sram32 = 7,
  koei_sram8 = 8,
  koei_sram32 = 9,
  wizardry = 10,
  ascii16_sram2 = 11,
  ascii16_sram8 = 12,
  game_master2 = 13,
  rtype = 14,
  cross_blaim = 15,
  harry_fox = 16,
  super_lode_runner = 17,
  hai_no_majutsushi = 18,
  zemina25 = 19,
  zemina80 = 20,
  zemina90 = 21,
  zemina126 = 22,
};

inline constexpr std::size_t mapper_kind_count = 23;

// The name the insertion log line gives the kind.
std::string_view mapper_name(MapperKind kind) noexcept;

// One cartridge slot: the image, its bank registers per 8 KB page of the address space,
// the battery-backed save RAM and, on Konami SCC cartridges, the sound chip.
class CartridgeSlot {
 public:
  static constexpr std::uint16_t no_bank = 0xFFFF;
  static constexpr std::uint32_t no_sram = 0xFFFFFFFF;

  CartridgeSlot() { clear(); }

  bool has_image() const noexcept { return !image.empty(); }

  // A byte of the slot's own pages (the SCC window excepted, which the machine times).
  std::uint8_t read(std::uint16_t address) const noexcept {
    const std::size_t page = address >> 13;
    if (sram_base[page] != no_sram) {
      return sram[sram_base[page] + (address & sram_mask)];
    }
    if (bank[page] != no_bank) {
      return image[(std::size_t{bank[page]} << 13) + (address & 0x1FFF)];
    }
    return 0xFF;
  }
  // The 16 KB of a page of the address space (0 to 3) as one run of image bytes, for reads
  // that go straight to them; null while the page shows save RAM, banks that do not follow
  // each other or no bank, and on the page of the SCC's window.
  const std::uint8_t* plain_page(std::size_t page) const noexcept {
    const std::size_t low = 2 * page;
    if (sram_base[low] != no_sram || sram_base[low + 1] != no_sram || bank[low] == no_bank ||
        bank[low + 1] != bank[low] + 1 || (kind == MapperKind::konami_scc && page == 2)) {
      return nullptr;
    }
    return image.data() + (std::size_t{bank[low]} << 13);
  }
  // The SCC answers at 0x9800-0x9FFF of a Konami SCC cartridge while enabled.
  bool scc_window(std::uint16_t address) const noexcept {
    return kind == MapperKind::konami_scc && scc_enabled != 0 && (address & 0xF800) == 0x9800;
  }
  // A CPU write to one of the slot's own pages: the kind's bank registers.
  void write_bank(std::uint16_t address, std::uint8_t value) noexcept;
  // Every CPU write to 0x0000, whichever slot page 0 shows.
  void offer_zero_write(std::uint8_t value) noexcept {
    if (kind == MapperKind::super_lode_runner && has_image()) {
      select_bank16(2, value);
    }
  }
  // The one port a cartridge kind banks through (Zemina's 90-in-1).
  static constexpr std::uint8_t bank_port = 0x77;
  // Every port write, before the machine decodes it.
  void offer_port(std::uint8_t port, std::uint8_t value) noexcept {
    if (port == bank_port && kind == MapperKind::zemina90 && has_image()) {
      write_zemina_port(value);
    }
  }

  void reset() noexcept;
  void clear() noexcept;
  void after_load() noexcept;
  void install(media::MsxCartridge checked) noexcept;

  void select_bank8(std::size_t page, std::uint32_t value) noexcept;
  void select_bank16(std::size_t pair, std::uint32_t value) noexcept;
  void write_zemina25(std::uint8_t value) noexcept;
  void write_zemina_port(std::uint8_t value) noexcept;

  std::uint64_t bank_count() const noexcept { return image.size() >> 13; }

  std::vector<std::uint8_t> image;
  MapperKind kind = MapperKind::none;
  std::uint16_t start = 0x4000;
  bool mirrored = true;
  bool by_crc = false;
  std::array<std::uint16_t, 8> bank{};
  std::array<std::uint32_t, 8> sram_base{};
  std::uint32_t sram_mask = 0;
  std::uint8_t sram_write = 0;
  std::uint32_t sram_write_base = 0;
  std::uint8_t scc_enabled = 0;
  // The DAC byte a sound cartridge drives; 0x80 is its silent middle.
  std::uint8_t dac = 0x80;
  std::vector<std::uint8_t> sram;
  Scc scc;

 private:
  void map_plain() noexcept;
  void set_initial(std::size_t page, std::uint32_t bank8) noexcept;
  void write_sram_kinds(std::uint16_t address, std::uint8_t value) noexcept;
  void write_ascii16_sram(std::uint16_t address, std::uint8_t value) noexcept;
  void write_game_master2(std::uint16_t address, std::uint8_t value) noexcept;
};

}  // namespace plena::cores::msx
