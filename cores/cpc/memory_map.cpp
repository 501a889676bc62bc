#include <algorithm>
#include <array>

#include "cores/cpc/cpc_machine.hpp"

namespace plena::cores::cpc {

namespace {

constexpr std::uint64_t bank = 0x4000;
constexpr std::uint64_t cartridge_area = 0x80000;

// The address a firmware routine names at `at` (two bytes) in a run of bytes that is
// `pattern` everywhere else; only one in the firmware's own RAM area is believed.
template <std::size_t size>
std::uint16_t find_named_address(std::span<const std::uint8_t> rom, const std::array<std::uint8_t, size>& pattern,
                                 std::size_t at) {
  for (std::size_t start = 0; start + size <= rom.size(); ++start) {
    const auto here = rom.subspan(start, size);
    bool same = true;
    for (std::size_t i = 0; i < size && same; ++i) same = i == at || i == at + 1 || here[i] == pattern[i];
    if (!same) continue;
    const auto address = static_cast<std::uint16_t>(here[at] | here[at + 1] << 8);
    if (address >= 0xA000 && address < 0xBFF0) return address;
  }
  return 0;
}

// The firmware's key buffer reset: LD HL,buffer; the free count 21, the write index 0,
// the used count 1, the read index 0, the keys held 0. The keys held follow at buffer + 4.
constexpr std::array<std::uint8_t, 16> key_buffer_reset = {0x21, 0x00, 0x00, 0x36, 0x15, 0x23, 0xAF, 0x77,
                                                           0x23, 0x36, 0x01, 0x23, 0x77, 0x23, 0x77, 0xC9};

std::uint16_t find_key_count(std::span<const std::uint8_t> rom) {
  const std::uint16_t buffer = find_named_address(rom, key_buffer_reset, 1);
  return buffer == 0 ? 0 : static_cast<std::uint16_t>(buffer + 4);
}

// KM READ CHAR's lock keys: CP 0FEh; LD HL,shift lock; JR Z,toggle; CP 0FDh; INC HL (to
// the caps lock).
constexpr std::array<std::uint8_t, 10> lock_toggle = {0xFE, 0xFE, 0x21, 0x00, 0x00, 0x28, 0x05, 0xFE, 0xFD, 0x23};

std::uint16_t find_shift_lock(std::span<const std::uint8_t> rom) { return find_named_address(rom, lock_toggle, 3); }

// The RAM bank seen in each 16 KB page for the eight RAM configurations.
constexpr std::array<std::array<std::uint8_t, 4>, 8> banking = {{
    {0, 1, 2, 3},
    {0, 1, 2, 7},
    {4, 5, 6, 7},
    {0, 3, 2, 7},
    {0, 4, 2, 3},
    {0, 5, 2, 3},
    {0, 6, 2, 3},
    {0, 7, 2, 3},
}};

}  // namespace

bool CpcMachine::load_rom(std::span<const std::uint8_t> lower, std::span<const std::uint8_t> basic,
                          std::span<const std::uint8_t> disk) {
  if (has_asic || lower.size() > bank || basic.size() > bank || disk.size() > bank || (fdc && disk.empty())) {
    return false;
  }
  const std::array<std::pair<std::uint64_t, std::span<const std::uint8_t>>, 3> slots{
      {{lower_rom_offset, lower}, {basic_rom_offset, basic}, {disk_rom_offset, disk}}};
  for (const auto& [offset, image] : slots) {
    std::fill_n(memory.begin() + static_cast<std::ptrdiff_t>(offset), bank, std::uint8_t{0xFF});
    std::copy(image.begin(), image.end(), memory.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  key_count_address = find_key_count(lower);
  shift_lock_address = find_shift_lock(lower);
  watch_keys(keys_watched);
  return true;
}

bool CpcMachine::load_rom(std::span<const std::uint8_t> cartridge) {
  if (!has_asic || cartridge.size() % bank != 0 || cartridge.size() > cartridge_area) {
    return false;
  }
  const auto area = memory.begin() + static_cast<std::ptrdiff_t>(lower_rom_offset);
  std::fill_n(area, cartridge_area, std::uint8_t{0xFF});
  std::copy(cartridge.begin(), cartridge.end(), area);
  // Fewer address lines are decoded on a smaller cartridge, so it repeats through the area.
  std::uint64_t period = bank;
  while (period < cartridge.size()) period *= 2;
  for (std::uint64_t at = period; at < cartridge_area; at += period) {
    std::copy_n(area, period, area + static_cast<std::ptrdiff_t>(at));
  }
  const auto firmware = cartridge.first(std::min<std::size_t>(cartridge.size(), bank));
  key_count_address = find_key_count(firmware);
  shift_lock_address = find_shift_lock(firmware);
  watch_keys(keys_watched);
  return true;
}

std::uint8_t CpcMachine::keys_buffered() const {
  // The firmware keeps its variables in the base RAM whatever the banking.
  return key_count_address == 0 ? 0 : memory[key_count_address];
}

CpcMachine::KeyLocks CpcMachine::key_locks() const {
  if (shift_lock_address == 0) return {};
  // The firmware tests bit 7 of CAPS LOCK and bit 6 of SHIFT LOCK; it keeps both at 0 or FF.
  return KeyLocks{(memory[shift_lock_address + 1u] & 0x80) != 0, (memory[shift_lock_address] & 0x40) != 0};
}

void CpcMachine::apply_ram_config() {
  const unsigned c = ram_extra_banks > 0 ? ram_config & 7 : 0;
  for (unsigned page = 0; page < 4; ++page) {
    write_offset[page] = banking[c][page] * bank;
  }
  read_offset = write_offset;
  if (has_asic) {
    const unsigned rmr2_page = (asic.rmr2 >> 3) & 3;
    if (gate_array.lower_rom_enabled) {
      read_offset[rmr2_page == 3 ? 0 : rmr2_page] = lower_rom_offset + (asic.rmr2 & 7) * bank;
    }
    if (gate_array.upper_rom_enabled) {
      std::uint64_t upper = 1;
      if ((upper_rom_select & 0x80) != 0) {
        upper = upper_rom_select & 0x1F;
      } else if (upper_rom_select == 7) {
        upper = 3;
      }
      read_offset[3] = lower_rom_offset + upper * bank;
    }
    asic_page_mapped = rmr2_page == 3;
  } else {
    if (gate_array.lower_rom_enabled) {
      read_offset[0] = lower_rom_offset;
    }
    if (gate_array.upper_rom_enabled) {
      read_offset[3] = upper_rom_select == 7 && fdc ? disk_rom_offset : basic_rom_offset;
    }
    asic_page_mapped = false;
  }
  for (unsigned page = 0; page < 4; ++page) {
    bus.read_page[page] = memory.data() + read_offset[page];
  }
  bus.asic_mapped = asic_page_mapped;
  special_writes = asic_page_mapped || keys_watched;
}

std::uint32_t CpcMachine::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) {
  const std::uint32_t wait = CpcBus::align(t);
  if (special_writes) [[unlikely]] {
    if (asic_page_mapped && (address & 0xC000) == 0x4000) {
      catch_up_video(t + wait + 1);
      write_asic(address & 0x3FFF, value);
      return wait;
    }
    watch_key_buffer(address, value);
  }
  const std::uint64_t at = write_offset[address >> 14] + (address & 0x3FFF);
  if (video_reads_before(at, t + wait + 1)) catch_up_video(t + wait + 1);
  memory[at] = value;
  return wait;
}

}  // namespace plena::cores::cpc
