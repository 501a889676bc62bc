#include <algorithm>
#include <array>

#include "cores/spectrum/spectrum_machine.hpp"
#include "devices/tape_loader_detection.hpp"
#include "media/tap_file.hpp"

namespace plena::cores::spectrum {

namespace {

// The opcodes the 48K ROM has there (EX AF,AF' and RET NZ): another ROM paged in is not trapped.
constexpr std::uint8_t save_routine_opcode = 0x08;
constexpr std::uint8_t load_routine_opcode = 0xC0;
constexpr std::uint8_t load_end_opcode = 0xF5;
// Where the ROM's routines return through once the byte loop is done: SA/LD-RET for a save,
// the end of LD-BYTES for a load.
constexpr std::uint16_t save_return = 0x053E;
constexpr std::uint16_t load_return = 0x05E2;
constexpr std::uint16_t saved_block_pause_ms = 1000;
// What SA-BYTES leaves at its RET after a good save, once the parity byte is out: A and F of
// its last INC A of D (0xFF), with the carry of its last BREAK test (SPACE up); B counted
// down by its closing delay, C the border and MIC value it pulsed with; DE counted past zero;
// HL the parity, cleared by its own byte; AF' as the leader tone and sync pulses left it.
constexpr std::uint16_t saved_af = 0x0051;
constexpr std::uint16_t saved_bc = 0x000E;
constexpr std::uint16_t saved_de = 0xFFFF;
constexpr std::uint16_t saved_hl = 0x0000;
constexpr std::uint16_t saved_af2 = 0x0DBA;
// What LD-BYTES leaves in BC and AF' when it returns.
constexpr std::uint16_t loaded_bc = 0xB001;
constexpr std::uint16_t loaded_af2 = 0x0145;

// The code window the loop matchers look at: from 40 bytes before PC to 15 after it.
constexpr std::size_t window_size = 56;
constexpr std::uint16_t window_before_pc = 40;
// The sampling loop starts 6 bytes before the address after its IN.
constexpr std::size_t sampling_loop_before_pc = 6;

// Loader detection: reads of a playing tape that look like no loader before it stops, the
// gaps (T-states) between reads that loaders keep, and the qualifying reads in a row that
// start a stopped tape.
constexpr std::uint32_t reads_before_stop = 10;
constexpr std::uint64_t polling_gap = 1000;
constexpr std::uint64_t sampling_gap = 501;
constexpr std::uint32_t sampling_loop_reads = 128;
constexpr std::uint32_t loader_loop_reads = 10;

// Register fix-ups that finish an accelerated edge loop as if it had waited for the edge
// itself: loops 1 and 2 leave B at one of two counts, loop 3 counts B down from A' and loops
// 4 and 5 count L up, each by a short or a long pulse's worth, then leave the loop.
constexpr std::uint8_t edge_count_low = 0x00;
constexpr std::uint8_t edge_count_high = 0xFE;
constexpr std::uint8_t loop3_short_count = 10;
constexpr std::uint8_t loop3_long_count = 20;
constexpr std::uint16_t loop3_exit = 9;
constexpr std::uint8_t loop45_short_count = 23;
constexpr std::uint8_t loop45_long_count = 47;
constexpr std::uint16_t loop45_exit = 4;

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

std::array<std::uint8_t, window_size> code_window(const SpectrumMachine& m, std::uint16_t pc) {
  std::array<std::uint8_t, window_size> window{};
  for (std::size_t i = 0; i < window.size(); ++i) {
    window[i] = m.peek(static_cast<std::uint16_t>(pc - window_before_pc + i));
  }
  return window;
}

}  // namespace

void SpectrumMachine::step(std::uint64_t limit) {
  const std::uint64_t length = ula.frame_length;
  const std::uint64_t end = std::min(limit, length);
  while (cpu.tstates < end) {
    if ((pc_watch[cpu.pc >> 8] & watch_key_reads) != 0) {
      step_until<true>(end);
    } else {
      step_until<false>(end);
    }
  }
  if (cpu.tstates >= length) {
    end_frame();
  }
}

template <bool Watched>
void SpectrumMachine::step_until(std::uint64_t end) {
  chips::Z80<SpectrumBus>& plain_cpu = cpu;
  // What a page with nothing else to watch holds on this bus.
  constexpr std::uint8_t usual = Watched ? watch_key_reads : 0;
  while (cpu.tstates < end) {
    if (const std::uint8_t watch = pc_watch[cpu.pc >> 8]; watch != usual) [[unlikely]] {
      if ((watch & watch_key_reads) != usual) {
        return;  // the other bus steps here
      }
      if ((pc_watch[cpu.pc >> 8] & watch_trdos_switch) != 0) {
        beta->paged = !beta->paged;
        apply_paging();
      }
      if ((pc_watch[cpu.pc >> 8] & watch_boot_entry) != 0 && cpu.pc == boot_entry) {
        boot_entered();
      }
      if ((cpu.pc == save_routine || cpu.pc == load_routine || cpu.pc == load_end_routine ||
           cpu.pc == save_break_test) &&
          (pc_watch[cpu.pc >> 8] & watch_rom_trap) != 0) {
        if (cpu.pc == save_routine) {
          save_trap();
        } else if (cpu.pc == load_routine) {
          load_trap();
        } else if (cpu.pc == load_end_routine) {
          load_end_trap();
        } else if (save_break_waits(end)) {
          continue;
        }
      }
    }
    cpu.int_line = cpu.tstates < ula.model.int_length;
    if constexpr (Watched) {
      cpu.step();
    } else {
      plain_cpu.step();
    }
    if (fixup_pending) [[unlikely]] {
      fixup_pending = false;
      apply_fixup();
    }
  }
}

void SpectrumMachine::boot_entered() {
  for (devices::FloppyDrive* drive : {&fdc->drive_a, fdc->drive_b ? &*fdc->drive_b : nullptr}) {
    if (drive != nullptr && drive->boot_sector_read) drive->note_boot_run();
  }
  watch_pc_pages();
}

void SpectrumMachine::save_trap() {
  if (peek(save_routine) != save_routine_opcode || cpu.de > 0xFFFD) {
    return;
  }
  const auto flag = static_cast<std::uint8_t>(cpu.af >> 8);
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(cpu.de) + 2);
  data.push_back(flag);
  std::uint8_t checksum = flag;
  for (std::uint32_t i = 0; i < cpu.de; ++i) {
    const std::uint8_t byte = peek(static_cast<std::uint16_t>(cpu.ix + i));
    data.push_back(byte);
    checksum ^= byte;
  }
  data.push_back(checksum);
  media::DataBlock block = media::spectrum_rom_block(std::move(data), saved_block_pause_ms);
  // The block's own time on tape, its closing pause apart (the ROM does not wait for it).
  const std::uint64_t block_ms = describe_tape_block(block).ms - block.pause_ms;
  save_break_due = now() + block_ms * cpu_clock_hz / 1000;
  if (!tape.inserted) {
    load_tape_blocks({});
    tape_created = true;
  }
  tape.append_block(block);
  recorded_blocks.push_back(RecordedBlock{std::move(block)});
  tape_written = true;
  // IX passes the flag, the data and the parity byte after the routine's own DEC IX. The DI
  // the routine starts with holds until the EI of SA/LD-RET, as on the machine.
  cpu.ix = static_cast<std::uint16_t>(cpu.ix + cpu.de + 1);
  cpu.af = saved_af;
  cpu.bc = saved_bc;
  cpu.de = saved_de;
  cpu.hl = saved_hl;
  cpu.af2 = saved_af2;
  cpu.iff1 = cpu.iff2 = false;
  cpu.pc = save_return;
}

