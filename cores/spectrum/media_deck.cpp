/*
 * Loads, plays, stops and seeks the tape, and finds the drive behind a drive number so that its
 * disk can be changed. Loading, ejecting, rewinding and seeking put the ULA's tape level back to 0
 * at the current T-state and drop the acceleration state, which belongs to the old tape position.
 * Disk changes go through select_drive, which first brings the controllers up to the present.
 */
#include "cores/spectrum/spectrum_machine.hpp"

// The tape deck and disk drive operations that the medium steps and the media units call.

namespace plena::cores::spectrum {

// Leaves loader_reads alone, so loading or ejecting a tape keeps that count, while stopping,
// rewinding and seeking clear it through clear_loader_state.
void SpectrumMachine::clear_acceleration() {
  accel_loop = 0;
  accel_pc = 0;
  accel_armed = false;
  accel_edges = 0;
  fixup_pending = false;
}

void SpectrumMachine::clear_loader_state() {
  clear_acceleration();
  loader_reads = 0;
}

void SpectrumMachine::load_tape_blocks(media::Tape blocks) {
  tape.set_blocks(std::move(blocks));
  recorded_blocks.clear();
  tape_written = false;
  ula.set_tape_level(0, cpu.tstates);
  tape.stop_at_rom_blocks = fast_load && auto_play;
  clear_acceleration();
}

void SpectrumMachine::eject_tape() {
  tape.eject();
  recorded_blocks.clear();
  tape_written = false;
  ula.set_tape_level(0, cpu.tstates);
  clear_acceleration();
}

void SpectrumMachine::play_tape() {
  if (!tape.inserted) {
    return;
  }
  tape.play(now());
  loader_reads = 0;
}

void SpectrumMachine::stop_tape() {
  // The deck advances while it still counts as playing, so this comes before the flags are
  // cleared.
  if (tape.playing) {
    advance_tape(now());
  }
  tape.playing = false;
  tape.paused = false;
  clear_loader_state();
}

void SpectrumMachine::rewind_tape() {
  tape.rewind();
  ula.set_tape_level(0, cpu.tstates);
  clear_loader_state();
}

bool SpectrumMachine::seek_tape(std::uint64_t block) {
  if (!tape.seek_block(block)) {
    return false;
  }
  ula.set_tape_level(0, cpu.tstates);
  clear_loader_state();
  return true;
}

// A Beta interface answers alone: fdc is not asked when both exist. Numbers above 1 give null.
const devices::FloppyDrive* SpectrumMachine::drive_at(unsigned drive) const {
  if (beta) {
    return drive == 0 ? &beta->drive_a : drive == 1 ? &beta->drive_b : nullptr;
  }
  if (fdc) {
    if (drive == 0 && fdc->drive_a.connected) {
      return &fdc->drive_a;
    }
    if (drive == 1 && fdc->drive_b && fdc->drive_b->connected) {
      return &*fdc->drive_b;
    }
  }
  return nullptr;
}

devices::FloppyDrive* SpectrumMachine::select_drive(unsigned drive) {
  auto* selected = const_cast<devices::FloppyDrive*>(drive_at(drive));
  if (selected != nullptr) {
    // The controllers see the old disk up to this moment.
    if (fdc) {
      fdc->fdc.run_to(now());
    }
    if (beta) {
      beta->run_to(now());
    }
  }
  return selected;
}

bool SpectrumMachine::insert_drive_disk(unsigned drive, media::DiskImage image) {
  devices::FloppyDrive* selected = select_drive(drive);
  return selected != nullptr && selected->insert_disk(std::move(image));
}

void SpectrumMachine::eject_drive_disk(unsigned drive) {
  if (devices::FloppyDrive* selected = select_drive(drive)) {
    selected->eject();
  }
}

void SpectrumMachine::set_disk_side(unsigned drive, bool side_b) {
  // An empty drive is not turned over, though select_drive has already run the controllers by
  // then.
  if (devices::FloppyDrive* selected = select_drive(drive); selected != nullptr && selected->loaded) {
    selected->turn_over(side_b);
  }
}

}  // namespace plena::cores::spectrum
