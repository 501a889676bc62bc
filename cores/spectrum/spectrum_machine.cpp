/*
 * Builds the emulated machine and keeps its memory map in step with the paging state through power
 * on, reset and a loaded state. One vector holds the ROM, cartridge and RAM pages; apply_paging
 * points the four 16K slots into it, then refreshes what follows from the map: bus flags, watched
 * PC pages and the ULA's screen. A change to paging, paging2, cartridge or the Beta 128's paged
 * flag needs apply_paging after it, because the bus reads through stored pointers.
 */
#include "cores/spectrum/spectrum_machine.hpp"

#include <algorithm>
#include <stdexcept>

namespace plena::cores::spectrum {

namespace {

constexpr std::uint64_t page_size = 0x4000;

// RAM banks of the four pages under the +2A/+3 special paging, by bits 1-2 of port 0x1FFD.
constexpr std::array<std::array<std::uint8_t, 4>, 4> special_pages{{
    {0, 1, 2, 3},
    {4, 5, 6, 7},
    {4, 5, 6, 3},
    {4, 7, 6, 3},
}};

}  // namespace

// Memory is laid out in 16K pages: page 0 stays 0xFF for unmapped slots, then the ROM banks, the
// cartridge page, a TR-DOS page if the Beta 128 has no system ROM bank, and the RAM. With two ROMs
// and no Beta 128, RAM starts at page 4, offset 0x10000. The vector must not be resized later, as
// the ULA and the bus hold pointers into it.
SpectrumMachine::SpectrumMachine(const SpectrumConfig& config)
    : rom_banks(config.rom_banks),
      ram_banks(config.ram_banks),
      paging_scheme(config.paging),
      bank_contended(config.contended),
      tape_rom(config.tape_rom),
      pentagon(config.ula_model->name == "pentagon"),
      trdos_rom_bank(config.trdos_rom_bank.value_or(0)),
      trdos_in_system_rom(config.trdos_rom_bank.has_value()),
      keyboard(config.keyboard),
      memory((static_cast<std::uint64_t>(config.rom_banks) + config.ram_banks +
              (config.beta128 && !config.trdos_rom_bank ? 1 : 0)) *
                     page_size +
                 2 * page_size,
             0xFF),
      ram_offset(
          (static_cast<std::uint64_t>(config.rom_banks) + 2 + (config.beta128 && !config.trdos_rom_bank ? 1 : 0)) *
          page_size),
      ula(config, memory.data() + ram_offset),
      audio_frame_cycles(static_cast<std::uint64_t>(config.ula_model->tstates_per_line) *
                         (config.ula_model->lines + 1)),
      cpu_clock_hz(config.cpu_clock_hz),
      sample_rate(config.sample_rate),
      cpu(bus, bus) {
  tape.clock_hz = config.cpu_clock_hz;
  // The ULA's delay at every T-state of a frame, plus room for an instruction that runs
  // past the frame's end.
  const UlaModel& model = ula.model;
  delay_table_.assign(static_cast<std::size_t>(model.frame_length()) + 64, 0);
  // Delays fall in the first 128 T-states of each of 192 lines, counted from contention_start, and
  // the pattern repeats every 8: the tenth T-state of a line, d % tstates_per_line = 9, takes
  // entry 1. The rest stay 0.
  for (std::uint64_t t = model.contention_start; t < delay_table_.size(); ++t) {
    const std::uint64_t d = t - model.contention_start;
    if (d / model.tstates_per_line <= 191 && d % model.tstates_per_line <= 127) {
      delay_table_[t] = model.contention_pattern[(d % model.tstates_per_line) & 7];
    }
  }
  bus.machine = this;
  bus.delays = delay_table_.data();
  bus.delay_count = delay_table_.size();
  bus.contend_io = model.contend_io;
  if (config.ay) {
    // The Spectrum's AY-3-8912 has no port B.
    ay_setup_ =
        plena::AyConfig{1,     config.cpu_clock_hz, config.ay->tstates_per_step, config.sample_rate, audio_frame_cycles,
                        18000, config.ay->stereo};
    ay_port_a_ = config.ay->port_a_input;
    has_ay = true;
  }
  if (config.fdc) {
    fdc = std::make_unique<devices::Upd765Interface>(devices::Upd765Interface::Config{
        config.cpu_clock_hz, 1, 40, config.fdc->drive_b_sides, config.fdc->drive_b_cylinders,
        config.fdc->drive_b_present, media::DiskSystem::plus3dos});
  }
  if (config.beta128) {
    beta.emplace(config.cpu_clock_hz);
  }
  has_uspeech = config.uspeech;
  has_mikroplus = config.mikroplus;
  if (has_ay || has_uspeech) {
    // Samples in one audio frame: 224 T-states by 313 lines at 3.5 MHz and 44100 Hz give 70112 *
    // 44100 / 3500000 = 883. The max avoids a division by zero.
    const std::uint64_t n = audio_frame_cycles * sample_rate / std::max<std::uint32_t>(cpu_clock_hz, 1);
    mixed_samples.reserve(2 * n + 4);
    speech_mix.reserve(n + 2);
  }
  power_on();
}

// Sets the machine's copy and the bus's copy of a slot together; writes go by page_offset and peek
// by bus.page, so the two must agree.
void SpectrumMachine::map(unsigned slot, std::uint64_t offset, bool writable, bool contended) {
  page_offset[slot] = offset;
  page_writable[slot] = writable;
  page_contended[slot] = contended;
  bus.page[slot] = memory.data() + offset;
  bus.contended[slot] = contended;
}

// The limit of 15 is the last index of bank_contended.
void SpectrumMachine::map_ram(unsigned slot, std::uint32_t bank) {
  if (bank >= ram_banks || bank > 15) {
    throw std::logic_error("banco de RAM inexistente");
  }
  map(slot, ram_offset + bank * page_size, true, bank_contended[bank]);
}

// The 1 steps over the unmapped page, and a bank past the end falls back to the last ROM.
void SpectrumMachine::map_rom(unsigned slot, std::uint32_t bank) {
  map(slot, (1 + std::min(bank, rom_banks - 1)) * page_size, false, false);
}

// Slot 0 may be mapped up to three times, and the last wins: TR-DOS covers a cartridge, which
// covers the paged ROM or RAM. The flags taken from the slots must therefore be refreshed after
// all the mapping.
void SpectrumMachine::apply_paging() {
  const std::uint8_t p = paging;
  const std::uint8_t q = paging2;
  std::uint32_t screen_bank = (p & 0x08) != 0 ? 7 : 5;
  switch (paging_scheme) {
    case PagingScheme::none:
      map_rom(0, 0);
      for (unsigned slot = 1; slot < 4; ++slot) {
        // With a single RAM bank, slot 1 gets bank 0 while slots 2 and 3 get page 0, which reads
        // 0xFF and takes no writes.
        if (ram_banks >= slot) {
          map_ram(slot, slot - 1);
        } else {
          map(slot, 0, false, false);
        }
      }
      screen_bank = 0;
      break;
    case PagingScheme::spectrum128:
      map_rom(0, (p >> 4) & 1);
      map_ram(1, 5);
      map_ram(2, 2);
      map_ram(3, p & 7);
      break;
    case PagingScheme::plus3:
      if ((q & 1) != 0) {
        const auto& banks = special_pages[(q >> 1) & 3];
        for (unsigned slot = 0; slot < 4; ++slot) {
          map_ram(slot, banks[slot]);
        }
      } else {
        // Bit 2 of paging2 is the ROM number's high bit and bit 4 of paging its low bit: 0x04 with
        // 0x10 selects ROM 3.
        map_rom(0, ((q >> 1) & 2) | ((p >> 4) & 1));
        map_ram(1, 5);
        map_ram(2, 2);
        map_ram(3, p & 7);
      }
      break;
    case PagingScheme::scorpion:
      if ((q & 1) != 0) {
        map_ram(0, 0);
      } else if ((q & 2) != 0) {
        map_rom(0, 2);
      } else {
        map_rom(0, (p >> 4) & 1);
      }
      map_ram(1, 5);
      map_ram(2, 2);
      // Bit 4 of paging2 adds 8 to the bank: paging 3 with paging2 0x10 maps bank 11.
      map_ram(3, (p & 7) | ((q & 0x10) != 0 ? 8 : 0));
      break;
  }
  if (cartridge) {
    map(0, (rom_banks + 1) * page_size, false, false);
  }
  if (beta && beta->paged) {
    map(0, trdos_in_system_rom ? (1 + trdos_rom_bank) * page_size : (rom_banks + 2) * page_size, false, false);
  }
  bus.slot0_writable = page_writable[0];
  bus.set_slow_reads();
  watch_pc_pages();
  screen_offset = ram_offset + screen_bank * page_size;
  ula.set_screen(memory.data() + screen_offset);
}

void SpectrumMachine::watch_pc_pages() {
  const bool key_reads = last_key_watched && !cartridge;
  pc_watch.fill(0);
  if (key_reads) {
    std::fill(pc_watch.begin() + 0x3F, pc_watch.end(), watch_key_reads);
  }
  // This has to come before the return below: with RAM in all four slots paged_basic_rom gives
  // nullopt, which never equals tape_rom.
  if (fdc && paging_scheme == PagingScheme::plus3 && (paging2 & 1) != 0 &&
      (fdc->drive_a.boot_sector_read || (fdc->drive_b && fdc->drive_b->boot_sector_read))) {
    pc_watch[boot_entry >> 8] |= watch_boot_entry;
  }
  if (cartridge || paged_basic_rom() != tape_rom) {
    return;
  }
  // With TR-DOS in slot 0 the tape routines' addresses hold other code, so their traps stay
  // unmarked; only leaving for 0x4000 and up is watched.
  if (beta && beta->paged) {
    for (auto page = pc_watch.begin() + 0x40; page != pc_watch.end(); ++page) *page |= watch_trdos_switch;
    return;
  }
  pc_watch[save_routine >> 8] |= watch_rom_trap;
  pc_watch[load_routine >> 8] |= watch_rom_trap;
  if (key_reads) {
    pc_watch[basic_peek_read >> 8] |= watch_key_reads;
  }
  if (beta) {
    pc_watch[0x3D] |= watch_trdos_switch;
  }
}

// The ROM the paging selects, whatever cartridge or TR-DOS page covers it, or nullopt when slot 0
// holds RAM. It must choose as apply_paging does.
std::optional<std::uint32_t> SpectrumMachine::paged_basic_rom() const {
  switch (paging_scheme) {
    case PagingScheme::none: return 0;
    case PagingScheme::spectrum128: return (paging >> 4) & 1;
    case PagingScheme::plus3:
      if ((paging2 & 1) != 0) {
        return std::nullopt;
      }
      return ((paging2 >> 1) & 2) | ((paging >> 4) & 1);
    case PagingScheme::scorpion:
      if ((paging2 & 1) != 0) {
        return std::nullopt;
      }
      return (paging2 & 2) != 0 ? 2u : static_cast<std::uint32_t>((paging >> 4) & 1);
  }
  return std::nullopt;
}

// Clears RAM only; the ROM, cartridge and TR-DOS pages lie below ram_offset and keep their
// contents.
void SpectrumMachine::power_on() {
  std::fill(memory.begin() + static_cast<std::ptrdiff_t>(ram_offset), memory.end(), 0);
  paging = 0;
  paging2 = 0;
  apply_paging();
  rows.fill(0);
  cpu.power_on();
  ula.power_on();
  if (has_ay) {
    ay.emplace(ay_setup_);
    ay->set_port_a_input(ay_port_a_);
  }
  if (uspeech) {
    uspeech->reset();
  }
  mixed_samples.clear();
  frame = 0;
  frame_start = 0;
  if (fdc) {
    fdc->drive_a.reset();
    if (fdc->drive_b) {
      fdc->drive_b->reset();
    }
    fdc->fdc.reset();
    fdc->accessed = false;
  }
  if (beta) {
    beta->reset();
    // The paging is worked out again because the slot 0 mapping depends on the Beta 128's state,
    // just reset.
    apply_paging();
  }
  tape.playing = false;
  tape.level = false;
  tape.paused = false;
  loader_last_read = 0;
  loader_last_b = 0;
  clear_loader_state();
  save_break_due = 0;
}

// Unlike power_on, leaves RAM, the tape and the frame count as they are.
void SpectrumMachine::reset() {
  cpu.reset();
  save_break_due = 0;
  if (paging_scheme != PagingScheme::none) {
    // While bank 7 is on screen, the ULA is brought up to the present first, so the part of the
    // frame already passed is drawn from it before the paging returns to bank 5.
    if (screen_offset == ram_offset + 7 * page_size) {
      ula.catch_up(cpu.tstates);
    }
    paging = 0;
    paging2 = 0;
    apply_paging();
  }
  if (ay) {
    ay->reset(cpu.tstates);
  }
  if (fdc) {
    // The disk controllers take absolute time, while the ULA and the AY take T-states within the
    // frame.
    fdc->reset_at(frame_start + cpu.tstates);
  }
  if (beta) {
    beta->reset_at(frame_start + cpu.tstates);
    apply_paging();
  }
}

// Brings loaded values back into range, then rebuilds what is derived from them. An accel_loop
// above 5 becomes 0, as does loop 1 or 2 with a level bit other than 0x20 or 0x40.
void SpectrumMachine::after_load() {
  accel_loop = accel_loop < 6 ? accel_loop : 0;
  if ((accel_loop == 1 || accel_loop == 2) && accel_level_bit != 0x20 && accel_level_bit != 0x40) {
    accel_loop = 0;
  }
  fixup_pending = false;
  if (paging_scheme == PagingScheme::none) {
    paging = 0;
    // paging2 survives only in the schemes that read it.
    paging2 = 0;
  } else if (paging_scheme != PagingScheme::plus3 && paging_scheme != PagingScheme::scorpion) {
    paging2 = 0;
  }
  apply_paging();
  ula.after_load();
  if (ay) {
    ay->sanitize();
  }
  mixed_samples.clear();
  tape.resume_after_load();
  // The controllers' catch-up time is not in their blocks, and the one they hold belongs to
  // the machine before the load. Every access and every event brings it forward before it is
  // used, so the loaded frame's start, never later than the next access, serves as well.
  if (fdc) {
    fdc->sanitize();
    fdc->fdc.now = frame_start;
  }
  if (beta) {
    beta->after_load();
    beta->controller.set_now(frame_start);
  }
  if (uspeech) {
    uspeech->after_load();
  }
  // Repeated because the Beta 128's after_load ran since the first call, and slot 0 and the
  // watched pages depend on its paged flag.
  apply_paging();
}

void SpectrumMachine::attach_uspeech(std::span<const std::uint8_t> interface_rom,
                                     std::span<const std::uint8_t> speech_rom) {
  if (!has_uspeech) {
    return;
  }
  uspeech = std::make_unique<Uspeech>(interface_rom, speech_rom, cpu_clock_hz, sample_rate, audio_frame_cycles);
  // The bus keeps a plain pointer, which must be renewed here, since the assignment above destroys
  // any earlier unit.
  bus.uspeech = uspeech.get();
  bus.set_slow_reads();
}

std::span<const std::int16_t> SpectrumMachine::samples() const {
  // Chosen by the configuration, so a uSpeech machine uses the mixed buffer even before its ROMs
  // are attached. The span views a member buffer that power_on and after_load clear.
  if (has_ay || has_uspeech) {
    return mixed_samples;
  }
  return ula.samples();
}

}  // namespace plena::cores::spectrum
