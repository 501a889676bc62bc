/*
 * Moves the head for the restore, seek and step commands and then, if asked, checks the track
 * against an ID field on the disk. `type1_step` makes one step per execution event, and `state_`
 * tells its first call from later ones. When stepping is over, `verify_phase` either finishes at
 * once or gets the head or motor going, after which `verify_start` and `verify_search` read the
 * disk.
 */
#include <array>

#include "devices/wd17xx.hpp"

namespace plena::devices {

// The command's rate bits pick the entry: index 2 gives 5 ms on the fast variant and 20 ms on the
// others.
std::uint64_t Wd17xx::step_time() const {
  static constexpr std::array<std::uint64_t, 4> fast = {2, 3, 5, 6};
  static constexpr std::array<std::uint64_t, 4> standard = {6, 12, 20, 30};
  return ms((variant_ == Variant::motor_on_fast_step ? fast : standard)[command_ & step_rate_bits]);
}

void Wd17xx::type1_step() {
  FloppyDrive& d = drive();
  const bool first = state_ == State::type1_start;
  if (first) {
    status_.set(Status::head_loaded);
  }
  const Command c = command();
  bool step_now = false;
  if (c != Command::restore && c != Command::seek) {
    // STEP, STEP-IN, STEP-OUT: one step, then the verify phase.
    if (!first) {
      verify_phase();
      return;
    }
    if (c != Command::step) {
      direction_in_ = c == Command::step_in;
    }
    if (command_has(CommandBit::update_track)) {
      track_ = static_cast<std::uint8_t>(track_ + (direction_in_ ? 1 : -1));
    }
    step_now = true;
  } else {
    // RESTORE and SEEK step until the track register equals the data register.
    if (first && c == Command::restore) {
      // With 0xFF against 0 the loop steps outwards up to 255 times; normally the track 0 sensor
      // ends it earlier.
      track_ = 0xFF;
      data_ = 0;
    }
    if (track_ == data_) {
      verify_phase();
      return;
    }
    direction_in_ = track_ < data_;
    track_ = static_cast<std::uint8_t>(track_ + (direction_in_ ? 1 : -1));
    step_now = true;
  }
  // An outward step at track 0 is not carried out, and the register is forced to 0 whatever it
  // held.
  if (step_now && d.track0 && !direction_in_) {
    track_ = 0;
    verify_phase();
    return;
  }
  d.step(direction_in_);
  state_ = State::type1_stepping;
  events_.remove(Event::execution);
  events_.add(now_ + step_time(), Event::execution);
}

void Wd17xx::verify_phase() {
  if (!command_has(CommandBit::verify)) {
    status_.clear(Status::busy);
    status_.put(Status::track0, drive().track0);
    state_ = State::idle;
    arm_idle_event();
    intrq_ = true;
    return;
  }
  state_ = State::type1_verify;
  if (head_load_variant()) {
    load_head();
    verify_start();
  } else if (status_.has(Status::motor_on)) {
    verify_start();
  } else {
    motor_on();
    events_.remove(Event::execution);
    events_.add(now_ + ms(1200), Event::execution);
  }
}

void Wd17xx::verify_start() {
  events_.remove(Event::execution);
  // Tried again every 5 ms until HLT rises; the search budget is set only after that.
  if (head_load_variant() && !hlt_) {
    events_.add(now_ + ms(5), Event::execution);
    return;
  }
  if (head_load_) {
    status_.set(Status::head_loaded);
  }
  status_.put(Status::track0, drive().track0);
  rev_ = 5;
  id_mark_ = IdMark::none;
  verify_search();
}

void Wd17xx::verify_search() {
  read_id_ = true;
  for (;;) {
    if (rev_ == 0) {
      status_.set(Status::seek_error);
      break;
    }
    const std::uint32_t from = drive().position;
    // The first ID field with a good CRC decides, right or wrong; fields with a bad CRC are passed
    // over.
    if (id_search() == IdResult::good) {
      if (id_track_ != track_) {
        status_.set(Status::seek_error);
      }
      break;
    }
    if (charge_rotation(from, drive().position)) {
      return;
    }
  }
  read_id_ = false;
  end_command();
}

}  // namespace plena::devices
