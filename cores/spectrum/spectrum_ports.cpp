#include <span>

#include "cores/spectrum/spectrum_machine.hpp"

namespace plena::cores::spectrum {

namespace {

// Four I/O T-states, each contended in turn: what a port outside the ULA costs when its
// high byte addresses contended memory.
std::uint32_t four_contended(const SpectrumBus& bus, std::uint64_t t) {
  std::uint32_t total = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t wait = bus.delay_at(t);
    total += wait;
    t += wait + 1;
  }
  return total;
}

}  // namespace

std::uint32_t SpectrumMachine::write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t) {
  const UlaModel& model = ula.model;
  const bool high_contended = page_contended[port >> 14] && model.contend_io;
  const std::uint64_t h = t + (high_contended ? bus.delay_at(t) : 0) + 1;
  const bool scheme_128 = paging_scheme == PagingScheme::spectrum128;
  const bool scheme_plus = paging_scheme == PagingScheme::plus3 || paging_scheme == PagingScheme::scorpion;
  const bool locked = (paging & 0x20) != 0;
  if (((scheme_128 && (port & 0x8002) == 0) || (scheme_plus && (port & 0xC002) == 0x4000)) && !locked) {
    if (((paging ^ value) & 0x08) != 0) {
      ula.catch_up(h);
    }
    paging = value;
    apply_paging();
  }
  if (scheme_plus && (port & 0xF002) == 0x1000) {
    // The Scorpion's lock holds port 0x7FFD alone: its 48 ROM pages the service ROM through
    // 0x1FFD to report every error, with the lock set since the 48 BASIC was chosen.
    if (!locked || paging_scheme == PagingScheme::scorpion) {
      paging2 = value;
      apply_paging();
      if (fdc) {
        fdc->set_motor((value & 0x08) != 0, frame_start + h);
      }
    }
  } else if (fdc && (port & 0xF002) == 0x3000) {
    fdc->accessed = true;
    fdc->last_access_at = frame_start + h;
    fdc->fdc.write_data(value, frame_start + h);
  }
  if (uspeech) {
    uspeech->write(port, value, h);
  }
  if (beta) {
    beta->write_port(port, value, frame_start + h);
  }
  if (ay) {
    if ((port & 0xC002) == 0x8000) {
      ay->write_register(value, h);
    } else if ((port & 0xC002) == 0xC000) {
      ay->select(value & 0x0F);
    }
  }
  const bool ula_port = (port & model.ula_port_mask) == model.ula_port_value;
  if (ula_port) {
    advance_tape(frame_start + h);
    ula.write_port_fe(value, h);
  }
  if (!model.contend_io) {
    return 0;
  }
  if (ula_port) {
    return (page_contended[port >> 14] ? bus.delay_at(t) : 0) + bus.delay_at(h);
  }
  return page_contended[port >> 14] ? four_contended(bus, t) : 0;
}

bool SpectrumMachine::gun_light(const LightGun& gun, std::uint64_t t, int mode) {
  return ula.light_at(gun.x, gun.y, t, mode);
}

bool SpectrumMachine::program_reads_keys() const {
  // The 48K ROM's KEY-SCAN, called by the frame interrupt's KEYBOARD (returning to 0x02C2) or
  // by INKEY$, and BASIC's IN. The ROM also reads the port for its BREAK test and its tape routines, and the
  // 128 editors' ROMs only through that interrupt: none of those wait for a key. Code in RAM
  // or a cartridge reads for itself.
  constexpr std::uint16_t key_scan = 0x028E;
  constexpr std::uint16_t key_scan_end = 0x02BF;
  constexpr std::uint16_t after_keyboard_call = 0x02C2;
  // BASIC's IN function reads the port for the program with its IN A,(C) at 0x34A8.
  constexpr std::uint16_t basic_in = 0x34A8;
  if (cpu.pc >= 0x4000 || cartridge) return true;
  if ((pc_watch[load_routine >> 8] & watch_rom_trap) == 0) return false;
  if (cpu.pc == basic_in + 2) return peek(basic_in) == 0xED && peek(basic_in + 1) == 0x78;
  if (cpu.pc < key_scan || cpu.pc >= key_scan_end) return false;
  const auto caller = static_cast<std::uint16_t>(peek(cpu.sp) | peek(static_cast<std::uint16_t>(cpu.sp + 1)) << 8);
  return caller != after_keyboard_call;
}

