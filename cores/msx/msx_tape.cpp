/*
 * Plays the cassette signal in step with the CPU and can also do the work of the BIOS cassette
 * routines directly. find_tape_hooks takes the routines' addresses from the BIOS jump table;
 * save_hooks and load_hooks compare PC with them, act on whole blocks or bytes and return to the
 * caller. The deck keeps its own position for the signal, while tape_cursor, trap_block and
 * trap_byte track fast loading, so moving or changing the tape must reset both. Saved data is
 * collected in record_buffer until close_block turns it into tape blocks.
 */
#include <algorithm>

#include "cores/msx/msx_machine.hpp"
#include "media/cas_tape.hpp"
#include "media/tap_file.hpp"

namespace plena::cores::msx {

namespace {

// The BIOS jump table's cassette entries: read header, read byte, stop reading, write
// header, write byte, stop writing.
constexpr std::array<std::uint16_t, 6> hook_entries = {0x00E1, 0x00E4, 0x00E7, 0x00EA, 0x00ED, 0x00F0};
constexpr std::uint8_t jp = 0xC3;
// Values for the whole F register: the BIOS routines report failure by setting carry, which is bit
// 0.
constexpr std::uint8_t flags_success = 0x40;
constexpr std::uint8_t flags_failure = 0x01;
// The variant index of FramedDataBlock. load_hooks searches by this number but fetches by type, so
// if the two disagreed a header would be found and each byte read would fail.
constexpr std::size_t framed_kind = 8;

// What the BIOS saves: a block of the standard ROM timing, as the tape writers take it, with
// the short leader whatever its first byte.
media::DataBlock recorded_block(std::vector<std::uint8_t> bytes) {
  constexpr std::uint16_t pause_ms = 1000;
  media::DataBlock block = media::spectrum_rom_block(std::move(bytes), pause_ms);
  block.pilot_count = media::spectrum_rom_timing.data_pilot_count;
  return block;
}

}  // namespace

void MsxMachine::find_tape_hooks(std::span<const std::uint8_t> bios) {
  for (std::size_t i = 0; i < hook_entries.size(); ++i) {
    const std::size_t at = hook_entries[i];
    // Only an entry that is a complete JP counts: C3 63 1A gives 0x1A63. Anything else leaves that
    // hook invalid, and at_hook never matches it.
    const bool valid = at + 2 < bios.size() && bios[at] == jp;
    tape_hooks[i] = {valid ? static_cast<std::uint16_t>(bios[at + 1] | bios[at + 2] << 8) : std::uint16_t{0}, valid};
  }
  any_tape_hook = std::any_of(tape_hooks.begin(), tape_hooks.end(), [](const TapeHook& hook) { return hook.valid; });
  std::uint16_t first = 0xFFFF;
  std::uint16_t last = 0;
  for (const TapeHook& hook : tape_hooks) {
    if (hook.valid) {
      first = std::min(first, hook.address);
      last = std::max(last, hook.address);
    }
  }
  // Keeps the lowest hook address and the distance to the highest: 0x1A00 and 0x1B20 give a span
  // of 0x120. A span of 0 can also mean a single hook, so any_tape_hook tells whether there is
  // one.
  hook_first = any_tape_hook ? first : 0;
  hook_span = any_tape_hook ? static_cast<std::uint16_t>(last - first) : 0;
}

void MsxMachine::sync_tape(std::uint64_t t) {
  // Sound up to t must be produced with the old tape level, before the deck moves on.
  run_sound_chips(t);
  const bool before = tape_level;
  if (tape.inserted && play_pressed && motor_on()) {
    if (!tape.playing && tape.block < tape.blocks.size()) {
      tape.play(t);
    }
    tape.catch_up(t);
  } else if (tape.playing) {
    tape.pause_at(t);
  }
  tape_level = tape.level;
  if (tape_level != before) {
    // The level changed at last_change, which can be earlier than t; an edge from before this
    // frame is moved to the frame's start.
    update_sound_level(std::max(tape.last_change, frame_start));
  } else if (tape_sound && !tape.playing) {
    update_sound_level(t);
  }
}

// Recording and fast-loading state belongs to the previous tape and is dropped. With auto play on,
// PLAY is down at once, but the deck still waits for the motor.
void MsxMachine::insert_tape(media::Tape blocks) {
  tape.set_blocks(std::move(blocks));
  recorded_blocks.clear();
  record_buffer.clear();
  recording = false;
  tape_written = false;
  play_pressed = tape_auto_play;
  tape_level = false;
  tape_cursor = 0;
  trap_valid = false;
  sync_tape(cpu.tstates);
}

void MsxMachine::eject_tape() {
  tape.eject();
  recorded_blocks.clear();
  record_buffer.clear();
  recording = false;
  tape_written = false;
  play_pressed = false;
  tape_cursor = 0;
  trap_valid = false;
}

void MsxMachine::rewind_tape() {
  tape.rewind();
  tape_cursor = 0;
  trap_valid = false;
  sync_tape(cpu.tstates);
}

void MsxMachine::seek_tape(std::uint64_t block) {
  tape.seek_block(block);
  // Both positions move to the same block, and clearing trap_valid makes byte reads fail until a
  // new header is found.
  tape_cursor = block;
  trap_valid = false;
  sync_tape(cpu.tstates);
}

void MsxMachine::press_play(bool on) {
  play_pressed = on && tape.inserted;
  sync_tape(cpu.tstates);
}

bool MsxMachine::at_hook(std::size_t index) const noexcept {
  return tape_hooks[index].valid && cpu.pc == tape_hooks[index].address;
}

void MsxMachine::return_from_hook(std::optional<bool> success) {
  // The table entry is a jump, so the caller's return address is still on top of the stack;
  // popping it here acts as the routine's own RET.
  cpu.pc = static_cast<std::uint16_t>(peek(cpu.sp) | peek(static_cast<std::uint16_t>(cpu.sp + 1)) << 8);
  cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
  // Without a result AF is left as it was; with one, A is kept and F is replaced.
  if (success) {
    cpu.af = static_cast<std::uint16_t>((cpu.af & 0xFF00) | (*success ? flags_success : flags_failure));
  }
}

bool MsxMachine::save_hooks() {
  if (at_hook(3)) {
    long_header = static_cast<std::uint8_t>(cpu.af >> 8) != 0;
    close_block();
    if (!tape.inserted) {
      insert_tape({});
      tape_requested = true;
    }
    // This has to follow insert_tape, which turns recording off.
    recording = true;
    record_buffer.clear();
    return_from_hook(true);
    return true;
  }
  if (at_hook(4)) {
    // A block holds up to 65536 bytes; a further byte is dropped and reported to the program as a
    // failure.
    const bool room = recording && record_buffer.size() < 0x10000;
    if (room) {
      record_buffer.push_back(static_cast<std::uint8_t>(cpu.af >> 8));
    }
    return_from_hook(room);
    return true;
  }
  if (at_hook(5)) {
    close_block();
    return_from_hook(std::nullopt);
    return true;
  }
  return false;
}

bool MsxMachine::load_hooks() {
  if (!tape_fast_load || !tape.inserted) {
    return false;
  }
  if (at_hook(0)) {
    // A block the deck has already begun is too late to load from its header, so the search starts
    // after it: with the deck inside block 3 and the cursor at 2, it starts at 4.
    const std::uint64_t under_way = tape.phase != TapePhase::start ? tape.block + 1 : tape.block;
    const std::uint64_t count = tape.blocks.size();
    std::uint64_t found = std::max(tape_cursor, under_way);
    while (found < count && tape.blocks[found].index() != framed_kind) {
      ++found;
    }
    if (found >= count) {
      trap_valid = false;
      return_from_hook(false);
      return true;
    }
    trap_valid = true;
    trap_block = found;
    trap_byte = 0;
    tape_cursor = found + 1;
    // Moves the deck past the block taken, so that a loader reading the signal itself continues
    // with what follows.
    if (found + 1 < count) {
      tape.seek_block(found + 1);
    }
    return_from_hook(true);
    return true;
  }
  if (at_hook(1)) {
    const media::FramedDataBlock* block = trap_valid && trap_block < tape.blocks.size()
                                              ? std::get_if<media::FramedDataBlock>(&tape.blocks[trap_block])
                                              : nullptr;
    const bool has_byte = block != nullptr && trap_byte < block->data.size();
    if (has_byte) {
      // The byte goes into A, the high half of AF; return_from_hook then sets F and leaves A
      // alone.
      cpu.af = static_cast<std::uint16_t>((cpu.af & 0x00FF) | block->data[trap_byte] << 8);
      ++trap_byte;
      ++hook_bytes;
    }
    return_from_hook(has_byte);
    return true;
  }
  if (at_hook(2)) {
    return_from_hook(std::nullopt);
    return true;
  }
  return false;
}

void MsxMachine::close_block() {
  // Closing without an open recording does nothing, so a header and a stop may both call this.
  if (!recording) {
    return;
  }
  recording = false;
  media::Tape pair;
  media::append_cas_block(record_buffer, long_header, pair);
  for (media::TapeBlock& block : pair) {
    tape.append_block(std::move(block));
  }
  // The buffer is moved away here, so the deck's blocks must be built from it first; the clear
  // afterwards leaves it in a known empty state.
  recorded_blocks.push_back(recorded_block(std::move(record_buffer)));
  record_buffer.clear();
  tape_written = true;
}

}  // namespace plena::cores::msx
