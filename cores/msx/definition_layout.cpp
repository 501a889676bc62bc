/*
 * Checks a machine definition as a whole, once its separate values have been read. check_layout
 * walks the memory regions in order, comparing each with the earlier ones, then looks at the
 * cartridge slots, the port counts and the keyboard. One Expansion serves both regions and
 * cartridges, so they must agree on which primary slots are expanded. The first broken rule ends
 * the check and its message is returned.
 */
#include <array>
#include <optional>
#include <string>

#include "cores/msx/definition_reader.hpp"
#include "cores/msx/msx_messages.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::uint64_t page_size = 0x4000;
constexpr std::uint64_t address_space = 0x10000;
constexpr std::uint64_t mapper_max = 0x400000;

// Whether each primary slot is expanded, fixed by its first use.
class Expansion {
 public:
  // The first address seen for a slot settles it: after "3-1", a plain "3" is refused. The slot
  // number must be 0 to 3, as it indexes the array.
  bool agrees(const SlotAddress& address) {
    auto& fixed = expanded_[address.slot];
    if (!fixed) {
      fixed = address.expanded != 0;
    }
    return *fixed == (address.expanded != 0);
  }

 private:
  std::array<std::optional<bool>, 4> expanded_{};
};

// Without expansion the subslot means nothing, so it is not compared.
bool same_address(const SlotAddress& a, const SlotAddress& b) {
  return a.slot == b.slot && a.expanded == b.expanded && (a.expanded == 0 || a.subslot == b.subslot);
}

// The addresses a region answers; a mapper takes the whole 64 KB of its slot address.
std::uint64_t first_byte(const MsxMemoryRegion& region) {
  return region.kind == MsxRegionKind::mapper ? 0 : region.start;
}
// One past the last byte. The sum is made in 64 bits, so a large start and size cannot wrap round.
std::uint64_t end_byte(const MsxMemoryRegion& region) {
  return region.kind == MsxRegionKind::mapper ? address_space : std::uint64_t{region.start} + region.size;
}

// Looks only at lower indexes; as check_layout calls it for each region in turn, every pair is
// still compared once.
bool overlaps_earlier(const MsxConfig& config, std::size_t index) {
  const MsxMemoryRegion& region = config.regions[index];
  for (std::size_t i = 0; i < index; ++i) {
    const MsxMemoryRegion& earlier = config.regions[i];
    if (!same_address(region.address(), earlier.address())) {
      continue;
    }
    if (region.kind == MsxRegionKind::mapper) {
      return true;
    }
    if (first_byte(region) < end_byte(earlier) && first_byte(earlier) < end_byte(region)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Returns nothing when the layout holds.
std::optional<std::string> check_layout(const MsxConfig& config) {
  Expansion expansion;
  int mappers = 0;
  int disks = 0;
  bool system_rom = false;
  for (std::size_t i = 0; i < config.regions.size(); ++i) {
    const MsxMemoryRegion& region = config.regions[i];
    if (!expansion.agrees(region.address())) {
      return std::string(msg::expansion_mixed);
    }
    const std::uint64_t start = region.start;
    const std::uint64_t size = region.size;
    if (region.kind == MsxRegionKind::mapper) {
      if (start != 0 || size < address_space || size > mapper_max || size % page_size != 0) {
        return std::string(msg::mapper_layout);
      }
      ++mappers;
      if (overlaps_earlier(config, i)) {
        return std::string(msg::regions_overlap);
      }
      continue;
    }
    // Empty regions are refused here, so the overlap test can rely on every range having at least
    // one page.
    if (start % page_size != 0 || size == 0 || size % page_size != 0 || start + size > address_space) {
      return std::string(msg::whole_pages);
    }
    // A rom_size of 0 sets no repeat rule. Otherwise the image must fill the region a whole number
    // of times: 0x4000 in a region of 0x8000 appears twice.
    if (region.kind == MsxRegionKind::rom && region.rom_size != 0 &&
        (size < region.rom_size || size % region.rom_size != 0)) {
      return std::string(msg::rom_repeat);
    }
    if (region.kind == MsxRegionKind::disk) {
      // The region has to contain address 0x4000. Start 0 with size 0x4000 fails, since it ends
      // just below.
      if (start > page_size || start + size <= page_size) {
        return std::string(msg::disk_page);
      }
      ++disks;
    }
    if (overlaps_earlier(config, i)) {
      return std::string(msg::regions_overlap);
    }
    if (region.kind == MsxRegionKind::rom && start == 0 && region.slot == 0) {
      system_rom = true;
    }
  }
  if (mappers > 1 || disks > 1) {
    return std::string(msg::one_mapper_one_disk);
  }
  // A disk region and drives need each other; either one alone is refused.
  if (config.drives > 2 || (disks != 0) != (config.drives != 0)) {
    return std::string(msg::drives_and_disk);
  }
  for (const CartridgeSlotAddress& cartridge : config.cartridge_slots) {
    if (cartridge.present == 0) {
      continue;
    }
    if (!expansion.agrees(cartridge.address)) {
      return std::string(msg::expansion_mixed);
    }
    // A cartridge takes its slot address entirely, so any region there clashes, whatever its
    // range.
    for (const MsxMemoryRegion& region : config.regions) {
      if (same_address(region.address(), cartridge.address)) {
        return std::string(msg::cartridge_slot_taken);
      }
    }
  }
  if (!system_rom) {
    return std::string(msg::system_rom_missing);
  }
  // Eight ports suit either video chip; otherwise kind 0 needs 2 and kind 1 needs 4.
  const bool vdp_ports_ok = config.vdp_ports == 8 || (config.vdp_kind == 0 && config.vdp_ports == 2) ||
                            (config.vdp_kind == 1 && config.vdp_ports == 4);
  if (!vdp_ports_ok || (config.ppi_ports != 4 && config.ppi_ports != 8)) {
    return std::string(msg::ports);
  }
  if (config.keyboard == nullptr || config.keyboard->rows != 11) {
    return std::string(msg::keyboard_rows);
  }
  return std::nullopt;
}

}  // namespace plena::cores::msx