bool SpectrumMachine::rom_tape_loader_reads() const {
  // LD-BYTES (0x0556) and its edge routine LD-EDGE-1, whose last byte is at 0x0604: both
  // read the port, the space row with the EAR bit, while the ROM waits for a tape.
  constexpr std::uint16_t ld_bytes = 0x0556;
  constexpr std::uint16_t ld_edge_end = 0x0605;
  return cpu.pc >= ld_bytes && cpu.pc < ld_edge_end && (pc_watch[load_routine >> 8] & watch_rom_trap) != 0;
}

void SpectrumMachine::note_last_key_read() {
  // The frame interrupt's scan refreshes LAST_K only with the interrupts on. BASIC reads it
  // through PEEK (the PC past its LD A,(BC) at 0x34AF); the ROM's other reads are its own
  // key waits. Code in RAM reads for itself; a cartridge's machine has no such scan.
  constexpr std::uint8_t ld_a_bc = 0x0A;
  if (!cpu.iff1 || cartridge) return;
  const bool basic_peek = cpu.pc == basic_peek_read + 1 && (pc_watch[load_routine >> 8] & watch_rom_trap) != 0 &&
                          peek(basic_peek_read) == ld_a_bc;
  if (cpu.pc >= 0x4000 || basic_peek) ula.note_program_rows(0xFF);
}

void SpectrumMachine::note_key_flag_read() {
  // The ROM's own reads of FLAGS serve its editor and its printing; in IM 2 or with the
  // interrupts off nothing sets the flag for the program.
  if (cpu.iff1 && cpu.im == 1 && !cartridge && cpu.pc >= 0x4000) ula.note_interrupt_key_wait();
}

std::uint8_t SpectrumMachine::keys_down(std::uint8_t high) const {
  std::uint8_t keys = 0;
  const unsigned row_count = keyboard != nullptr ? keyboard->rows : 8;
  for (unsigned row = 0; row < row_count && row < 8; ++row) {
    if ((high & (1u << row)) == 0) {
      keys |= rows[row];
    }
  }
  return keys;
}

std::uint8_t SpectrumMachine::read_ula_port(std::uint16_t port, std::uint64_t t) {
  if (tape.inserted) {
    detect_loader(t);
    accelerate_edge(t);
  }
  const std::uint8_t high = static_cast<std::uint8_t>(port >> 8);
  ula.note_rows_read(static_cast<std::uint8_t>(~high));
  if (program_reads_keys()) {
    ula.note_program_rows(static_cast<std::uint8_t>(~high));
  } else if (rom_tape_loader_reads()) {
    ula.note_tape_loader_read();
  }
  std::uint8_t value = static_cast<std::uint8_t>(~keys_down(high) | 0xE0);
  value &= ula.ear_default;
  if (ula.tape_level != 0) {
    value ^= 0x40;
  }
  for (const LightGun& gun : std::span(guns).first(gun_count)) {
    const bool sinclair1 = gun.kind == LightGunKind::gunstick_sinclair1 && (port & 0x1000) == 0;
    const bool sinclair2 = gun.kind == LightGunKind::gunstick_sinclair2 && (port & 0x0800) == 0;
    if ((sinclair1 || sinclair2) && gun.trigger) {
      value &= static_cast<std::uint8_t>(~0x01);
      if (gun_light(gun, t, 0)) {
        value &= static_cast<std::uint8_t>(~0x04);
      }
    } else if (gun.kind == LightGunKind::magnum) {
      const bool light = gun_light(gun, t, 1);
      value = static_cast<std::uint8_t>((value & ~0x40) | (gun.trigger == light ? 0x40 : 0));
    }
  }
  return value;
}

