/*
 * Decides what each of the eight 8 KB pages of the address space shows: a bank of the cartridge
 * image, a stretch of its save memory, or nothing. A page showing save memory has no_bank in bank
 * and its offset in sram_base. install takes over a cartridge and calls reset, which lays out the
 * pages for its mapper; from then on write_bank turns processor writes into new selections by
 * kind. After a state load, after_load drops the selections that do not fit the image or the save
 * memory.
 */
#include "cores/msx/cartridge_slot.hpp"

#include <algorithm>

namespace plena::cores::msx {

namespace {

// Indexed by the numeric value of MapperKind, so the order must follow the enumerators.
constexpr std::array<std::string_view, mapper_kind_count> names = {
    "sin mapper",
    "ASCII8",
    "ASCII16",
    "Konami",
    "Konami SCC",
    "ASCII8 con 2 KB de memoria de guardado",
    "ASCII8 con 8 KB de memoria de guardado",
    "ASCII8 con 32 KB de memoria de guardado",
    "Koei con 8 KB de memoria de guardado",
    "Koei con 32 KB de memoria de guardado",
    "Wizardry",
    "ASCII16 con 2 KB de memoria de guardado",
    "ASCII16 con 8 KB de memoria de guardado",
    "Game Master 2",
    "R-Type",
    "Cross Blaim",
    "Harry Fox",
    "Super Lode Runner",
    "Hai no Majutsushi",
    "Zemina 25 en 1",
    "Zemina 80 en 1",
    "Zemina 90 en 1",
    "Zemina 126 en 1",
};

// A requested bank past the image wraps by the bank count's mask; what still lies past it
// shows nothing (only counts that are not powers of two leave such banks).
std::uint32_t wrap_bank(std::uint32_t requested, std::uint64_t count) noexcept {
  if (requested < count) {
    return requested;
  }
  // Reached from select_bank16 when the image has a single 8 KB bank and so no whole 16 KB one.
  if (count == 0) {
    return CartridgeSlot::no_bank;
  }
  // With 8 banks, a request for 11 shows bank 11 & 7 = 3.
  const std::uint64_t wrapped = requested & (count - 1);
  return wrapped < count ? static_cast<std::uint32_t>(wrapped) : CartridgeSlot::no_bank;
}

bool in(std::uint16_t address, std::uint16_t first, std::uint16_t last) noexcept {
  return address >= first && address <= last;
}

}  // namespace

std::string_view mapper_name(MapperKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  return index < names.size() ? names[index] : std::string_view{};
}

// Choosing an image bank also takes the page away from save memory.
void CartridgeSlot::select_bank8(std::size_t page, std::uint32_t value) noexcept {
  const std::uint32_t chosen = wrap_bank(value, bank_count());
  bank[page] = static_cast<std::uint16_t>(chosen == no_bank ? no_bank : chosen);
  sram_base[page] = no_sram;
}

void CartridgeSlot::select_bank16(std::size_t pair, std::uint32_t value) noexcept {
  // Wraps in 16 KB units, then splits into 8 KB banks: value 3 for pair 1 puts banks 6 and 7 in
  // pages 2 and 3.
  const std::uint32_t chosen = wrap_bank(value, bank_count() / 2);
  for (std::size_t half = 0; half < 2; ++half) {
    bank[2 * pair + half] = chosen == no_bank ? no_bank : static_cast<std::uint16_t>(2 * chosen + half);
    sram_base[2 * pair + half] = no_sram;
  }
}

void CartridgeSlot::set_initial(std::size_t page, std::uint32_t bank8) noexcept {
  // Does not wrap, unlike select_bank8: a start bank the image lacks leaves the page empty.
  // sram_base is not touched, as reset has just cleared it.
  bank[page] = bank8 < bank_count() ? static_cast<std::uint16_t>(bank8) : no_bank;
}

void CartridgeSlot::write_zemina25(std::uint8_t value) noexcept {
  select_bank8(0, 63);
  select_bank8(1, 63);
  for (std::size_t i = 0; i < 4; ++i) {
    // Banks run downwards, and the cast lets them pass below zero: 10 gives pages 2 to 5 banks 10,
    // 9, 8 and 7, while 0 continues with 255, which select_bank8 then wraps.
    select_bank8(2 + i, static_cast<std::uint8_t>(value - i));
  }
  select_bank8(6, static_cast<std::uint8_t>(value));
  select_bank8(7, static_cast<std::uint8_t>(value - 1));
}

void CartridgeSlot::write_zemina_port(std::uint8_t value) noexcept {
  // The low six bits are a 16 KB bank number; the top two choose how it is laid out. Below 0x80
  // the same 16 KB appears twice: 0x05 gives banks 10, 11, 10, 11.
  const std::uint32_t b = value & 0x3F;
  std::array<std::uint32_t, 4> banks{};  // pages 2 to 5, in 8 KB banks
  if (value < 0x80) {
    banks = {2 * b, 2 * b + 1, 2 * b, 2 * b + 1};
  } else if (value < 0xC0) {
    // An even and odd pair forms one 32 KB stretch, whichever of the two is named: 0x85 gives
    // banks 8, 9, 10, 11.
    banks = {2 * (b & 0x3E), 2 * (b & 0x3E) + 1, 2 * (b | 1), 2 * (b | 1) + 1};
  } else {
    // The second copy has its halves swapped: 0xC5 gives banks 10, 11, 11, 10.
    banks = {2 * b, 2 * b + 1, 2 * b + 1, 2 * b};
  }
  for (std::size_t i = 0; i < banks.size(); ++i) {
    select_bank8(2 + i, banks[i]);
  }
}

void CartridgeSlot::map_plain() noexcept {
  const std::int32_t first = start / 0x2000;
  const auto count = static_cast<std::int32_t>(bank_count());
  for (std::int32_t p = 0; p < 8; ++p) {
    const std::int32_t offset = p - first;
    if (offset >= 0 && offset < count) {
      bank[p] = static_cast<std::uint16_t>(offset);
    } else if (mirrored && count > 0) {
      // The cast keeps the low bits of a negative offset, so the image repeats below its start as
      // well. With two banks starting at 0x4000, page 1 has offset -1, and 0xFFFF & 1 shows bank
      // 1. Without mirroring such a page keeps the no_bank that reset gave it.
      const std::uint32_t wrapped = static_cast<std::uint16_t>(offset) & static_cast<std::uint32_t>(count - 1);
      bank[p] = wrapped < static_cast<std::uint32_t>(count) ? static_cast<std::uint16_t>(wrapped) : no_bank;
    }
  }
}

// Empties every page first, because most layouts below set only some of them. The contents of save
// memory are kept.
void CartridgeSlot::reset() noexcept {
  bank.fill(no_bank);
  sram_base.fill(no_sram);
  sram_write = 0;
  sram_write_base = 0;
  scc_enabled = 0;
  dac = 0x80;
  scc.reset();
  if (!has_image()) {
    return;
  }
  const std::uint32_t pairs = static_cast<std::uint32_t>(bank_count() / 2);
  switch (kind) {
    case MapperKind::none: map_plain(); break;
    case MapperKind::ascii8:
    case MapperKind::ascii8_sram2:
    case MapperKind::ascii8_sram8:
    case MapperKind::ascii8_sram32:
    case MapperKind::koei_sram8:
    case MapperKind::koei_sram32:
    case MapperKind::wizardry:
      for (std::size_t p = 2; p < 6; ++p) set_initial(p, 0);
      break;
    case MapperKind::ascii16:
    case MapperKind::ascii16_sram2:
    case MapperKind::ascii16_sram8:
      // Pages 2 and 3 show the first 16 KB, and pages 4 and 5 show it again.
      for (std::size_t p = 2; p < 6; ++p) set_initial(p, p & 1);
      break;
    case MapperKind::konami:
    case MapperKind::hai_no_majutsushi:
      for (std::size_t p = 2; p < 6; ++p) set_initial(p, static_cast<std::uint32_t>(p - 2));
      // Pages outside 0x4000 to 0xBFFF repeat those inside. The pairing must match the mirror
      // table in write_bank, or the copies would part at the first bank switch.
      bank[0] = bank[2];
      bank[1] = bank[3];
      bank[6] = bank[4];
      bank[7] = bank[5];
      break;
    case MapperKind::konami_scc:
      for (std::size_t p = 2; p < 6; ++p) select_bank8(p, static_cast<std::uint32_t>(p - 2));
      // Crossed the other way from the plain Konami layout: 2 and 3 repeat at 6 and 7, 4 and 5 at
      // 0 and 1, as in this kind's mirror table.
      bank[6] = bank[2];
      bank[7] = bank[3];
      bank[0] = bank[4];
      bank[1] = bank[5];
      break;
    case MapperKind::game_master2:
    case MapperKind::zemina80:
      for (std::size_t p = 2; p < 6; ++p) select_bank8(p, static_cast<std::uint32_t>(p - 2));
      break;
    case MapperKind::rtype:
      // Pages 2 and 3 get a fixed bank that write_bank never changes for this kind: with 24 banks
      // of 16 KB, the last one, 23.
      select_bank16(1, pairs >= 24 ? 23 : ((pairs - 1) & 0x17));
      select_bank16(2, 0);
      break;
    // Goes through the write path so that the layout for value 0 is defined once; the address
    // plays no part.
    case MapperKind::cross_blaim: write_bank(0x4000, 0); break;
    case MapperKind::harry_fox:
    case MapperKind::zemina126:
      select_bank16(1, 0);
      select_bank16(2, 1);
      break;
    case MapperKind::super_lode_runner:
      set_initial(4, 0);
      set_initial(5, 1);
      break;
    case MapperKind::zemina25: write_zemina25(63); break;
    case MapperKind::zemina90: write_zemina_port(0); break;
  }
}

// Restores the defaults of an empty slot, including the kind, start address, mirroring and save
// memory, which reset leaves alone.
void CartridgeSlot::clear() noexcept {
  image.clear();
  image.shrink_to_fit();
  kind = MapperKind::none;
  start = 0x4000;
  mirrored = true;
  by_crc = false;
  bank.fill(no_bank);
  sram_base.fill(no_sram);
  sram.clear();
  sram.shrink_to_fit();
  sram_mask = 0;
  sram_write = 0;
  sram_write_base = 0;
  scc_enabled = 0;
  dac = 0x80;
  scc = Scc{};
}

void CartridgeSlot::install(media::MsxCartridge checked) noexcept {
  image = std::move(checked.rom);
  // A mapper number outside the known kinds falls back to the plain layout.
  kind =
      checked.identity.mapper < mapper_kind_count ? static_cast<MapperKind>(checked.identity.mapper) : MapperKind::none;
  start = checked.identity.start;
  mirrored = checked.identity.mirrored;
  by_crc = checked.identity.by_crc;
  sram = std::move(checked.save_ram);
  sram_mask = checked.sram_mask;
  scc = Scc{};
  // Comes last, since the layout depends on the image, kind, start and mirroring set above.
  reset();
}

void CartridgeSlot::write_sram_kinds(std::uint16_t address, std::uint8_t value) noexcept {
  const std::size_t page = address >> 13;
  if (in(address, 0x6000, 0x7FFF)) {
    const std::size_t target = 2 + ((address >> 11) & 3);
    // The bit just above the image's bank numbers asks for save memory: with 16 banks, any value
    // with 0x10 set. Wizardry uses bit 7 whatever the image size.
    const std::uint64_t test = kind == MapperKind::wizardry ? 0x80 : bank_count();
    if ((value & test) != 0) {
      // Rounded up, so 2 KB still counts as one page and always gives offset 0. With 32 KB the
      // mask is 3, and value 0x12 gives offset 0x4000.
      const std::uint32_t pages = static_cast<std::uint32_t>((sram.size() + 0x1FFF) / 0x2000);
      const std::uint32_t mask = pages > 0 ? pages - 1 : 0;
      bank[target] = no_bank;
      sram_base[target] = (value & mask) * 0x2000u;
    } else {
      select_bank8(target, value);
    }
    return;
  }
  const bool koei = kind == MapperKind::koei_sram8 || kind == MapperKind::koei_sram32;
  // Save memory can be selected into pages 2 to 5, but takes writes only in 4 and 5, and for the
  // Koei kinds also in 2.
  if (sram_base[page] != no_sram && (page == 4 || page == 5 || (koei && page == 2))) {
    sram[sram_base[page] + (address & sram_mask)] = value;
  }
}

void CartridgeSlot::write_ascii16_sram(std::uint16_t address, std::uint8_t value) noexcept {
  const bool low = in(address, 0x6000, 0x67FF);
  if (low || in(address, 0x7000, 0x77FF)) {
    const std::size_t pair = low ? 1 : 2;
    // This one value stands for save memory; any other is a 16 KB image bank. Both halves get
    // offset 0, so they show the same bytes.
    if (value == 0x10) {
      for (std::size_t half = 0; half < 2; ++half) {
        bank[2 * pair + half] = no_bank;
        sram_base[2 * pair + half] = 0;
      }
    } else {
      select_bank16(pair, value);
    }
    return;
  }
  const std::size_t page = address >> 13;
  if ((page == 4 || page == 5) && sram_base[page] != no_sram) {
    // No base is added, since this kind selects save memory at offset 0 only.
    sram[address & sram_mask] = value;
  }
}

void CartridgeSlot::write_game_master2(std::uint16_t address, std::uint8_t value) noexcept {
  std::size_t page = 0;
  if (in(address, 0x6000, 0x6FFF)) {
    page = 3;
  } else if (in(address, 0x8000, 0x8FFF)) {
    page = 4;
  } else if (in(address, 0xA000, 0xAFFF)) {
    page = 5;
    // The write that selects page 5 also opens or closes save memory for writing: its bit 4 is the
    // one tested below to put save memory in the page.
    sram_write = (value >> 4) & 1;
  } else {
    if (in(address, 0xB000, 0xBFFF) && sram_write != 0) {
      // The mask relies on the save memory's size being a power of two. With a base of 0x1000, a
      // write to 0xB123 lands at 0x1123.
      sram[((address & 0x0FFF) | sram_write_base) & (sram.size() - 1)] = value;
    }
    return;
  }
  if ((value & 0x10) != 0) {
    // Bit 5 picks the 4 KB half: 0x20 * 0x80 is 0x1000, otherwise 0.
    sram_write_base = (value & 0x20) * 0x80u;
    bank[page] = no_bank;
    sram_base[page] = sram_write_base;
  } else {
    // Four bits reach 16 banks; one past the image is not wrapped but leaves the page empty.
    const std::uint32_t chosen = value & 0x0F;
    bank[page] = chosen < bank_count() ? static_cast<std::uint16_t>(chosen) : no_bank;
    sram_base[page] = no_sram;
  }
}

void CartridgeSlot::write_bank(std::uint16_t address, std::uint8_t value) noexcept {
  if (!has_image()) {
    return;
  }
  switch (kind) {
    case MapperKind::none:
    case MapperKind::super_lode_runner:
    // Its banks are switched by write_zemina_port, not by memory writes.
    case MapperKind::zemina90: break;
    case MapperKind::ascii8:
      // Address bits 11 and 12 pick the page: writes from 0x6000, 0x6800, 0x7000 and 0x7800 set
      // pages 2, 3, 4 and 5.
      if (in(address, 0x6000, 0x7FFF)) select_bank8(2 + ((address >> 11) & 3), value);
      break;
    case MapperKind::ascii8_sram2:
    case MapperKind::ascii8_sram8:
    case MapperKind::ascii8_sram32:
    case MapperKind::koei_sram8:
    case MapperKind::koei_sram32:
    case MapperKind::wizardry: write_sram_kinds(address, value); break;
    case MapperKind::ascii16:
      if (in(address, 0x6000, 0x67FF)) select_bank16(1, value);
      if (in(address, 0x7000, 0x77FF)) select_bank16(2, value);
      break;
    case MapperKind::ascii16_sram2:
    case MapperKind::ascii16_sram8: write_ascii16_sram(address, value); break;
    case MapperKind::konami:
    case MapperKind::hai_no_majutsushi:
      if (in(address, 0x6000, 0xBFFF)) {
        const std::size_t page = address >> 13;
        const std::uint64_t count = bank_count();
        // A bank past the image is cut to five bits and tried once more. With 16 banks, 0x25 shows
        // bank 5, but 0x12 stays 18 and shows nothing.
        const std::uint32_t chosen = value < count ? value : value & 0x1Fu;
        const std::uint16_t shown = chosen < count ? static_cast<std::uint16_t>(chosen) : no_bank;
        // Only entries 3 to 5 are used, because the range starts at 0x6000; page 2 and its copy in
        // page 0 keep their bank from reset.
        static constexpr std::array<std::size_t, 8> mirror = {0, 0, 0, 1, 6, 7, 0, 0};
        bank[page] = shown;
        bank[mirror[page]] = shown;
      } else if (kind == MapperKind::hai_no_majutsushi && in(address, 0x5000, 0x5FFF)) {
        dac = value;
      }
      break;
    case MapperKind::konami_scc:
      if (in(address, 0x9000, 0x97FF)) {
        // This write is not consumed here: the test below matches the same addresses, so 0x3F both
        // enables the SCC and selects bank 63, wrapped, for page 4.
        scc_enabled = (value & 0x3F) == 0x3F ? 1 : 0;
      }
      // Selects the 2 KB from 0x5000, 0x7000, 0x9000 and 0xB000, one window for each of pages 2 to
      // 5.
      if (in(address, 0x5000, 0xBFFF) && (address & 0x1800) == 0x1000) {
        const std::size_t page = address >> 13;
        static constexpr std::array<std::size_t, 8> mirror = {0, 0, 6, 7, 0, 1, 0, 0};
        select_bank8(page, value);
        bank[mirror[page]] = bank[page];
        sram_base[mirror[page]] = no_sram;
      }
      break;
    case MapperKind::game_master2: write_game_master2(address, value); break;
    case MapperKind::rtype:
      // With bit 4 set, bit 3 is dropped, so banks 24 to 31 repeat 16 to 23: 0x1C selects 0x14.
      if (in(address, 0x4000, 0x7FFF)) select_bank16(2, (value & 0x10) != 0 ? value & 0x17 : value & 0x1F);
      break;
    case MapperKind::cross_blaim:
      // The value alone decides. 0 and 1 show 16 KB bank 1 at 0x8000 and repeat it in the outer
      // pairs; 2 and 3 show that bank at 0x8000 and empty the outer pages.
      if ((value & 3) < 2) {
        select_bank16(1, 0);
        select_bank16(0, 1);
        select_bank16(2, 1);
        select_bank16(3, 1);
      } else {
        select_bank16(1, 0);
        select_bank16(2, value & 3);
        for (std::size_t p : {0, 1, 6, 7}) {
          bank[p] = no_bank;
          sram_base[p] = no_sram;
        }
      }
      break;
    case MapperKind::harry_fox:
      // Each half has its own switch: the lower shows 16 KB bank 0 or 2, the upper bank 1 or 3.
      if (in(address, 0x6000, 0x6FFF)) select_bank16(1, 2 * (value & 1u));
      if (in(address, 0x7000, 0x7FFF)) select_bank16(2, 2 * (value & 1u) + 1);
      break;
    case MapperKind::zemina25:
      if (address == 0x0000) write_zemina25(value);
      break;
    case MapperKind::zemina80:
      if (in(address, 0x4000, 0x4003)) select_bank8(2 + (address & 3), value);
      break;
    case MapperKind::zemina126:
      if (address == 0x4000) select_bank16(1, value);
      if (address == 0x4001) select_bank16(2, value);
      break;
  }
}

// A loaded state can hold selections that do not fit the cartridge in the slot; those pages become
// empty instead of indexing past the image or save memory.
void CartridgeSlot::after_load() noexcept {
  const std::uint64_t count = bank_count();
  for (std::uint16_t& b : bank) {
    if (b != no_bank && b >= count) {
      b = no_bank;
    }
  }
  for (std::uint32_t& base : sram_base) {
    // Tests the furthest byte a page can reach, base plus mask, in 64 bits so that the sum cannot
    // wrap. With empty save memory every base is dropped.
    if (base != no_sram && std::uint64_t{base} + sram_mask >= sram.size()) {
      base = no_sram;
    }
  }
  // Leaves 0 or 0x1000, the two values write_game_master2 can set.
  sram_write_base &= 0x1000;
  if (sram.empty()) {
    sram_write = 0;
  }
  if (kind == MapperKind::konami_scc && has_image()) {
    scc.sanitize();
  }
}

}  // namespace plena::cores::msx
