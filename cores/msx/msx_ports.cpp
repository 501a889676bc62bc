/*
 * Decodes the Z80's I/O ports and hands each access to the chip behind it. write_port and
 * read_port are chains of tests in which the first match returns; optional devices are also tested
 * by their flags, so the ports of an absent one fall through, and an undecoded read gives 0xFF. A
 * PPI write reaches furthest, since write_ppi then refreshes the slot map, the key click and the
 * tape. Times are CPU clock counts, scaled by six for the video chip.
 */
#include "cores/msx/msx_machine.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::uint8_t vdp_base = 0x98;
constexpr std::uint8_t ppi_base = 0xA8;
constexpr std::uint32_t master_per_cpu = 6;

}  // namespace

void MsxMachine::write_port(std::uint8_t port, std::uint8_t value, std::uint64_t t) {
  // Cartridges see every write first and do not claim it, so a chip decoded below at the same port
  // still receives the value.
  for (CartridgeSlot& cartridge : cartridges) {
    cartridge.offer_port(port, value);
  }
  if (port == CartridgeSlot::bank_port) [[unlikely]] {
    update_cartridge_pages();
  }
  if (port >= vdp_base && port < vdp_base + vdp_ports) {
    vdp.write_port(port, value, t * master_per_cpu);
    return;
  }
  if (port >= 0xFC && mapper_segments != 0) {
    // Ports 0xFC to 0xFF set pages 0 to 3. With a mask of 0x07, writing 0x0A to 0xFD puts segment
    // 2 in page 1.
    mapper[port - 0xFC] = value & mapper_mask;
    update_slot_map();
    return;
  }
  if ((port == 0xB4 || port == 0xB5) && has_rp5c01 != 0) {
    if (port == 0xB4) {
      rtc_latch = value & 0x0F;
    } else {
      rtc.write(rtc_latch & 0x0F, value, t);
    }
    return;
  }
  if (port >= 0xD8 && port <= 0xDB && has_kanji != 0) {
    write_kanji(port, value);
    return;
  }
  if ((port == 0x7C || port == 0x7D) && has_ym2413 != 0) {
    // The FM chip is run up to this moment first, so that sound before the write still uses the
    // old registers.
    run_fm(t);
    fm.write(port, value);
    return;
  }
  if (port == 0xF4 && has_reset_status != 0) {
    // Only bit 7 is stored; the others read back as ones, so 0x00 gives 0x7F and 0x80 gives 0xFF.
    reset_status = value | 0x7F;
    return;
  }
  if (port == 0xA0) {
    // The whole byte is kept because a number above 15 selects no register: after 0x1E, data
    // writes are dropped and reads give 0xFF, though the low four bits say 14.
    psg_latch = value;
    psg.select(value & 0x0F);
    return;
  }
  if (port == 0xA1) {
    if (psg_latch <= 15) {
      psg.write_register(value, t - frame_start);
    }
    return;
  }
  if (port >= ppi_base && port < ppi_base + ppi_ports) {
    write_ppi(port, value, t);
  }
}

void MsxMachine::write_ppi(std::uint8_t port, std::uint8_t value, std::uint64_t t) {
  ppi.write(port, value);
  update_slot_map();
  // An upper port C programmed as input floats high, which holds the click line up.
  const bool level = (ppi.control & 0x08) != 0 || (ppi.latch_c & 0x80) != 0;
  if (level != click) {
    // The sound chips run up to t while the old click level still holds; only then does the level
    // change.
    run_sound_chips(t);
    click = level;
    update_sound_level(t);
  }
  sync_tape(t);
}

void MsxMachine::write_kanji(std::uint8_t port, std::uint8_t value) {
  const bool high_half = port >= 0xDA;
  if (high_half && kanji_rom.size() <= 0x20000) {
    return;
  }
  kanji_level = high_half ? 1 : 0;
  const std::uint32_t bits = value & 0x3F;
  if ((port & 1) == 0) {
    // Even ports set address bits 5 to 10 and odd ports bits 11 to 16, and both clear the low
    // five: 0x01 to 0xD8 and 0x02 to 0xD9 give 0x1020, the start of a 32-byte character.
    kanji_address = (kanji_address & 0x1F800) | bits << 5;
  } else {
    kanji_address = (kanji_address & 0x007E0) | bits << 11;
  }
}