chips::Z80BusRead SpectrumMachine::read_port(std::uint16_t port, std::uint64_t t) {
  const UlaModel& model = ula.model;
  const bool high_contended = page_contended[port >> 14] && model.contend_io;
  const bool ula_port = (port & model.ula_port_mask) == model.ula_port_value;
  std::uint64_t sample = t + 3;
  if (ula_port) {
    const std::uint64_t u = t + (high_contended ? bus.delay_at(t) : 0) + 1;
    sample = u + (model.contend_io ? bus.delay_at(u) : 0) + 2;
  } else if (high_contended) {
    sample = t + 3 + four_contended(bus, t);
  }
  const auto wait = static_cast<std::uint32_t>(sample - t - 3);

  bool answered = false;
  std::uint8_t value = 0xFF;
  const auto answer = [&](std::uint8_t byte) {
    value = answered ? static_cast<std::uint8_t>(value & byte) : byte;
    answered = true;
  };
  if (ula_port) {
    answer(read_ula_port(port, sample));
  }
  if (ay && ((port & 0xC002) == 0xC000 || (paging_scheme == PagingScheme::plus3 && (port & 0xC002) == 0x8000))) {
    std::uint8_t byte = ay->read_register();
    for (const LightGun& gun : std::span(guns).first(gun_count)) {
      if ((ay->selected() & 15) != 14 || gun.kind != LightGunKind::magnum_aux) continue;
      byte = 0xFF;
      if (gun.trigger) {
        byte &= static_cast<std::uint8_t>(~0x20);
      }
      if (!gun_light(gun, sample, 1)) {
        byte &= static_cast<std::uint8_t>(~0x10);
      }
    }
    answer(byte);
  }
  if (mouse_present) {
    if ((port & 0x0121) == 0x0001) {
      answer(mouse_buttons);
    } else if ((port & 0x0521) == 0x0101) {
      answer(mouse_x);
    } else if ((port & 0x0521) == 0x0501) {
      answer(mouse_y);
    }
  }
  if (fdc && (port & 0xE002) == 0x2000) {
    const std::uint64_t at = frame_start + sample;
    fdc->accessed = true;
    fdc->last_access_at = at;
    if ((port & 0x3000) == 0x2000) {
      fdc->fdc.run_to(at);
      answer(fdc->fdc.main_status.bits);
    } else {
      answer(fdc->fdc.read_data(at));
    }
  }
  if (mikroplus_active && (port & 0xFF) == 0xDF) {
    const std::uint64_t b = mikroplus_bits;
    std::uint8_t byte = 0xFF;
    if ((b & 0x01) != 0) byte &= static_cast<std::uint8_t>(~0x01);
    if ((b & 0x02) != 0) byte &= static_cast<std::uint8_t>(~0x02);
    if ((b & 0x08) != 0) byte &= static_cast<std::uint8_t>(~0x04);
    if ((b & 0x04) != 0) byte &= static_cast<std::uint8_t>(~0x08);
    if ((b & 0x10) != 0) byte &= static_cast<std::uint8_t>(~0x10);
    answer(byte);
  }
  if (uspeech) {
    if (port == 0x0038) {
      uspeech->paged = !uspeech->paged;
    } else if (port == 0x1000 && uspeech->paged) {
      answer(uspeech->read_busy(sample));
    }
  }
  if (beta) {
    // The interface drives the whole data bus: nothing else mixes in.
    if (const auto byte = beta->read_port(port, frame_start + sample)) {
      answer(*byte);
      return {value, wait};
    }
  }
  const bool devices_answered = answered;
  if (!answered) {
    const bool floats = (port & model.floating_port_mask) == model.floating_port_value;
    value = floats ? ula.floating_bus(sample) : 0xFF;
  }
  std::uint8_t inputs = 0;
  bool matched = false;
  for (std::uint64_t i = 0; i < port_input_count; ++i) {
    if ((port & port_inputs[i].mask) == port_inputs[i].value) {
      inputs |= port_inputs[i].bits;
      matched = true;
    }
  }
  for (const LightGun& gun : std::span(guns).first(gun_count)) {
    const bool decoded = (port & gun.port_mask) == gun.port_value;
    if (gun.kind == LightGunKind::gunstick && (decoded || (port & 0xFF) == 0xDF)) {
      matched = true;
      if (gun.trigger) {
        inputs |= 0x10;
        if (gun_light(gun, sample, 0)) {
          inputs |= 0x04;
        }
      }
    } else if (gun.kind == LightGunKind::defender && decoded) {
      matched = true;
      if (gun_light(gun, sample, 1)) {
        inputs |= 0x10;
      }
      if (!gun.trigger) {
        inputs |= 0x08;
      }
    }
  }
  if (matched) {
    value = static_cast<std::uint8_t>(inputs & (devices_answered ? value : 0xFF));
  }
  return {value, wait};
}

}  // namespace plena::cores::spectrum
