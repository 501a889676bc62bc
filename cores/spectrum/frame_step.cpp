#include <algorithm>
#include <array>

#include "cores/spectrum/spectrum_machine.hpp"
#include "devices/tape_loader_detection.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::uint16_t save_routine = 0x04D0;
constexpr std::uint16_t load_routine = 0x056B;

// The ROM's sampling loop around its IN A,(0xFE): INC D; RET Z; LD A,0x7F; IN A,(0xFE);
// RRA; NOP; XOR E; AND 0x20; JR Z back to the INC D. The window starts 6 bytes before the
// address after the IN.
constexpr std::array<std::uint8_t, 13> sampling_loop{0x14, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F,
                                                     0x00, 0xAB, 0xE6, 0x20, 0x28, 0xF3};

// The flags CP 1 leaves for a value x.
std::uint8_t cp1_flags(std::uint8_t x) {
  const auto r = static_cast<std::uint8_t>(x - 1);
  std::uint8_t f = 0x02;
  f |= r & 0x80;
  if (r == 0) f |= 0x40;
  f |= (x ^ r) & 0x10;
  if (x == 0x80) f |= 0x04;
  if (x == 0) f |= 0x01;
  return f;
}

}  // namespace

void SpectrumMachine::step(std::uint64_t limit) {
  const std::uint64_t length = ula.frame_length;
  const std::uint64_t end = std::min(limit, length);
  while (cpu.tstates < end) {
    if (beta && !cartridge && paged_basic_rom() == tape_rom) [[unlikely]] {
      if (beta->paged && cpu.pc > 0x3FFF) {
        beta->paged = false;
        apply_paging();
      } else if (!beta->paged && (cpu.pc & 0xFF00) == 0x3D00) {
        beta->paged = true;
        apply_paging();
      }
    }
    if ((cpu.pc == save_routine || cpu.pc == load_routine) && !cartridge && !(beta && beta->paged) &&
        paged_basic_rom() == tape_rom) [[unlikely]] {
      if (cpu.pc == save_routine) {
        save_trap();
      } else {
        load_trap();
      }
    }
    cpu.int_line = cpu.tstates < ula.model.int_length;
    cpu.step();
    if (fixup_pending) [[unlikely]] {
      fixup_pending = false;
      apply_fixup();
    }
  }
  if (cpu.tstates >= length) {
    end_frame();
  }
}

void SpectrumMachine::save_trap() {
  if (peek(save_routine) != 0x08 || cpu.de > 0xFFFD) {
    return;
  }
  media::DataBlock block;
  const auto flag = static_cast<std::uint8_t>(cpu.af >> 8);
  block.data.reserve(static_cast<std::size_t>(cpu.de) + 2);
  block.data.push_back(flag);
  std::uint8_t checksum = flag;
  for (std::uint32_t i = 0; i < cpu.de; ++i) {
    const std::uint8_t byte = peek(static_cast<std::uint16_t>(cpu.ix + i));
    block.data.push_back(byte);
    checksum ^= byte;
  }
  block.data.push_back(checksum);
  block.pilot_pulse = 2168;
  block.pilot_count = flag < 0x80 ? 8063 : 3223;
  block.sync1 = 667;
  block.sync2 = 735;
  block.zero_pulse = 855;
  block.one_pulse = 1710;
  block.used_bits = 8;
  block.pause_ms = 1000;
  block.rom_timing = true;
  if (!tape.inserted) {
    load_tape_blocks({});
    tape_created = true;
  }
  tape.append_block(block);
  recorded_blocks.push_back(RecordedBlock{std::move(block)});
  tape_written = true;
  cpu.pc = 0x053E;
}

void SpectrumMachine::start_tape() {
  if (tape.block >= tape.blocks.size()) {
    return;
  }
  tape.play(frame_start + cpu.tstates);
  loader_reads = 0;
}

