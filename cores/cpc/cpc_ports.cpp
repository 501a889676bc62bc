/*
 * Routes the processor's port reads and writes to the Gate Array, CRTC, PPI, ROM select and disk
 * controller. Each access first brings the video up to its own time, so that what was drawn before
 * it keeps the old settings. The keyboard and sound chip sit behind the PPI: port C picks the row
 * and the bus function, port A carries the data. Reads of the keyboard also feed the counters that
 * pace automatic typing.
 */
#include "cores/cpc/cpc_machine.hpp"

// Every CPC device decodes a single address line held low, so one access can reach several
// devices: writes go to each that matches, reads AND their bytes together.
namespace plena::cores::cpc {

namespace {

// A set bit in the PPI control word makes that port, or half of port C, an input.
constexpr std::uint8_t control_c_lower_input = 0x01;
constexpr std::uint8_t control_b_input = 0x02;
constexpr std::uint8_t control_c_upper_input = 0x08;
constexpr std::uint8_t control_a_input = 0x10;

bool line_low(std::uint16_t port, unsigned line) { return (port & (1u << line)) == 0; }

}  // namespace

void CpcMachine::scan_keyboard(bool by_cpu) {
  // With the low half of port C as input no row is selected, and 15 stands for that: it is past
  // the last row, so the value stays 0xFF, no key down. Pressed keys read as 0, hence the
  // inversion.
  const unsigned row = (ppi.control & control_c_lower_input) != 0 ? 15 : ppi.latch_c & 0x0F;
  std::uint8_t value = 0xFF;
  if (row < 10 && keyboard_layout != nullptr && row < keyboard_layout->rows) {
    value = static_cast<std::uint8_t>(~key_matrix[row]);
  }
  ay.set_port_a_input(value);
  // Writes to the PPI only refresh the row's value; just the processor's own reads count as
  // scanning.
  if (by_cpu) {
    rows_scanned = static_cast<std::uint16_t>(rows_scanned | (1u << row));
    // The firmware scans from the lower ROM (its tape routines test ESC there too); BASIC
    // asks the firmware, so any other reader is a program with its own routine.
    if (!gate_array.lower_rom_enabled || cpu.pc > 0x3FFF) {
      program_rows = static_cast<std::uint16_t>(program_rows | (1u << row));
    }
    // A scan counts only when it starts at row 0 and reaches row 9 with all ten rows seen. A lone
    // read of row 9 leaves 0x200, not 0x3FF, and counts nothing.
    if (row == 0) scan_rows = 0;
    if (row < 10) scan_rows = static_cast<std::uint16_t>(scan_rows | (1u << row));
    if (row == 9 && scan_rows == 0x3FF) {
      ++keyboard_scans;
      scan_rows = 0;
    }
  }
}

void CpcMachine::write_gate_array(std::uint16_t port, std::uint8_t value) {
  if ((value & 0xC0) == 0xC0) {
    if (ram_extra_banks > 0) {
      ram_config = value & 0x3F;
      apply_ram_config();
    }
    return;
  }
  if (line_low(port, 14)) {
    return;
  }
  // While the ASIC is locked, the same values fall through to the mode and ROM case below.
  if (has_asic && asic.unlocked && (value & 0xE0) == 0xA0) {
    asic.rmr2 = value & 0x1F;
    apply_ram_config();
    return;
  }
  switch (value >> 6) {
    case 2:
      gate_array.requested_mode = value & 3;
      // The ROM bits disable when set: 0x8C selects mode 0 and turns both ROMs off.
      gate_array.lower_rom_enabled = (value & 0x04) == 0;
      gate_array.upper_rom_enabled = (value & 0x08) == 0;
      if ((value & 0x10) != 0) {
        gate_array.line_counter = 0;
        gate_array.interrupt_pending = false;
      }
      apply_ram_config();
      break;
    // A pen or its ink leaves the memory map as it is.
    case 1: {
      const std::uint8_t pen = gate_array.pen;
      gate_array.ink[pen] = value & 0x1F;
      gate_array.colour[pen] = hardware_colours[value & 0x1F];
      if (has_asic) asic.set_ink(pen, value & 0x1F);
      break;
    }
    default: gate_array.pen = (value & 0x10) != 0 ? GateArray::border : value & 0x0F; break;
  }
}

void CpcMachine::serve_psg_bus(std::uint64_t t) {
  // Function 3 selects a register and 2 writes it; reading, function 1, is left to psg_read_value.
  const std::uint8_t function = ppi.latch_c >> 6;
  const std::uint8_t port_a = (ppi.control & control_a_input) != 0 ? 0xFF : ppi.latch_a;
  if (function == 3) {
    ay.select(port_a & 0x0F);
  } else if (function == 2 && (ppi.control & control_c_upper_input) == 0) {
    ay.write_register(port_a, frame_time(t));
  }
}

void CpcMachine::write_ppi(std::uint16_t port, std::uint8_t value, std::uint64_t t) {
  // The latches must change first, since the sound bus, the keyboard row and the tape are then all
  // worked out from them.
  ppi.write(port >> 8, value, !has_asic);
  serve_psg_bus(t);
  scan_keyboard(false);
  sync_tape(t);
}

void CpcMachine::write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t) {
  // Only the Gate Array (a pen selection aside) and the CRTC change what the video draws;
  // the PPI, the AY behind it, the ROM select and the disk need no more than the steps the
  // processor could notice.
  if ((line_low(port, 15) && (value & 0xC0) != 0) || (line_low(port, 14) && line_low(port, 9))) {
    catch_up_video(t);
  } else {
    catch_up_video_events(t);
  }
  if (line_low(port, 15)) {
    write_gate_array(port, value);
  }
  if (line_low(port, 14) && line_low(port, 9)) {
    if (!line_low(port, 8)) {
      crtc.write_register(value);
    } else {
      // The unlock logic gets the whole byte, before the selection cuts it to five bits.
      if (has_asic) asic.feed_unlock(value);
      crtc.selected = value & 0x1F;
    }
  }
  if (line_low(port, 13)) {
    upper_rom_select = value;
    apply_ram_config();
  }
  if (line_low(port, 11)) {
    write_ppi(port, value, t);
  }
  if (fdc && line_low(port, 10) && line_low(port, 7)) {
    if (!line_low(port, 8)) {
      // The access time is what disk_at_work measures from; switching the motor does not renew it.
      fdc->last_access_at = t;
      fdc->accessed = true;
      fdc->fdc.write_data(value, t);
    } else {
      fdc->set_motor((value & 1) != 0, t);
    }
  }
}

