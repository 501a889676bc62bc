/*
 * Decides which bytes the CPU sees at each address. build_slot_table lays RAM and ROM out in one
 * `memory` vector and describes every slot, subslot and page. update_slot_map then picks the four
 * visible pages from the PPI and subslot registers and caches direct pointers for plain memory.
 * Accesses those pointers cannot serve take the slow functions, which handle the subslot register,
 * disk registers, cartridge banks and sound chips. The pointers are derived state, so a change to
 * a slot, mapper or bank register must be followed by the matching update call.
 */
#include <algorithm>

#include "cores/msx/msx_machine.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::uint64_t page_size = 0x4000;
constexpr std::uint64_t disk_rom_size = 0x4000;

// The bits of a mapper register that count: enough for every segment, all eight from 256
// segments up; a mapper of under 32 KB has none.
std::uint8_t mask_for(std::uint64_t segments) {
  if (segments < 2) {
    return 0;
  }
  const std::uint64_t n = segments - 1;
  const int bits = static_cast<int>(std::bit_width(n));
  return bits < 8 ? static_cast<std::uint8_t>((1u << bits) - 1) : 0xFF;
}

}  // namespace

void MsxMachine::build_slot_table(const MsxConfig& config) {
  std::uint64_t ram_total = 0;
  std::uint64_t rom_total = 0;
  for (const MsxMemoryRegion& region : regions) {
    if (region.kind == MsxRegionKind::ram || region.kind == MsxRegionKind::mapper) {
      ram_total += region.size;
    } else {
      // A disk region takes exactly 16 KB of `memory` whatever its declared size. That size only
      // sets how many pages answer as disk pages. The same rule must hold here, in the offsets
      // below and in load_rom.
      rom_total += region.kind == MsxRegionKind::disk ? disk_rom_size : region.size;
    }
  }
  ram_bytes = ram_total;
  // ROM areas read as 0xFF until an image is loaded. All RAM comes first, so ram_bytes is also the
  // offset where ROM begins.
  memory.assign(ram_total + rom_total, 0xFF);
  region_offsets.assign(regions.size(), 0);
  std::uint64_t next_ram = 0;
  std::uint64_t next_rom = ram_total;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const MsxMemoryRegion& region = regions[i];
    const bool in_ram = region.kind == MsxRegionKind::ram || region.kind == MsxRegionKind::mapper;
    // RAM and ROM regions advance separate cursors. With 64 KB of RAM, a 32 KB ROM and a disk ROM,
    // the offsets are 0, 0x10000 and 0x18000.
    std::uint64_t& next = in_ram ? next_ram : next_rom;
    region_offsets[i] = next;
    next += region.kind == MsxRegionKind::disk ? disk_rom_size : region.size;
    expanded[region.slot] = region.expanded;
    const std::uint64_t first = region.kind == MsxRegionKind::mapper ? 0 : region.start;
    const std::uint64_t end = region.kind == MsxRegionKind::mapper
                                  ? 0x10000
                                  : std::min<std::uint64_t>(0x10000, std::uint64_t{region.start} + region.size);
    auto& pages = slot_table[region.slot][region.expanded != 0 ? region.subslot : 0];
    // Visits each 16 KB page the region touches. A ROM at 0x4000 of 0x8000 bytes fills pages 1 and
    // 2, with offsets 0 and 0x4000 into its area.
    for (std::uint64_t at = first - first % page_size; at < end; at += page_size) {
      const std::size_t p = at / page_size;
      MsxPage& page = pages[p];
      switch (region.kind) {
        case MsxRegionKind::rom:
          page = {MsxPageKind::rom, region_offsets[i] + (at - region.start), false,
                  region.slot == 0 && region.expanded == 0 && p == 0};
          break;
        case MsxRegionKind::ram: page = {MsxPageKind::ram, region_offsets[i] + (at - region.start)}; break;
        // All four pages hold the region's start. The segment is added by mapper_offset from the
        // current register.
        case MsxRegionKind::mapper: page = {MsxPageKind::mapper, region_offsets[i]}; break;
        // Every page of the region can reach the disk registers, but the ROM itself shows only in
        // page 1.
        case MsxRegionKind::disk: page = {MsxPageKind::disk, region_offsets[i], p == 1}; break;
      }
    }
    if (region.kind == MsxRegionKind::mapper) {
      mapper_segments = region.size / page_size;
      // For 128 KB this gives 8 segments and mask 7. Both values belong to the whole machine, not
      // to a region.
      mapper_mask = region.size < 0x8000 ? 0 : mask_for(mapper_segments);
    }
  }
  for (std::size_t c = 0; c < config.cartridge_slots.size(); ++c) {
    const CartridgeSlotAddress& slot = config.cartridge_slots[c];
    if (slot.present == 0) {
      continue;
    }
    const SlotAddress& address = slot.address;
    expanded[address.slot] = address.expanded;
    // Cartridge slots are entered after the regions and take all four pages, replacing whatever a
    // region put there. The offset holds the cartridge's index, not a place in `memory`.
    for (MsxPage& page : slot_table[address.slot][address.expanded != 0 ? address.subslot : 0]) {
      page = {MsxPageKind::cartridge, c};
    }
  }
}