void SpectrumMachine::load_trap() {
  if (!tape.inserted || tape.playing || peek(load_routine) != 0xC0) {
    return;
  }
  const media::DataBlock* block =
      tape.block < tape.blocks.size() ? std::get_if<media::DataBlock>(&tape.blocks[tape.block]) : nullptr;
  const bool instant = fast_load && block != nullptr && block->rom_timing && tape.phase == 0 &&
                       block->data.size() == static_cast<std::size_t>(cpu.de) + 2;
  if (!instant) {
    if (auto_play) {
      start_tape();
    }
    return;
  }
  const std::vector<std::uint8_t>& bytes = block->data;
  const std::uint8_t flag = bytes[0];
  const auto set_a_f = [&](std::uint8_t a, std::uint8_t f) { cpu.af = static_cast<std::uint16_t>(a << 8 | f); };
  const auto set_hl = [&](std::uint8_t h, std::uint8_t l) { cpu.hl = static_cast<std::uint16_t>(h << 8 | l); };
  const auto fail = [&](std::uint8_t h, std::uint8_t l) {
    set_a_f(0, static_cast<std::uint8_t>(cpu.af & 0xFE));
    cpu.bc = static_cast<std::uint16_t>((cpu.bc & 0xFF00) | 0x01);
    set_hl(h, l);
    cpu.af2 = 0x0145;
  };
  bool loaded = true;
  if (cpu.de == 0) {
    set_a_f(flag, cp1_flags(flag));
    cpu.bc = 0xB001;
    set_hl(flag, flag);
  } else if ((cpu.af2 >> 8) != flag) {
    fail(flag, flag);
    loaded = false;
  } else {
    const bool load = (cpu.af2 & 0x01) != 0;
    const std::uint16_t length = cpu.de;
    std::uint8_t parity = flag;
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint8_t byte = bytes[1 + i];
      const auto address = static_cast<std::uint16_t>(cpu.ix + i);
      parity ^= byte;
      if (load) {
        if (page_writable[address >> 14]) {
          write_memory(address, byte, cpu.tstates);
        }
      } else if (peek(address) != byte) {
        fail(parity, byte);
        cpu.de = static_cast<std::uint16_t>(length - i);
        cpu.ix = static_cast<std::uint16_t>(cpu.ix + i);
        loaded = false;
        break;
      }
    }
    if (loaded) {
      const std::uint8_t v = parity ^ bytes.back();
      set_a_f(v, cp1_flags(v));
      cpu.bc = 0xB001;
      cpu.de = 0;
      cpu.ix = static_cast<std::uint16_t>(cpu.ix + length);
      set_hl(v, bytes[bytes.size() - 2]);
      cpu.af2 = 0x0145;
    }
  }
  cpu.pc = 0x05E2;
  const bool next_standard = tape.block + 1 < tape.blocks.size() && [&] {
    const auto* next = std::get_if<media::DataBlock>(&tape.blocks[tape.block + 1]);
    return next != nullptr && next->rom_timing;
  }();
  if (next_standard || !auto_play) {
    ++tape.block;
    tape.phase = 0;
    tape.counter = 0;
    tape.repeat = 0;
    tape.pulse = 0;
    tape.carry = 0;
    tape.boundary = true;
  } else {
    tape.finish_block(true);
    tape.play(frame_start + cpu.tstates);
  }
}

void SpectrumMachine::apply_fixup() {
  const std::uint8_t m = accel_level_bit;
  switch (fixup_loop) {
    case 1:
    case 2: {
      std::uint8_t c = static_cast<std::uint8_t>(cpu.bc);
      c = fixup_level != 0 ? static_cast<std::uint8_t>(c & ~m) : static_cast<std::uint8_t>(c | m);
      const std::uint8_t b = ((fixup_loop != 2) != fixup_long) ? 0x00 : 0xFE;
      cpu.bc = static_cast<std::uint16_t>(b << 8 | c);
      cpu.af |= 0x01;
      cpu.pc = static_cast<std::uint16_t>(peek(cpu.sp) | peek(static_cast<std::uint16_t>(cpu.sp + 1)) << 8);
      cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
      break;
    }
    case 3: {
      const auto a2 = static_cast<std::uint8_t>(cpu.af2 >> 8);
      const auto b = static_cast<std::uint8_t>(a2 - (fixup_long ? 20 : 10));
      cpu.bc = static_cast<std::uint16_t>(b << 8 | (cpu.bc & 0xFF));
      cpu.pc = static_cast<std::uint16_t>(accel_pc + 9);
      break;
    }
    case 4:
    case 5: {
      const auto l = static_cast<std::uint8_t>((cpu.hl & 0xFF) + (fixup_long ? 47 : 23));
      cpu.hl = static_cast<std::uint16_t>((cpu.hl & 0xFF00) | l);
      if (fixup_loop == 5) {
        cpu.af = static_cast<std::uint16_t>(l << 8 | (cpu.af & 0xFF));
      }
      cpu.pc = static_cast<std::uint16_t>(accel_pc + 4);
      break;
    }
    default: break;
  }
}

void SpectrumMachine::advance_tape(std::uint64_t time) {
  if (!tape.playing) {
    return;
  }
  const bool before = tape.level;
  while (tape.playing && tape.next_edge <= time) {
    const PulseCode kind = tape.pending;
    if (kind == PulseCode::toggle) {
      tape.level = !tape.level;
      tape.last_change = tape.next_edge;
    } else if (kind == PulseCode::low || kind == PulseCode::high) {
      const bool level = kind == PulseCode::high;
      if (level != tape.level) {
        tape.level = level;
        tape.last_change = tape.next_edge;
      }
    }
    ++tape.natural_edges;
    if (kind == PulseCode::stop) {
      tape.playing = false;
      break;
    }
    tape.advance();
  }
  if (tape.level != before) {
    const std::uint64_t at = tape.last_change > frame_start ? tape.last_change - frame_start : 0;
    ula.set_tape_level(tape.level ? 1 : 0, at);
  }
}

