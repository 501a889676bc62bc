/*
 * Advances the machine by one CPU instruction per call and shortens tape work in two ways. run
 * brings the video events up to date, lets a trap serve a whole record in place of the step, and
 * otherwise steps the CPU. The traps compare pc with addresses that refresh_traps reads from the
 * jumpblock. Loaders with their own code are handled by accelerate_tape_loop, which skips whole
 * turns of a recognised wait loop and keeps its last sample in the loop_read members.
 */
#include <algorithm>
#include <limits>

#include "cores/cpc/cpc_machine.hpp"
#include "cores/cpc/loader_signatures.hpp"
#include "cores/cpc/tape_record.hpp"

// The step of the machine and the firmware's cassette routines taken over as whole-record
// transfers: the ROM's own read and write loops are replaced when the jumpblock still
// points at them.
namespace plena::cores::cpc {

void CpcMachine::run() {
  const std::uint64_t now = cpu.tstates;
  // At time 0 there is nothing to catch up, and now - 1 would wrap.
  if (now != 0) {
    video_due = now - 1;
    video_owed = true;
    catch_up_video_events(video_due);
  }
  // The cassette routines and KM TEST KEY are all in the lower ROM: a step elsewhere pays
  // one test for the three.
  if (cpu.pc <= 0x3FFF && gate_array.lower_rom_enabled && cpu.prefix == 0) {
    if (tape_supported && ((read_trap_valid && cpu.pc == read_trap) || (write_trap_valid && cpu.pc == write_trap)))
        [[unlikely]] {
      // A record can land on the screen: the picture must have been drawn up to here first.
      settle_video();
      // A served trap has already set pc to the caller's address, so stepping is left to the next
      // call.
      if (serve_read_trap() || serve_write_trap()) return;
    }
    if (keys_watched && key_test_valid && cpu.pc == key_test_entry) [[unlikely]]
      note_key_test();
  }
  cpu.int_line = gate_array.interrupt_pending || (has_asic && asic.dma_int_pending != 0);
  cpu.step();
}

// Stores a trap's byte with the key watch, ASIC page and banking of a CPU write, but with no wait
// or video catch-up; run settles the picture beforehand.
void CpcMachine::store_byte(std::uint16_t address, std::uint8_t value) {
  watch_key_buffer(address, value);
  if (asic_page_mapped && (address & 0xC000) == 0x4000) {
    write_asic(address & 0x3FFF, value);
  } else {
    memory[write_offset[address >> 14] + (address & 0x3FFF)] = value;
  }
}

void CpcMachine::return_from_trap() {
  const std::uint8_t low = bus.read_byte(cpu.sp);
  const std::uint8_t high = bus.read_byte(static_cast<std::uint16_t>(cpu.sp + 1));
  cpu.pc = static_cast<std::uint16_t>(low | high << 8);
  cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
  // Carry set and zero clear tell the caller that the record went through: AF 0xFF40 becomes
  // 0xFF01.
  cpu.af = static_cast<std::uint16_t>((cpu.af & ~0x41) | 0x01);
}

bool CpcMachine::serve_read_trap() {
  // Returning false leaves the ROM's own routine to run, so nothing may be changed before success
  // is certain.
  if (!read_trap_valid || cpu.pc != read_trap || !fast_load || !tape.inserted || !play_pressed) return false;
  // The routine's inputs are the sync byte in A, the destination in HL and the length in DE.
  const std::uint8_t sync = static_cast<std::uint8_t>(cpu.af >> 8);
  std::uint64_t index = tape.block;
  // From the data phase on, the current block has partly gone by and cannot be read whole, so the
  // search starts at the next one, if there is one.
  if (tape.phase >= TapePhase::data && index + 1 < tape.blocks.size()) ++index;
  for (; index < tape.blocks.size(); ++index) {
    const auto* block = std::get_if<media::DataBlock>(&tape.blocks[index]);
    if (block == nullptr || block->data.empty() || block->data[0] != sync) continue;
    const auto data = decode_tape_record(*block, sync, cpu.de);
    if (!data) return false;
    std::uint16_t address = cpu.hl;
    for (std::uint8_t byte : *data) {
      store_byte(address, byte);
      address = static_cast<std::uint16_t>(address + 1);
    }
    if (index + 1 < tape.blocks.size()) {
      tape.seek_block(index + 1);
    } else {
      // After the last block there is none to seek, so this one is finished instead and will not
      // be served again from its start.
      tape.seek_block(index);
      tape.finish_block(false);
    }
    loop_read_valid = false;
    sync_tape(cpu.tstates);
    return_from_trap();
    return true;
  }
  return false;
}

bool CpcMachine::serve_write_trap() {
  if (!write_trap_valid || cpu.pc != write_trap || cpu.de == 0) return false;
  std::vector<std::uint8_t> bytes(cpu.de);
  for (std::uint16_t i = 0; i < cpu.de; ++i) {
    const std::uint16_t address = static_cast<std::uint16_t>(cpu.hl + i);
    // Reads through the write offsets to get the RAM that lies under any ROM mapped there.
    bytes[i] = memory[write_offset[address >> 14] + (address & 0x3FFF)];
  }
  if (!tape.inserted) {
    set_tape({});
    tape_created = true;
  }
  media::DataBlock block = encode_tape_record(static_cast<std::uint8_t>(cpu.af >> 8), bytes);
  // The deck gets the block first because the next line moves it away; recorded_blocks is what
  // write_tape saves.
  tape.append_block(block);
  recorded_blocks.push_back(std::move(block));
  tape_modified = true;
  return_from_trap();
  return true;
}

void CpcMachine::refresh_traps() {
  // The jumpblock lives in the RAM bank seen at 0x8000-0xBFFF.
  const std::uint8_t* bank = memory.data() + write_offset[2] - 0x8000;
  const auto vector = [bank](std::uint16_t at, std::uint16_t& target, bool& valid) {
    // 0xCF is RST 08h, followed by a 14-bit address and two ROM bits. Bit 6 of the last byte set
    // means lower ROM off, so the target is not the firmware. CF 36 28 gives 0x2836.
    valid = bank[at] == 0xCF && (bank[at + 2] & 0x40) == 0;
    target = valid ? static_cast<std::uint16_t>((bank[at + 2] & 0x3F) << 8 | bank[at + 1]) : 0;
  };
  vector(0xBCA1, read_trap, read_trap_valid);
  vector(0xBC9E, write_trap, write_trap_valid);
  // KM TEST KEY's entry in the jumpblock: whatever the ROM, BASIC's INKEY(n) and machine
  // code asking for one key come through it to the routine it names.
  constexpr std::uint16_t km_test_key = 0xBB1E;
  vector(km_test_key, key_test_entry, key_test_valid);
}

std::uint8_t* CpcMachine::counter_register(std::uint8_t code) {
  // Relies on a little-endian host, where the high byte of a pair is the second in memory.
  auto high = [](std::uint16_t& pair) { return reinterpret_cast<std::uint8_t*>(&pair) + 1; };
  auto low = [](std::uint16_t& pair) { return reinterpret_cast<std::uint8_t*>(&pair); };
  switch (code) {
    case 1: return high(cpu.bc);
    case 2: return low(cpu.bc);
    case 3: return high(cpu.de);
    case 4: return low(cpu.de);
    case 5: return high(cpu.hl);
    case 6: return low(cpu.hl);
    case 7: return high(cpu.bc2);
    default: return nullptr;
  }
}

void CpcMachine::accelerate_tape_loop(std::uint64_t t) {
  // With interrupts enabled a handler could run between two reads, and the fixed time per turn
  // would no longer hold.
  if (!fast_load || !tape.playing || cpu.iff1) {
    loop_read_valid = false;
    return;
  }
  const std::uint16_t pc = cpu.pc;
  const LoaderSignature* signature =
      find_loader_signature([this](std::uint16_t address) { return bus.read_byte(address); }, pc);
  if (signature == nullptr) {
    loop_read_valid = false;
    return;
  }
  std::uint8_t* counter = counter_register(signature->counter_register);
  const std::uint8_t value = counter != nullptr ? *counter : 0;
  // Four T-states to the microsecond: 16 us make 64.
  const std::uint64_t iteration = std::uint64_t{signature->iteration_us} * 4;
  // A matching pattern is not enough. Two reads must lie exactly one iteration apart, at the same
  // tape level, with the counter moved by one step; the first read only leaves a sample.
  const bool confirmed =
      loop_read_valid && loop_read_pc == pc && loop_read_level == tape_level && t > loop_read_t &&
      t - loop_read_t == iteration &&
      (counter == nullptr || static_cast<std::uint8_t>(value - loop_read_counter) == signature->counter_step);
  const auto refresh = [&](std::uint8_t counter_value) {
    loop_read_valid = true;
    loop_read_pc = pc;
    loop_read_t = t;
    loop_read_r = cpu.r;
    loop_read_counter = counter_value;
    loop_read_level = tape_level;
  };
  if (!confirmed) {
    refresh(value);
    return;
  }
  // Keeps the counter from wrapping, so the loader still meets its own timeout. From 200 in steps
  // of 2, at most 27 turns are skipped, ending at 254.
  const std::uint64_t limit =
      counter != nullptr ? (255u - value) / signature->counter_step : std::numeric_limits<std::uint64_t>::max();
  const std::uint8_t r_step = static_cast<std::uint8_t>(cpu.r - loop_read_r);
  const bool start_level = tape.level;
  std::uint64_t skipped = 0;
  while (skipped < limit && tape.playing) {
    // Rounded up so that the edge has passed by the last skipped turn: 130 T-states at 64 a turn
    // make 3.
    const std::uint64_t n = tape.next_edge > t ? (tape.next_edge - t + iteration - 1) / iteration : 1;
    const std::uint64_t step = std::min(limit - skipped, n);
    tape.catch_up(t + step * iteration);
    // The CPU's clock does not move, so the edge is pulled back by the time the tape ran ahead.
    if (tape.playing) tape.next_edge -= step * iteration;
    tape.last_change = std::min(tape.last_change, t);
    skipped += step;
    // An edge that leaves the level unchanged does not end the wait, since the loop would not
    // notice it either.
    if (tape.level != start_level) break;
  }
  if (skipped == 0) return;
  if (counter != nullptr) *counter = static_cast<std::uint8_t>(*counter + signature->counter_step * skipped);
  // R advances by what one turn was measured to add, in its low seven bits only; bit 7 is kept, as
  // on the Z80.
  cpu.r = static_cast<std::uint8_t>(((cpu.r + r_step * skipped) & 0x7F) | (cpu.r & 0x80));
  sync_tape(t);
  // The new sample lets the next read, one iteration on, be confirmed straight away.
  refresh(counter != nullptr ? *counter : 0);
}

}  // namespace plena::cores::cpc

namespace plena::chips {

PLENA_Z80_OUT_OF_LINE(, CpcZ80);

}  // namespace plena::chips