std::uint8_t CpcMachine::psg_read_value() {
  const std::uint8_t selected = ay.selected() & 0x0F;
  if (has_asic) {
    // Register 14 is the keyboard port, and bit 6 of register 7 clear makes it an input. The row
    // is scanned again here so that the read sees the matrix as it is now.
    if (selected == 14 && (ay.psg().registers[7] & 0x40) == 0) scan_keyboard(true);
    if ((ppi.control & control_a_input) == 0) return ppi.latch_a;
    return ay.read_register();
  }
  if ((ppi.latch_c >> 6) != 1 || (ppi.control & control_c_upper_input) != 0) {
    return 0xFF;
  }
  if (selected == 14) scan_keyboard(true);
  return ay.read_register();
}

std::uint8_t CpcMachine::read_ppi(std::uint16_t port, std::uint64_t t) {
  // The tape level must be that of time t before port B reports it.
  sync_tape(t);
  switch ((port >> 8) & 3) {
    case 0: {
      const std::uint8_t value = psg_read_value();
      if ((ppi.control & control_a_input) != 0) return value;
      return has_asic ? value : value & ppi.latch_a;
    }
    case 1:
      if (tape_supported) accelerate_tape_loop(t);
      if (has_asic || (ppi.control & control_b_input) != 0) {
        // Bit 7 is the tape level and bit 0 the vertical sync: both set give 0xE1, plus the bits
        // in port_b_fixed.
        return static_cast<std::uint8_t>((tape_level ? 0x80 : 0) | 0x60 | port_b_fixed | (crtc.vsync ? 1 : 0));
      }
      return ppi.latch_b;
    case 2: {
      std::uint8_t value = ppi.latch_c;
      // Halves set as input read as ones: a latch of 0x45 with the low half as input gives 0x4F.
      if ((ppi.control & control_c_lower_input) != 0) value |= 0x0F;
      if ((ppi.control & control_c_upper_input) != 0) value |= 0xF0;
      return value;
    }
    default: return 0xFF;
  }
}

std::uint8_t CpcMachine::read_port(std::uint16_t port, std::uint64_t t) {
  if (line_low(port, 14) && !line_low(port, 9)) {
    catch_up_video(t);
  } else {
    catch_up_video_events(t);
  }
  // With no device answering, the read gives 0xFF, which is also the neutral start for the AND.
  std::uint8_t value = 0xFF;
  if (line_low(port, 14) && !line_low(port, 9)) {
    value &= !line_low(port, 8) ? crtc.read_register() : crtc.read_status();
  }
  if (line_low(port, 11)) {
    value &= read_ppi(port, t);
  }
  if (fdc && line_low(port, 10) && !line_low(port, 9) && !line_low(port, 8) && line_low(port, 7)) {
    fdc->last_access_at = t;
    fdc->accessed = true;
    if ((port & 1) != 0) {
      value &= fdc->fdc.read_data(t);
    } else {
      // The controller is run up to t first, or the status would be that of an earlier moment.
      fdc->fdc.run_to(t);
      value &= fdc->fdc.main_status.bits;
    }
  }
  return value;
}

}  // namespace plena::cores::cpc
