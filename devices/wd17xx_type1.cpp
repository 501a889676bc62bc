#include <array>

#include "devices/wd17xx.hpp"

namespace plena::devices {

std::uint64_t Wd17xx::step_time() const {
  static constexpr std::array<std::uint64_t, 4> fast = {2, 3, 5, 6};
  static constexpr std::array<std::uint64_t, 4> standard = {6, 12, 20, 30};
  return ms((variant == 1 ? fast : standard)[command & 3]);
}

void Wd17xx::type1_step() {
  FloppyDrive& d = drive();
  const bool first = state == 1;
  if (first) {
    status |= head_loaded_bit;
  }
  bool step_now = false;
  if (command >= 0x20) {
    // STEP, STEP-IN, STEP-OUT: one step, then the verify phase.
    if (!first) {
      verify_phase();
      return;
    }
    if (command >= 0x40) {
      direction_in = command < 0x60;
    }
    if ((command & 0x10) != 0) {
      track = static_cast<std::uint8_t>(track + (direction_in ? 1 : -1));
    }
    step_now = true;
  } else {
    // RESTORE and SEEK step until the track register equals the data register.
    if (first && command < 0x10) {
      track = 0xFF;
      data = 0;
    }
    if (track == data) {
      verify_phase();
      return;
    }
    direction_in = track < data;
    track = static_cast<std::uint8_t>(track + (direction_in ? 1 : -1));
    step_now = true;
  }
  if (step_now && d.track0 && !direction_in) {
    track = 0;
    verify_phase();
    return;
  }
  d.step(direction_in);
  state = 2;
  events.remove(event_execution);
  events.add(now + step_time(), event_execution);
}

void Wd17xx::verify_phase() {
  if ((command & 0x04) == 0) {
    status = static_cast<std::uint8_t>((status & 0xFA) + (drive().track0 ? 4 : 0));
    state = 0;
    arm_idle_event();
    intrq = true;
    return;
  }
  state = 3;
  if (head_load_variant()) {
    load_head();
    verify_start();
  } else if ((status & not_ready) != 0) {
    verify_start();
  } else {
    motor_on();
    events.remove(event_execution);
    events.add(now + ms(1200), event_execution);
  }
}

void Wd17xx::verify_start() {
  events.remove(event_execution);
  if (head_load_variant() && !hlt) {
    events.add(now + ms(5), event_execution);
    return;
  }
  if (head_load) {
    status |= head_loaded_bit;
  }
  status = static_cast<std::uint8_t>((status & ~0x04) | (drive().track0 ? 0x04 : 0));
  rev = 5;
  id_mark = 0;
  verify_search();
}

void Wd17xx::verify_search() {
  read_id = true;
  for (;;) {
    if (rev == 0) {
      status |= seek_error;
      break;
    }
    const std::uint32_t from = drive().position;
    if (id_search() == IdResult::good) {
      if (id_track != track) {
        status |= seek_error;
      }
      break;
    }
    if (charge_rotation(from, drive().position)) {
      return;
    }
  }
  read_id = false;
  end_command();
}

}  // namespace plena::devices