bool SpectrumMachine::save_break_waits(std::uint64_t end) {
  constexpr std::uint8_t ld_a_n = 0x3E;
  constexpr std::uint8_t all_rows = 0x00;
  if (save_break_due == 0) return false;
  if (now() >= save_break_due || peek(save_break_test) != ld_a_n || keys_down(all_rows) == 0) {
    save_break_due = 0;
    return false;
  }
  cpu.tstates = std::min(end, save_break_due - frame_start);
  return true;
}

void SpectrumMachine::start_tape() {
  if (tape.block >= tape.blocks.size()) {
    return;
  }
  tape.play(frame_start + cpu.tstates);
  loader_reads = 0;
}

void SpectrumMachine::load_trap() {
  if (!tape.inserted || tape.playing || peek(load_routine) != load_routine_opcode) {
    return;
  }
  const media::DataBlock* block =
      tape.block < tape.blocks.size() ? std::get_if<media::DataBlock>(&tape.blocks[tape.block]) : nullptr;
  const bool instant = fast_load && block != nullptr && block->rom_timing && tape.phase == TapePhase::start &&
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
    cpu.af2 = loaded_af2;
  };
  bool loaded = true;
  if (cpu.de == 0) {
    set_a_f(flag, cp1_flags(flag));
    cpu.bc = loaded_bc;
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
      cpu.bc = loaded_bc;
      cpu.de = 0;
      cpu.ix = static_cast<std::uint16_t>(cpu.ix + length);
      set_hl(v, bytes[bytes.size() - 2]);
      cpu.af2 = loaded_af2;
    }
  }
  cpu.pc = load_return;
  const bool next_standard = tape.block + 1 < tape.blocks.size() && [&] {
    const auto* next = std::get_if<media::DataBlock>(&tape.blocks[tape.block + 1]);
    return next != nullptr && next->rom_timing;
  }();
  if (next_standard || !auto_play) {
    tape.enter_next_block();
  } else {
    tape.finish_block(true);
    tape.play(frame_start + cpu.tstates);
  }
}