void SpectrumMachine::detect_loader(std::uint64_t t) {
  const std::uint64_t r = frame_start + t;
  std::array<std::uint8_t, 56> window{};
  const std::uint16_t pc = cpu.pc;
  for (std::size_t i = 0; i < window.size(); ++i) {
    window[i] = peek(static_cast<std::uint16_t>(pc - 40 + i));
  }
  const bool blocks_remain = tape.block < tape.blocks.size();
  if (!auto_play || !blocks_remain) {
    loader_reads = 0;
    advance_tape(r);
    return;
  }
  const std::uint64_t dt = r - loader_last_read;
  const auto b = static_cast<std::uint8_t>(cpu.bc >> 8);
  const auto db = static_cast<std::uint8_t>(b - loader_last_b);
  loader_last_read = r;
  loader_last_b = b;
  bool pattern = true;
  for (std::size_t i = 0; i < sampling_loop.size(); ++i) {
    pattern = pattern && window[40 - 6 + i] == sampling_loop[i];
  }
  const std::span<const std::uint8_t> code(window);
  if (tape.playing) {
    const bool looks = is_loader_loop(code, pc) || pattern || is_ear_test(code) ||
                       (dt <= 1000 && (db == 0 || db == 1 || db == 0xFF));
    if (looks) {
      loader_reads = 0;
    } else if (++loader_reads >= 10) {
      tape.playing = false;
      tape.paused = false;
      loader_reads = 0;
    }
  } else {
    std::uint32_t threshold = 0;
    if (pattern && dt < 501) {
      threshold = 128;
    } else if (is_loader_loop(code, pc)) {
      threshold = 10;
    } else if (is_ear_test(code) && dt < 501 && (db == 1 || db == 0xFF)) {
      threshold = 10;
    }
    if (threshold == 0) {
      loader_reads = 0;
    } else if (++loader_reads >= threshold) {
      start_tape();
      loader_reads = 0;
    }
  }
  advance_tape(r);
}

void SpectrumMachine::accelerate_edge(std::uint64_t t) {
  if (!fast_load || !tape.playing) {
    accel_loop = 0;
    return;
  }
  const std::uint64_t r = frame_start + t;
  const std::uint16_t pc = cpu.pc;
  std::uint8_t kind = 0;
  if (accel_loop != 0 && pc == accel_pc) {
    kind = accel_loop;
  } else {
    std::array<std::uint8_t, 56> window{};
    for (std::size_t i = 0; i < window.size(); ++i) {
      window[i] = peek(static_cast<std::uint16_t>(pc - 40 + i));
    }
    const std::uint16_t found = is_edge_loop(std::span<const std::uint8_t>(window), pc);
    kind = static_cast<std::uint8_t>(found);
    accel_loop = kind;
    accel_level_bit = static_cast<std::uint8_t>(found >> 8);
    accel_pc = pc;
  }
  if (kind == 0) {
    return;
  }
  if (accel_armed && tape.natural_edges == accel_edges && tape.pending_length != 0) {
    fixup_loop = kind;
    fixup_long = tape.pending_length == 2;
    fixup_level = static_cast<std::uint8_t>(((ula.ear_default >> 6) & 1) ^ (tape.level ? 1 : 0));
    fixup_pending = true;
    const bool before = tape.level;
    if (tape.next_edge > r) {
      tape.next_edge = r;
      const PulseCode edge = tape.pending;
      if (edge == PulseCode::toggle) {
        tape.level = !tape.level;
        tape.last_change = r;
      } else if (edge == PulseCode::low || edge == PulseCode::high) {
        tape.level = edge == PulseCode::high;
        tape.last_change = r;
      } else if (edge == PulseCode::stop) {
        tape.playing = false;
      }
      if (tape.playing) {
        tape.advance();
      }
    }
    if (tape.level != before) {
      ula.set_tape_level(tape.level ? 1 : 0, t);
    }
    loader_reads = 0;
  }
  accel_armed = true;
  accel_edges = tape.natural_edges;
}

void SpectrumMachine::end_frame() {
  const std::uint64_t length = ula.frame_length;
  advance_tape(frame_start + length);
  if (beta) {
    beta->run_to(frame_start + length);
  }
  ula.end_frame();
  std::span<const std::int16_t> source = ula.samples();
  if (uspeech) {
    uspeech->end_frame(length);
    const std::span<const std::int16_t> speech = uspeech->sampler.finished();
    const std::size_t n = std::min({source.size(), speech.size(), speech_mix.capacity()});
    speech_mix.clear();
    for (std::size_t i = 0; i < n; ++i) {
      speech_mix.push_back(static_cast<std::int16_t>(std::clamp(source[i] + speech[i], -32768, 32767)));
    }
    source = speech_mix;
  }
  if (ay) {
    ay->end_frame(length);
    ay->mix_into(source, mixed_samples);
  } else if (has_uspeech) {
    mixed_samples.assign(source.begin(), source.end());
  }
  cpu.tstates -= length;
  frame_start += length;
  ++frame;
}

}  // namespace plena::cores::spectrum

namespace plena::chips {

template class Z80<cores::spectrum::SpectrumBus>;

}  // namespace plena::chips
