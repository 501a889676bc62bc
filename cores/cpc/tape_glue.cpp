/*
 * Keeps the tape's position, its input level and its sound in step with the processor's clock.
 * Starting, advancing and pausing the deck happen in sync_tape, which loading and rewinding a tape
 * end with. The disk calls check that the drive exists, bring the controller up to the present and
 * then change the drive.
 */
#include <algorithm>

#include "cores/cpc/cpc_machine.hpp"

// The cassette deck as the PPI drives it (port C bit 4 is the motor relay), the tape input
// on port B bit 7, and the drives behind the disk interface.
namespace plena::cores::cpc {

bool CpcMachine::tape_motor_running() const {
  // Bit 3 of the PPI control word makes the upper half of port C an input; the motor then counts
  // as running whatever the latch holds.
  const bool motor = (ppi.latch_c & 0x10) != 0 || (ppi.control & 0x08) != 0;
  return tape.inserted && play_pressed && motor;
}

void CpcMachine::sync_tape(std::uint64_t t) {
  if (tape_motor_running()) {
    if (!tape.playing && tape.block < tape.blocks.size()) tape.play(t);
    tape.catch_up(t);
  } else if (tape.playing) {
    tape.pause_at(t);
  }
  // Compared before tape_level is overwritten below, or the edge would be lost.
  const bool changed_at_edge = tape.level != tape_level;
  tape_level = tape.level;
  const std::int16_t level = tape_sound_on && tape.playing && tape.level ? 4000 : 0;
  if (level != tape_sound.level()) {
    // A level that flipped on the tape is dated at its own edge, a motor or sound switch at t.
    // Neither may precede frame_start, because the sound is timed from there.
    std::uint64_t when = changed_at_edge && tape.last_change <= t ? tape.last_change : t;
    when = std::max(when, frame_start);
    tape_sound.set_level(frame_time(when), level);
  }
}

void CpcMachine::set_tape(media::Tape blocks) {
  tape.set_blocks(std::move(blocks));
  recorded_blocks.clear();
  tape_modified = false;
  loop_read_valid = false;
  play_pressed = tape_auto_play;
  tape_level = false;
  sync_tape(cpu.tstates);
}

void CpcMachine::rewind_tape() {
  const bool inserted = tape.inserted;
  tape.set_blocks(std::move(tape.blocks));
  tape.inserted = inserted;
  sync_tape(cpu.tstates);
}

bool CpcMachine::insert_disk(unsigned drive, media::DiskImage image) {
  if (!fdc || drive > 1 || (drive == 1 && !fdc->drive_b)) return false;
  fdc->fdc.run_to(cpu.tstates);
  devices::FloppyDrive& target = drive == 0 ? fdc->drive_a : *fdc->drive_b;
  return target.insert_disk(std::move(image));
}

void CpcMachine::set_disk_side(unsigned drive, std::uint8_t side) {
  if (!fdc || drive > 1 || (drive == 1 && !fdc->drive_b)) return;
  fdc->fdc.run_to(cpu.tstates);
  devices::FloppyDrive& target = drive == 0 ? fdc->drive_a : *fdc->drive_b;
  if (target.loaded) target.turn_over(side != 0);
}

void CpcMachine::set_write_protect(unsigned drive, bool flag) {
  if (!fdc || drive > 1 || (drive == 1 && !fdc->drive_b)) return;
  fdc->fdc.run_to(cpu.tstates);
  devices::FloppyDrive& target = drive == 0 ? fdc->drive_a : *fdc->drive_b;
  target.set_write_protect_switch(flag);
}

}  // namespace plena::cores::cpc