// SA/LD-RET, where every return of the ROM's LD-BYTES passes: a tape the ROM loaded in real
// time stops there when a header for the ROM follows, so that the next program waits for the
// next LOAD. Between a header and its data the tape plays on: a pause there would end a run
// that stops after the load with only the header read (the 128K's ROM takes more than a frame
// to ask for the data). What is left of the block the ROM has just read is its closing pause,
// which no loader reads: the deck stands at the header, as a trapped load leaves it, and the
// next LD-BYTES plays from there. A block for another loader plays on, and so does the last
// block's pause.
void SpectrumMachine::load_end_trap() {
  if (!auto_play || !tape.playing || peek(load_end_routine) != load_end_opcode) {
    return;
  }
  constexpr std::uint8_t header_flag = 0x00;
  const std::uint64_t next = tape.block + 1;
  const bool next_header = next < tape.blocks.size() && [&] {
    const auto* block = std::get_if<media::DataBlock>(&tape.blocks[next]);
    return block != nullptr && block->rom_timing && !block->data.empty() && block->data[0] == header_flag;
  }();
  if (!next_header) {
    return;
  }
  const std::uint64_t now = frame_start + cpu.tstates;
  advance_tape(now);
  tape.stop_at(now);
  if (tape.block < next) tape.enter_next_block();
  loader_reads = 0;
}

bool SpectrumMachine::in_rom_loader() const {
  constexpr std::uint16_t ld_bytes = 0x0556;
  constexpr std::uint16_t ld_edge_end = 0x0605;
  return cpu.pc >= ld_bytes && cpu.pc < ld_edge_end && (pc_watch[load_routine >> 8] & watch_rom_trap) != 0 &&
         peek(load_routine) == load_routine_opcode;
}

void SpectrumMachine::apply_fixup() {
  const std::uint8_t m = accel_level_bit;
  switch (fixup_loop) {
    case 1:
    case 2: {
      std::uint8_t c = static_cast<std::uint8_t>(cpu.bc);
      c = fixup_level != 0 ? static_cast<std::uint8_t>(c & ~m) : static_cast<std::uint8_t>(c | m);
      const std::uint8_t b = ((fixup_loop != 2) != fixup_long) ? edge_count_low : edge_count_high;
      cpu.bc = static_cast<std::uint16_t>(b << 8 | c);
      cpu.af |= 0x01;
      cpu.pc = static_cast<std::uint16_t>(peek(cpu.sp) | peek(static_cast<std::uint16_t>(cpu.sp + 1)) << 8);
      cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
      break;
    }
    case 3: {
      const auto a2 = static_cast<std::uint8_t>(cpu.af2 >> 8);
      const auto b = static_cast<std::uint8_t>(a2 - (fixup_long ? loop3_long_count : loop3_short_count));
      cpu.bc = static_cast<std::uint16_t>(b << 8 | (cpu.bc & 0xFF));
      cpu.pc = static_cast<std::uint16_t>(accel_pc + loop3_exit);
      break;
    }
    case 4:
    case 5: {
      const auto l = static_cast<std::uint8_t>((cpu.hl & 0xFF) + (fixup_long ? loop45_long_count : loop45_short_count));
      cpu.hl = static_cast<std::uint16_t>((cpu.hl & 0xFF00) | l);
      if (fixup_loop == 5) {
        cpu.af = static_cast<std::uint16_t>(l << 8 | (cpu.af & 0xFF));
      }
      cpu.pc = static_cast<std::uint16_t>(accel_pc + loop45_exit);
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
  tape.catch_up(time);
  if (tape.level != before) {
    const std::uint64_t at = tape.last_change > frame_start ? tape.last_change - frame_start : 0;
    ula.set_tape_level(tape.level ? 1 : 0, at);
  }
}

void SpectrumMachine::detect_loader(std::uint64_t t) {
  const std::uint64_t r = frame_start + t;
  const std::uint16_t pc = cpu.pc;
  const std::array<std::uint8_t, window_size> window = code_window(*this, pc);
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
    pattern = pattern && window[window_before_pc - sampling_loop_before_pc + i] == sampling_loop[i];
  }
  const std::span<const std::uint8_t> code(window);
  if (tape.playing) {
    const bool looks = is_loader_loop(code, pc) || pattern || is_ear_test(code) ||
                       (dt <= polling_gap && (db == 0 || db == 1 || db == 0xFF));
    if (looks) {
      loader_reads = 0;
    } else if (++loader_reads >= reads_before_stop) {
      tape.playing = false;
      tape.paused = false;
      loader_reads = 0;
    }
  } else {
    std::uint32_t threshold = 0;
    if (pattern && dt < sampling_gap) {
      threshold = sampling_loop_reads;
    } else if (is_loader_loop(code, pc)) {
      threshold = loader_loop_reads;
    } else if (is_ear_test(code) && dt < sampling_gap && (db == 1 || db == 0xFF)) {
      threshold = loader_loop_reads;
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
    const std::array<std::uint8_t, window_size> window = code_window(*this, pc);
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

PLENA_Z80_OUT_OF_LINE(, SpectrumZ80);
PLENA_Z80_OUT_OF_LINE(, SpectrumWatchingZ80);

}  // namespace plena::chips