void MsxMachine::update_slot_map() {
  const bool port_a_input = (ppi.control & 0x10) != 0;
  for (std::size_t p = 0; p < 4; ++p) {
    // Port A has two bits per page: 0xF0 selects slot 0 for pages 0 and 1 and slot 3 for pages 2
    // and 3. While port A is an input its latch does not count and slot 0 is used.
    const std::size_t slot = port_a_input ? 0 : (ppi.latch_a >> (2 * p)) & 3;
    const std::size_t subslot = expanded[slot] != 0 ? (subslots[slot] >> (2 * p)) & 3 : 0;
    current[p] = slot_table[slot][subslot][p];
    const MsxPage& page = current[p];
    std::uint8_t* bytes = nullptr;
    if (page.kind == MsxPageKind::ram || page.kind == MsxPageKind::rom) {
      bytes = memory.data() + page.offset;
    } else if (page.kind == MsxPageKind::mapper) {
      bytes = memory.data() + mapper_offset(page, static_cast<std::uint16_t>(p << 14));
    }
    read_direct_[p] = bytes;
    // A null write pointer sends ROM writes to the slow path, which drops them.
    write_direct_[p] = page.kind == MsxPageKind::rom ? nullptr : bytes;
  }
  // The loop leaves cartridge pages with null pointers, so this has to come after it.
  update_cartridge_pages();
}

void MsxMachine::update_cartridge_pages() {
  for (std::size_t p = 0; p < 4; ++p) {
    if (current[p].kind == MsxPageKind::cartridge) {
      // When the banks cannot be read as one plain page this is null and reads go through
      // read_memory_slow.
      read_direct_[p] = cartridges[current[p].offset].plain_page(p);
    }
  }
}

std::uint64_t MsxMachine::mapper_offset(const MsxPage& page, std::uint16_t address) const {
  const std::uint64_t r = mapper[address >> 14] & mapper_mask;
  // Brings a value past the last segment back into range. With 5 segments and mask 7, 6 becomes 6
  // & 4 = 4. The result can never exceed the last segment, since its bits are a subset of that
  // number's.
  const std::uint64_t segment = r < mapper_segments ? r : r & (mapper_segments - 1);
  return page.offset + segment * page_size + (address & 0x3FFF);
}

std::uint8_t MsxMachine::read_disk_page(const MsxPage& page, std::uint16_t offset, std::uint64_t t) {
  const std::uint8_t rom = page.disk_rom_visible ? memory[page.offset + offset] : 0xFF;
  if (disk != nullptr) {
    const std::uint16_t mask = disk->window_mask();
    // The interface answers where all mask bits are set in the offset. A mask of 0x3FF8 would mean
    // the last eight bytes of the page. It also receives the ROM byte underneath.
    if ((offset & mask) == mask) {
      return disk->read(offset, t, rom);
    }
  }
  return rom;
}

std::uint8_t MsxMachine::read_memory_slow(std::uint16_t address, std::uint64_t t) {
  if (address == 0xFFFF) [[unlikely]] {
    // Address 0xFFFF lies in page 3, so the top two bits of port A choose whose subslot register
    // is meant. If that slot is not expanded, the address is ordinary memory.
    const std::size_t slot = (ppi.control & 0x10) != 0 ? 0 : ppi.latch_a >> 6;
    if (expanded[slot] != 0) {
      // The register reads back inverted: after writing 0xE4 a program reads 0x1B.
      return static_cast<std::uint8_t>(~subslots[slot]);
    }
  }
  const MsxPage& page = current[address >> 14];
  if (page.kind == MsxPageKind::disk) {
    return read_disk_page(page, address & 0x3FFF, t);
  }
  if (page.kind == MsxPageKind::cartridge) {
    CartridgeSlot& slot = cartridges[page.offset];
    if (slot.scc_window(address)) [[unlikely]] {
      // The chip must reach time t before the access, so that a read sees its current state and a
      // write takes effect at the right moment.
      run_scc(slot, t);
      return slot.scc.read(static_cast<std::uint8_t>(address));
    }
    return slot.read(address);
  }
  return read_plain(page, address);
}