std::uint8_t MsxMachine::read_kanji(std::uint8_t port) {
  const std::uint8_t level = port == 0xDB ? 1 : 0;
  if (kanji_level != level) {
    return 0xFF;
  }
  const std::uint64_t at = kanji_address + (level != 0 ? 0x20000u : 0u);
  const std::uint8_t value = at < kanji_rom.size() ? kanji_rom[at] : 0xFF;
  // Only the low five bits advance, so reading wraps inside the character: 0x103F is followed by
  // 0x1020.
  kanji_address = (kanji_address & ~0x1Fu) | ((kanji_address + 1) & 0x1F);
  return value;
}

std::uint8_t MsxMachine::read_port(std::uint8_t port, std::uint64_t t) {
  if (port >= vdp_base && port < vdp_base + vdp_ports) {
    return vdp.read_port(port, t * master_per_cpu);
  }
  if (port >= 0xFC && mapper_segments != 0) {
    // Bits outside the mask read as ones: segment 2 with a mask of 0x07 reads 0xFA.
    return static_cast<std::uint8_t>(~mapper_mask | mapper[port & 3]);
  }
  if (port == 0xB5 && has_rp5c01 != 0) {
    return rtc.read(rtc_latch & 0x0F, t);
  }
  if ((port == 0xD9 || port == 0xDB) && has_kanji != 0) {
    return read_kanji(port);
  }
  if (port == 0xF4 && has_reset_status != 0) {
    return reset_status;
  }
  if (port == 0xA2) {
    return read_psg(t);
  }
  if (port >= ppi_base && port < ppi_base + ppi_ports) {
    switch (port & 3) {
      case 0: return (ppi.control & 0x10) != 0 ? 0xFF : ppi.latch_a;
      case 1: return (ppi.control & 0x02) != 0 ? read_keyboard() : ppi.latch_b;
      case 2: {
        const std::uint8_t upper = (ppi.control & 0x08) != 0 ? 0xF0 : (ppi.latch_c & 0xF0);
        const std::uint8_t lower = (ppi.control & 0x01) != 0 ? 0x0F : (ppi.latch_c & 0x0F);
        return upper | lower;
      }
      default: return 0xFF;
    }
  }
  return 0xFF;
}

std::uint8_t MsxMachine::read_keyboard() {
  // With the lower half of port C as input the row lines float high, which makes row 15, a row
  // without keys.
  const std::size_t row = (ppi.control & 0x01) != 0 ? 15 : (ppi.latch_c & 0x0F);
  if (row >= 11) {
    return 0xFF;
  }
  rows_read |= static_cast<std::uint16_t>(1u << row);
  if (!bios_scan_reading()) program_rows_read |= static_cast<std::uint16_t>(1u << row);
  const bool in_layout = keyboard != nullptr && row < keyboard->rows;
  // A set bit in rows is a pressed key, while the matrix reads pressed keys as 0, hence the
  // inversion.
  return in_layout ? static_cast<std::uint8_t>(~rows[row]) : 0xFF;
}

bool MsxMachine::bios_scan_reading() const {
  // The BIOS scans the rows from its interrupt routine in the main ROM, the interrupted
  // program's return address still on the stack (some BIOSes let the interrupts in again
  // meanwhile). Reads from other code, or from the ROM outside that routine (SNSMAT,
  // GTSTCK), are a program's own.
  if (!current[0].main_bios || cpu.pc >= 0x4000) return false;
  if (!interrupt_seen) return true;
  const auto pushed =
      static_cast<std::uint16_t>(peek(interrupt_sp) | peek(static_cast<std::uint16_t>(interrupt_sp + 1)) << 8);
  // Once the routine returns, SP lies above interrupt_sp. Comparing the stored address as well
  // rules out a stack that has since been overwritten with something else.
  return cpu.sp <= interrupt_sp && pushed == interrupt_return;
}

std::uint8_t MsxMachine::read_psg(std::uint64_t t) {
  if (psg_latch > 15) {
    return 0xFF;
  }
  if (psg.selected() == 14) {
    // The tape must be caught up to t before its level is sampled into bit 7.
    sync_tape(t);
    const std::uint8_t r15 = psg.psg().registers[15];
    const std::uint8_t lines = joystick_lines[(r15 & 0x40) != 0 ? 1 : 0] & 0x3F;
    const std::uint8_t input =
        static_cast<std::uint8_t>(((tape_level ? 1u : 0u) << 7 | (jis_keyboard & 1u) << 6 | lines) ^ 0x3F);
    psg.set_port_a_input(input);
  }
  return psg.read_register();
}

}  // namespace plena::cores::msx
