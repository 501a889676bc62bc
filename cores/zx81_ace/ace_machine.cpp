/*
 * Runs a Z80 machine instruction by instruction and keeps its picture, tape and sound in step with
 * the processor's T-state counter. The entry points that run for a frame, a number of ticks or
 * until the prompt first catch up the video, then share run_steps, which switches between three
 * specialised loops according to a per-address watch table. Reads go through a table of 1K pages
 * built by the constructor. Reset, state restore, snapshots and tape changes act on the same
 * counters and must leave them consistent for the next run.
 */
#include "cores/zx81_ace/ace_machine.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "cores/zx81_ace/rom_signature.hpp"
#include "cores/zx81_ace/zx81_ace_messages.hpp"

namespace plena::cores::zx81_ace {
namespace {

// The sampler's room: 885 samples, a little over a frame.
constexpr std::uint64_t sampler_frame = 65'104;

}  // namespace

AceMachine::AceMachine(const AceConfig& config)
    : width(256 + config.border_left + config.border_right),
      height(192 + config.border_top + config.border_bottom),
      first_line(56 - config.border_top),
      first_column(75 - config.border_left),
      border_left(config.border_left),
      ram(0x400 + config.pack_size, 0),
      keyboard_layout(config.keyboard_layout),
      draw_buffer(static_cast<std::size_t>(width) * height, 0),
      shown_buffer(static_cast<std::size_t>(width) * height, 0),
      sound(clock_hz, sample_rate, sampler_frame),
      fast_load(config.fast_load),
      auto_play(config.auto_play),
      tape_sound(config.tape_sound) {
  rom.fill(0xFF);
  unmapped.fill(0xFF);
  // Pages point straight into the member storage, so ram must not be resized afterwards. Both
  // pages from 0x2000 show the same 1K of video, and the four from 0x3000 repeat the first 1K of
  // ram. Pack pages start at offset 0x400 and are mapped if they fit whole: with a 16K pack,
  // 0x7C00 ends exactly at the ram size 0x4400, and 0x8000 stays unmapped and reads 0xFF.
  for (std::size_t page = 0; page < read_pages.size(); ++page) {
    const std::size_t address = page << 10;
    const std::uint8_t* base = unmapped.data();
    if (address < 0x2000) {
      base = rom.data() + address;
    } else if (address < 0x2800) {
      base = video.data();
    } else if (address >= 0x3000 && address < 0x4000) {
      base = ram.data();
    } else if (address >= 0x4000 && address - 0x3C00 + 0x400 <= ram.size()) {
      base = ram.data() + (address - 0x3C00);
    }
    read_pages[page] = base;
  }
  tape.clock_hz = clock_hz;
}

namespace {

// An instruction reads with the PC at most this far past its start: ED, an opcode and an
// address (an index prefix is a step of its own).
constexpr std::uint16_t read_reach = 4;

}  // namespace

// Built at compile time, with flag bits for each possible PC, so the step loop needs one lookup
// per instruction. The ranges start read_reach early because a read is recognised by the PC during
// the instruction, which may already lie four bytes past its start.
constinit const std::array<std::uint8_t, 0x10000> AceMachine::pc_watch = [] {
  std::array<std::uint8_t, 0x10000> watch{};
  for (const std::uint16_t trap : tape_trap_pcs) watch[trap] |= watch_tape_trap;
  // The wide counter lets the loop cover 0xFFFF and still end; a 16-bit one would wrap to 0.
  for (std::size_t pc = rom_end - read_reach; pc < watch.size(); ++pc) watch[pc] |= watch_key_reads;
  for (const std::uint16_t after : {after_fetch_byte, after_fetch_word}) {
    for (std::uint16_t pc = after - read_reach; pc < after; ++pc) watch[pc] |= watch_key_reads;
  }
  return watch;
}();

// The picture is caught up after every step, and once when a run begins, so a step starts
// with it current.
template <AceMachine::Steps Run>
[[gnu::always_inline]] inline bool AceMachine::step_once() {
  const std::uint64_t t = cpu.tstates;
  // Set before the step, so the instruction sees the interrupt line as it stands at its own start
  // time.
  cpu.int_line = int_window(t);
  const std::uint16_t pc = cpu.pc;
  // What an instruction with nothing else to watch finds on this bus.
  constexpr std::uint8_t usual = Run == Steps::watching ? watch_key_reads : 0;
  // Unwatched, the instructions that may read LASTK are like any other.
  constexpr std::uint8_t mask = Run == Steps::unwatched ? watch_tape_trap : 0xFF;
  if (const std::uint8_t watch = pc_watch[pc] & mask; watch != usual) [[unlikely]] {
    // The address belongs to another kind of loop. Nothing has been executed yet, so run_steps can
    // pick the right loop and start again at the same PC.
    if ((watch & watch_key_reads) != usual) return false;
    // A trap may act only where an instruction really begins: not when an interrupt is about to be
    // accepted instead, nor after a prefix, nor while halted.
    if (!(cpu.int_line && cpu.iff1 && !cpu.after_ei) && cpu.prefix == 0 && !cpu.halted) tape_traps(pc);
  }
  if constexpr (Run == Steps::watching) {
    cpu.step();
  } else {
    plain_cpu().step();
  }
  catch_up_video(cpu.tstates);
  return true;
}

void AceMachine::run_frame() {
  // A flag left over from the previous frame would make run_steps return without a single step.
  frame_done = false;
  catch_up_video(cpu.tstates);
  run_steps<true>({});
}

// Tests the end after a step, relying on run_steps to have checked it beforehand. An early return
// means the loop kind no longer suits the PC, not that the run is over.
template <AceMachine::Steps Run, bool Frame>
void AceMachine::run_steps_of(StepsEnd end) {
  if constexpr (Frame) {
    do {
      if (!step_once<Run>()) return;
    } while (!frame_done);
  } else {
    do {
      if (!step_once<Run>()) return;
    } while (cpu.tstates < end.tstates && !(end.prompt && at_prompt()));
  }
}

// Chooses the loop by the same flag step_once tests, so the chosen loop always gets at least one
// step done and the switching cannot go round for ever. Code running from ram uses the watching
// loop; once it returns to unflagged ROM, step_once refuses and the plain loop takes over. The
// unwatched loop never refuses, so it runs to the end.
template <bool Frame>
void AceMachine::run_steps(StepsEnd end) {
  const auto done = [&] {
    if constexpr (Frame) return frame_done;
    return cpu.tstates >= end.tstates || (end.prompt && at_prompt());
  };
  while (!done()) {
    if (!last_key_watched) {
      run_steps_of<Steps::unwatched, Frame>(end);
    } else if ((pc_watch[cpu.pc] & watch_key_reads) != 0) {
      run_steps_of<Steps::watching, Frame>(end);
    } else {
      run_steps_of<Steps::plain, Frame>(end);
    }
  }
}

void AceMachine::run_ticks(std::uint64_t ticks) {
  // Instructions are not split, so a run may overshoot: 10 ticks from 1000 with instructions of 4
  // stop at 1012. Zero ticks run nothing.
  const std::uint64_t end = cpu.tstates + ticks;
  catch_up_video(cpu.tstates);
  run_steps<false>({end, false});
}

bool AceMachine::at_prompt() const {
  // The ROM bytes are compared as well, so a ROM with other code at this address does not count as
  // waiting there.
  return (cpu.pc == 0x059B || cpu.pc == 0x059D) && rom_holds(rom, 0x059B, {0xCB, 0x6E, 0x28, 0xFC});
}

// False means the time ran out first. A machine already at the prompt returns true without a step.
bool AceMachine::run_until_prompt(std::uint64_t frames) {
  const std::uint64_t end = cpu.tstates + frames * frame_tstates;
  catch_up_video(cpu.tstates);
  run_steps<false>({end, true});
  return at_prompt();
}

bool AceMachine::input_line_has_text() const {
  // Little-endian words; ram starts at 0x3C00, so offset 0x1E is address 0x3C1E.
  const auto word = [this](std::size_t at) { return static_cast<std::uint16_t>(ram[at] | ram[at + 1] << 8); };
  const std::uint16_t start = word(0x1E);
  const std::uint16_t end = word(0x22);
  // The pointers come from the running program and may hold anything. Both must lie within video
  // memory, and the zeros left by a reset fail the first test.
  if (end <= start || (start >> 8) < 0x24 || end > 0x2800) return false;
  // The cell at start itself is skipped, and spaces and bytes with the top bit set do not count as
  // text.
  for (std::uint32_t a = start + 1U; a < end; ++a) {
    const std::uint8_t byte = read_memory(static_cast<std::uint16_t>(a));
    if (byte != 0x20 && (byte & 0x80) == 0) return true;
  }
  return false;
}

void AceMachine::reset() {
  video.fill(0);
  charset.fill(0);
  std::fill(ram.begin(), ram.end(), 0);
  cpu.power_on();
  rows.fill(0);
  sound.reset();
  // The tape is stopped but its blocks stay, and the ROM is left as it is.
  tape.playing = false;
  tape.paused = false;
  frame = frame_start = 0;
  next_line = 0;
  speaker = ear = false;
  key_wait = key_wait_last = false;
  rows_read = rows_read_last = 0;
  std::fill(draw_buffer.begin(), draw_buffer.end(), 0U);
}

void AceMachine::after_load() {
  const std::uint64_t t = cpu.tstates;
  tape.resume_after_load();
  sound.sanitize();
  // Measured from t downwards, so a small t cannot wrap the span.
  if (frame_start > t || t - frame_start > sampler_frame || next_line > lines) {
    // A frame start that does not fit the clock is replaced by a new frame beginning now.
    frame_start = t;
    next_line = 0;
  }
  // Derived again from the machine's own settings, so a restored state cannot override them.
  tape.stop_at_rom_blocks = fast_load && auto_play;
  cpu.int_line = int_window(t);
}

std::expected<void, std::string> AceMachine::check_snapshot_pack(const media::AceSnapshot& snapshot,
                                                                 std::uint64_t ram_size) {
  const std::uint64_t needed = media::ace_snapshot_ram_end(snapshot);
  if (0x3C00 + ram_size < needed) {
    // The pack sizes leave out the built-in 1K. A snapshot reaching 0x8000 on a machine without a
    // pack reports 16 needed, 0 present and 19 in total.
    return std::unexpected(fmt::format(fmt::runtime(msg::snapshot_needs_pack), (needed - 0x4000) / 1024,
                                       (ram_size - 1024) / 1024, (needed - 0x4000) / 1024 + 3));
  }
  return {};
}

// Loads the snapshot as well as checking it. The pack test comes first, so a refused snapshot
// changes nothing.
std::expected<void, std::string> AceMachine::check_snapshot_ram(const media::AceSnapshot& snapshot) {
  if (auto pack = check_snapshot_pack(snapshot, ram.size()); !pack) return pack;
  // The top of the stack the running program left, which the snapshot's own may lack.
  const std::uint64_t top = 0x3C00 + ram.size();
  // With ram up to 0x8000 and SP at 0x7FF8 this is 8 bytes. They must be read now, before the copy
  // below overwrites them.
  const std::uint64_t kept_count = top > cpu.sp ? top - cpu.sp : 0;
  std::vector<std::uint8_t> kept;
  if (kept_count >= 1 && kept_count <= 64 && cpu.sp >= 0x4000) {
    for (std::uint64_t i = 0; i < kept_count; ++i) kept.push_back(read_memory(static_cast<std::uint16_t>(cpu.sp + i)));
  }
  for (std::uint32_t a = 0x2400; a < 0x8000; ++a) {
    // Skipped addresses have no cells of their own to fill; 0x2800, for one, would land on the
    // same charset bytes as 0x2C00.
    if ((a >= 0x2800 && a < 0x2C00) || (a >= 0x3000 && a < 0x3C00)) continue;
    const std::uint8_t byte = snapshot.image[a - 0x2000];
    if (a < 0x2800) {
      video[a & 0x3FF] = byte;
    } else if (a < 0x3000) {
      charset[a & 0x3FF] = byte;
    } else if (a - 0x3C00U < ram.size()) {
      ram[a - 0x3C00U] = byte;
    }
  }
  if (snapshot.registers) {
    const chips::Z80Registers& registers = *snapshot.registers;
    // The kept bytes go back only if the snapshot's stack lies above the copied range, which ends
    // at 0x7FFF, and is exactly as deep as the one saved. Testing ram_top against SP first keeps
    // the subtraction from wrapping.
    if (!kept.empty() && registers.sp >= 0x8000 && snapshot.ram_top >= registers.sp &&
        snapshot.ram_top - registers.sp == kept.size()) {
      for (std::size_t i = 0; i < kept.size(); ++i) {
        write_memory(static_cast<std::uint16_t>(registers.sp + i), kept[i]);
      }
    }
    // A snapshot without registers replaces memory while the processor carries on from its present
    // state.
    cpu.registers() = registers;
  }
  return {};
}

void AceMachine::set_tape_sound(bool on) {
  tape_sound = on;
  sync_tape(cpu.tstates);
}

void AceMachine::insert_tape(std::vector<media::TapeBlock> blocks) {
  tape.set_blocks(std::move(blocks));
  recorded_blocks.clear();
  tape_modified = false;
  ear = false;
  // Worked out again from the settings for the new tape, as after a state load.
  tape.stop_at_rom_blocks = fast_load && auto_play;
  update_sound(cpu.tstates);
}

void AceMachine::eject_tape() {
  tape.set_blocks({});
  // Comes after set_blocks, so the tape ends up as not inserted whatever that call does to the
  // flag.
  tape.inserted = false;
  recorded_blocks.clear();
  tape_modified = false;
  ear = false;
  update_sound(cpu.tstates);
}

void AceMachine::stop_tape() {
  // Synchronised while the tape still counts as playing, so the time up to now is handled before
  // it stops.
  sync_tape(cpu.tstates);
  tape.playing = false;
  tape.paused = false;
  update_sound(cpu.tstates);
}

}  // namespace plena::cores::zx81_ace