void MsxMachine::write_memory_slow(std::uint16_t address, std::uint8_t value, std::uint64_t t) {
  if (address == 0xFFFF) [[unlikely]] {
    const std::size_t slot = (ppi.control & 0x10) != 0 ? 0 : ppi.latch_a >> 6;
    if (expanded[slot] != 0) {
      subslots[slot] = value;
      update_slot_map();
      // The write is used up by the register and does not reach the memory underneath.
      return;
    }
  }
  if (address == 0x0000) [[unlikely]] {
    // Both cartridges are offered the value whichever slot page 0 shows, and the write then goes
    // on to the visible page. This is why write_memory never takes the direct path for address 0.
    for (CartridgeSlot& cartridge : cartridges) {
      cartridge.offer_zero_write(value);
    }
    update_cartridge_pages();
  }
  const MsxPage& page = current[address >> 14];
  const std::uint16_t offset = address & 0x3FFF;
  switch (page.kind) {
    case MsxPageKind::ram: memory[page.offset + offset] = value; break;
    case MsxPageKind::mapper: memory[mapper_offset(page, address)] = value; break;
    case MsxPageKind::cartridge: {
      CartridgeSlot& slot = cartridges[page.offset];
      if (slot.scc_window(address)) {
        run_scc(slot, t);
        slot.scc.write(static_cast<std::uint8_t>(address), value, t);
        break;
      }
      const bool dac = slot.kind == MapperKind::hai_no_majutsushi && (address & 0xF000) == 0x5000;
      if (dac) {
        // The sound chips are brought up to t before the level is set below, because the level
        // sampler takes times in order.
        run_sound_chips(t);
      }
      slot.write_bank(address, value);
      // The write may have switched a bank, and a stale pointer would keep showing the old one.
      update_cartridge_pages();
      if (dac) {
        update_sound_level(t);
      }
      break;
    }
    case MsxPageKind::disk:
      if (disk != nullptr && (offset & disk->window_mask()) == disk->window_mask()) {
        disk->write(offset, value, t);
      }
      break;
    case MsxPageKind::rom:
    case MsxPageKind::empty: break;
  }
}

std::uint8_t MsxMachine::read_plain(const MsxPage& page, std::uint16_t address) const {
  switch (page.kind) {
    case MsxPageKind::ram:
    case MsxPageKind::rom: return memory[page.offset + (address & 0x3FFF)];
    case MsxPageKind::mapper: return memory[mapper_offset(page, address)];
    case MsxPageKind::cartridge: return cartridges[page.offset].read(address);
    case MsxPageKind::disk:
    case MsxPageKind::empty: break;
  }
  return 0xFF;
}

// Reads without a time and without advancing any chip, so looking at memory does not disturb the
// emulation.
std::uint8_t MsxMachine::peek(std::uint16_t address) const {
  const MsxPage& page = current[address >> 14];
  if (page.kind == MsxPageKind::cartridge && cartridges[page.offset].scc_window(address)) {
    return cartridges[page.offset].scc.peek(static_cast<std::uint8_t>(address));
  }
  if (page.kind != MsxPageKind::disk) {
    return read_plain(page, address);
  }
  const std::uint16_t offset = address & 0x3FFF;
  if (disk != nullptr && (offset & disk->window_mask()) == disk->window_mask()) {
    return disk->peek(offset);
  }
  return page.disk_rom_visible ? memory[page.offset + offset] : 0xFF;
}

// Changes only RAM and mapper pages; a poke to any other kind is ignored.
void MsxMachine::poke(std::uint16_t address, std::uint8_t value) {
  const MsxPage& page = current[address >> 14];
  if (page.kind == MsxPageKind::ram) {
    memory[page.offset + (address & 0x3FFF)] = value;
  } else if (page.kind == MsxPageKind::mapper) {
    memory[mapper_offset(page, address)] = value;
  }
}

// Accepts only ROM and disk regions and an image no larger than the region's room. Every refusal
// comes before the first write, so the old contents survive it.
bool MsxMachine::load_rom(std::size_t index, std::span<const std::uint8_t> image) {
  if (index >= regions.size()) {
    return false;
  }
  const MsxMemoryRegion& region = regions[index];
  if (region.kind != MsxRegionKind::rom && region.kind != MsxRegionKind::disk) {
    return false;
  }
  const std::uint64_t room = region.kind == MsxRegionKind::disk ? disk_rom_size : region.size;
  if (image.size() > room) {
    return false;
  }
  const auto first = memory.begin() + static_cast<std::ptrdiff_t>(region_offsets[index]);
  // Clears what a longer earlier image may have left beyond the end of the new one.
  std::fill_n(first, room, 0xFF);
  if (region.rom_size != 0 && region.rom_size == image.size()) {
    // An image of exactly the declared ROM size is repeated through the region: 16 KB in a 32 KB
    // region appears at 0 and again at 0x4000. An image of another size is copied once, with 0xFF
    // after it.
    for (std::uint64_t at = 0; at + image.size() <= room; at += image.size()) {
      std::copy(image.begin(), image.end(), first + static_cast<std::ptrdiff_t>(at));
    }
  } else {
    std::copy(image.begin(), image.end(), first);
  }
  // Only the ROM at address 0 of an unexpanded slot 0 is the main BIOS. Loading it again refreshes
  // the tape hooks and bios_known.
  if (region.kind == MsxRegionKind::rom && region.slot == 0 && region.expanded == 0 && region.start == 0) {
    const std::span<const std::uint8_t> bios(&*first, room);
    find_tape_hooks(bios);
    constexpr std::size_t chget = 0x009F;
    constexpr std::uint8_t jp = 0xC3;
    bios_known = bios.size() > chget && bios[chget] == jp;
  }
  return true;
}

bool MsxMachine::load_kanji(std::span<const std::uint8_t> image) {
  if (has_kanji == 0 || image.size() > 0x40000) {
    return false;
  }
  kanji_rom.assign(image.begin(), image.end());
  return true;
}

}  // namespace plena::cores::msx
