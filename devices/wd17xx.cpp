/*
 * Runs a floppy controller from register accesses and timed events. Status, data and command
 * accesses first call run_to, which delivers the events due. A command write sets state_ and
 * either starts at once or queues an execution event when the motor, head or delay flag calls for
 * a wait; execution_event later uses state_, read_id_ and datarq_ to pick up where the command
 * stopped. Data moves one byte per access while datarq_ is set, and end_command closes a command
 * by raising INTRQ and arming the idle event. Event times are absolute, so now_ must be current
 * before one is added.
 */
#include "devices/wd17xx.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "devices/fdc_marks.hpp"
#include "media/disk_crc.hpp"

namespace plena::devices {

namespace {

// The command of each value of the command register's high four bits.
constexpr std::array<Wd17xx::Command, 16> wd_commands = [] {
  using enum Wd17xx::Command;
  // Commands whose bit 4 is a flag (update track or multiple) take two neighbouring entries. So
  // 0x80 and 0x90 give indexes 8 and 9, both read_sector, while 0xD0 gives 13, force_interrupt.
  return std::array{restore,    seek,        step,        step,         step_in,      step_in,      step_out,
                    step_out,   read_sector, read_sector, write_sector, write_sector, read_address, force_interrupt,
                    read_track, write_track};
}();

using WdStatusBits = RegisterBits<Wd17xx::Status>;

// What a command keeps of the status when it starts; the other bits are its own to report.
constexpr WdStatusBits type1_kept = [] {
  using enum Wd17xx::Status;
  // Busy has to be in the mask because write_command sets it before applying the mask.
  return WdStatusBits{not_ready} | write_protect | head_loaded | track0 | busy;
}();
constexpr WdStatusBits type2_kept =
    WdStatusBits{Wd17xx::Status::not_ready} | Wd17xx::Status::crc_error | Wd17xx::Status::busy;
constexpr WdStatusBits type3_kept = type2_kept | Wd17xx::Status::write_protect;
// FORCE INTERRUPT keeps these and shows TRACK 00 afresh.
constexpr WdStatusBits interrupt_kept = [] {
  using enum Wd17xx::Status;
  return WdStatusBits{not_ready} | head_loaded | seek_error;
}();

}  // namespace

Wd17xx::Wd17xx(Variant variant, std::uint64_t clock_hz, bool motor_from_head_load, std::uint32_t hlt_delay,
               bool ready_from_disk)
    : variant_(variant),
      clock_hz_(clock_hz),
      motor_from_head_load_(motor_from_head_load),
      hlt_delay_(hlt_delay),
      ready_from_disk_(ready_from_disk),
      hlt_(hlt_delay == 0),
      empty_slot_(FloppyDrive::empty_slot()) {
  // No entry is ever null: attach also puts the empty slot in place of a null drive, so drive()
  // can be dereferenced without a check. The pointers lead into this object, which therefore must
  // not be copied.
  units_.fill(&empty_slot_);
}

void Wd17xx::attach(unsigned unit, FloppyDrive* drive) { units_[unit & 3] = drive ? drive : &empty_slot_; }

Wd17xx::Command Wd17xx::command_of(std::uint8_t value) { return wd_commands[value >> 4]; }

Wd17xx::CommandType Wd17xx::type_of(Command command) {
  switch (command) {
    case Command::read_sector:
    case Command::write_sector: return CommandType::type2;
    case Command::read_address:
    case Command::read_track:
    case Command::write_track: return CommandType::type3;
    case Command::force_interrupt: return CommandType::force_interrupt;
    default: return CommandType::type1;
  }
}

// The source of READY depends on the wiring: a loaded disk comes first, then the head-load output
// where it drives the motor, and otherwise the drive's own ready line.
bool Wd17xx::ready_input() {
  if (ready_from_disk_) {
    return drive().loaded;
  }
  if (motor_from_head_load_) {
    return head_load_;
  }
  return drive().ready;
}

void Wd17xx::load_head() {
  head_load_ = true;
  if (motor_from_head_load_) {
    drive().set_motor(true, now_);
  } else {
    drive().set_head_loaded(true);
  }
}

void Wd17xx::unload_head() {
  head_load_ = false;
  if (motor_from_head_load_) {
    drive().set_motor(false, now_);
  } else {
    drive().set_head_loaded(false);
  }
}

void Wd17xx::motor_on() {
  status_.set(Status::motor_on);
  drive().set_motor(true, now_);
}

// After a command the motor runs on for 2 s, or the head stays loaded for 3 s.
void Wd17xx::arm_idle_event() {
  if (!head_load_variant() && status_.has(Status::motor_on)) {
    events_.add(now_ + ms(2000), Event::idle);
  } else if (head_load_variant() && head_load_) {
    events_.add(now_ + ms(3000), Event::idle);
  }
}

// Writes are settled on all units, not just the selected one, since the selection can change while
// a command runs. The idle event counts from now_, the moment the command ends.
void Wd17xx::end_command() {
  for (FloppyDrive* unit : units_) unit->settle_writes();
  status_.clear(Status::busy);
  state_ = State::idle;
  arm_idle_event();
  intrq_ = true;
  clear_drq();
}

void Wd17xx::set_drq() {
  status_.set(Status::drq);
  datarq_ = true;
}

void Wd17xx::clear_drq() {
  if (datarq_) {
    status_.clear(Status::drq);
    datarq_ = false;
  }
}

void Wd17xx::reset() {
  for (FloppyDrive* unit : units_) unit->settle_writes();
  direction_in_ = false;
  head_load_ = false;
  if (motor_from_head_load_) {
    drive().set_motor(false, now_);
  } else {
    drive().set_head_loaded(false);
  }
  hlt_ = hlt_delay_ == 0;
  intrq_ = false;
  datarq_ = false;
  state_ = State::idle;
  read_id_ = false;
  status_type2_ = false;
  FloppyDrive& d = drive();
  // The head is stepped outward until track 0 is reported. The limit of 100 steps ends the loop
  // for a drive that never reports it.
  for (int i = 0; i < 100 && d.connected && !d.track0; ++i) {
    d.step(false);
  }
  status_ = Status::track0;
  track_ = 0;
  sector_ = 0;
  data_ = 0;
  wait_index_pending_ = false;
  events_.clear();
}

void Wd17xx::select_drive(unsigned unit) {
  if (unit > 3) {
    return;
  }
  // The old drive must be released before current_unit_ changes, since drive() follows that field.
  // Selecting the same unit again skips the release.
  if (unit != current_unit_) {
    FloppyDrive& old = drive();
    old.selected = false;
    old.set_head_loaded(false);
    current_unit_ = static_cast<std::uint8_t>(unit);
  }
  drive().selected = true;
  drive().set_head_loaded(true);
}

void Wd17xx::run_to(std::uint64_t time) {
  run_fdc_to(
      time, units_, &empty_slot_, events_, now_, [this](std::uint64_t at) { check_index_interrupt(at); },
      [this](Event kind) { handle_event(kind); });
}

void Wd17xx::check_index_interrupt(std::uint64_t at) {
  // Any change from the index count noted by FORCE INTERRUPT means that an index pulse has passed.
  // The flag is cleared first so that the interrupt comes once, and now_ is moved up, never back,
  // before the idle event is timed from it.
  if (wait_index_pending_ && drive().index_count != wait_index_) {
    wait_index_pending_ = false;
    now_ = std::max(now_, at);
    arm_idle_event();
    intrq_ = true;
  }
}

std::uint8_t Wd17xx::read_status(std::uint64_t time) {
  run_to(time);
  // Cleared after run_to, so an interrupt that falls due during the catch-up is acknowledged by
  // this read too.
  intrq_ = false;
  // After a type II or III command this bit is DRQ and must be left alone. Otherwise it shows the
  // index pulse, and reads as set when no disk is loaded.
  if (!status_type2_) {
    status_.put(Status::index, !drive().loaded || drive().index_pulse);
  }
  if (head_load_variant()) {
    status_.put(Status::not_ready, !ready_input());
  }
  return status_.bits;
}

// Prepares the motor or head and adds up the waits. Returns true when an execution event has been
// queued to start the command, and false when the caller must start it itself.
bool Wd17xx::pre_start(std::uint8_t value) {
  const bool type1 = type_of(command_of(value)) == CommandType::type1;
  const auto flags = RegisterBits<CommandBit>::raw(value);
  std::uint64_t wait = flags.has(CommandBit::delay) && !type1 ? ms(30) : 0;
  if (head_load_variant()) {
    events_.remove(Event::idle);
    if (type1) {
      if (flags.has(CommandBit::head_load)) {
        load_head();
      } else if (!flags.has(CommandBit::verify)) {
        unload_head();
        if (hlt_delay_ != 0) {
          hlt_ = false;
        }
      }
    } else {
      load_head();
      wait += ms(hlt_delay_);
    }
  } else if (!status_.has(Status::motor_on)) {
    motor_on();
    if (!flags.has(CommandBit::head_load)) {
      wait += ms(1200);
    }
  }
  if (wait == 0) {
    return false;
  }
  // A leftover execution event would start the new command too early.
  events_.remove(Event::execution);
  events_.add(now_ + wait, Event::execution);
  return true;
}

void Wd17xx::write_command(std::uint8_t value, std::uint64_t time) {
  run_to(time);
  intrq_ = false;
  const Command command = command_of(value);
  const auto flags = RegisterBits<CommandBit>::raw(value);
  // Handled before the busy test, because this command has to get through while another is
  // running.
  if (command == Command::force_interrupt) {
    for (FloppyDrive* unit : units_) unit->settle_writes();
    events_.remove(Event::execution);
    state_ = State::idle;
    read_id_ = false;
    status_type2_ = false;
    datarq_ = false;
    if (flags.has(CommandBit::interrupt_now)) {
      arm_idle_event();
      intrq_ = true;
    } else if (flags.has(CommandBit::interrupt_at_index)) {
      wait_index_ = drive().index_count;
      wait_index_pending_ = true;
    }
    // The mask leaves out busy, so the next command is accepted. It also drops DRQ, which matches
    // datarq_ cleared above.
    status_.keep(interrupt_kept);
    status_.put(Status::track0, drive().track0);
    // Without its interrupt-now bit, which the motor-on variants would take for "no spin-up".
    pre_start(static_cast<std::uint8_t>(value & ~std::to_underlying(CommandBit::interrupt_now)));
    // The result of pre_start is not needed: while the state is idle, an execution event starts no
    // command.
    return;
  }
  if (status_.has(Status::busy)) {
    return;
  }
  command_ = value;
  status_.set(Status::busy);
  events_.remove(Event::idle);
  const CommandType type = type_of(command);
  // A drive that is not ready ends the command at once, with INTRQ raised and no state entered.
  if (type != CommandType::type1 && head_load_variant() && !ready_input()) {
    end_command();
    return;
  }
  if (type == CommandType::type3) {
    state_ = command == Command::write_track  ? State::write_track
             : command == Command::read_track ? State::read_track
                                              : State::read_address;
    status_type2_ = true;
    status_.keep(type3_kept);
  } else if (type == CommandType::type2) {
    // -1 accepts either side. On the side-compare variant 0x82 asks for side 0 and 0x8A for side
    // 1.
    data_check_head_ = variant_ == Variant::head_load_side_compare && flags.has(CommandBit::side_compare)
                           ? (flags.has(CommandBit::side) ? 1 : 0)
                           : -1;
    state_ = command == Command::write_sector ? State::write_sector : State::read_sector;
    status_type2_ = true;
    status_.keep(type2_kept);
  } else {
    state_ = State::type1_start;
    status_type2_ = false;
    status_.keep(type1_kept);
    datarq_ = false;
  }
  rev_ = 5;
  // state_ is already set here, because a queued execution event relies on it to find the
  // command's first step.
  if (!pre_start(value)) {
    start_of_type();
  }
}

void Wd17xx::start_of_type() {
  switch (type_of(command())) {
    case CommandType::type1: type1_step(); break;
    case CommandType::type2: type2_start(); break;
    case CommandType::type3: type3_start(); break;
    case CommandType::force_interrupt: break;
  }
}

void Wd17xx::handle_event(Event kind) {
  switch (kind) {
    case Event::execution: execution_event(); break;
    case Event::idle:
      if (head_load_variant()) {
        unload_head();
      } else {
        status_.clear(Status::motor_on);
        drive().set_motor(false, now_);
      }
      break;
    case Event::lost_data:
      // An event that arrives after the transfer has ended is ignored. Otherwise the command is
      // closed as in end_command, but with LOST DATA set.
      if (transfer_state()) {
        for (FloppyDrive* unit : units_) unit->settle_writes();
        state_ = State::idle;
        read_id_ = false;
        status_.clear(Status::busy);
        status_.set(Status::lost_data);
        clear_drq();
        arm_idle_event();
        intrq_ = true;
      }
      break;
    default: break;
  }
}

// One event kind serves the waits of every command. The head and spin-up flags are brought up to
// date first, then the state decides which step runs.
void Wd17xx::execution_event() {
  const bool type1 = state_ == State::type1_start || state_ == State::type1_stepping;
  if (head_load_variant() && hlt_delay_ != 0 && head_load_) {
    hlt_ = true;
  }
  if (!head_load_variant() && status_.has(Status::motor_on) && !status_type2_) {
    status_.set(Status::head_loaded);  // SPIN-UP COMPLETE on these variants
  }
  if (head_load_variant() && type1 && head_load_) {
    status_.set(Status::head_loaded);
  }
  // A search is under way, so it is continued instead of started afresh. If datarq_ is already set
  // in a sector command, the search is over and only the request remains to be shown.
  if (read_id_) {
    if (state_ == State::type1_verify) {
      verify_search();
    } else if (state_ == State::read_sector || state_ == State::write_sector) {
      if (datarq_) {
        set_drq();
      } else {
        sector_search();
      }
    } else if (state_ == State::read_address) {
      type3_start();
    }
    return;
  }
  if (type1) {
    type1_step();
  } else if (state_ == State::type1_verify) {
    verify_start();
  } else if (transfer_state() && datarq_) {
    set_drq();
  } else if (state_ == State::read_sector || state_ == State::write_sector) {
    type2_start();
  } else if (transfer_state()) {
    type3_start();
  }
}

std::uint8_t Wd17xx::read_data(std::uint64_t time) {
  run_to(time);
  // Without a request the read has no side effects and returns the last byte again.
  if (!datarq_) {
    return data_;
  }
  FloppyDrive& d = drive();
  if (state_ == State::read_sector) {
    ++data_offset_;
    d.read_cell();
    const std::uint16_t cell = d.data;
    crc_ = media::crc16_update(crc_, static_cast<std::uint8_t>(cell));
    if (cell >= 0x100) {
      // A mark or no disk where data should be.
      status_.set(Status::record_not_found);
      end_command();
      return data_;
    }
    data_ = static_cast<std::uint8_t>(cell);
    // The offset was raised before the read, so starting from 0 with a length of 512, the 512th
    // byte calls sector_done.
    if (data_offset_ >= sector_length_) {
      sector_done();
    }
  } else if (state_ == State::read_address) {
    data_ = read_address_byte();
  } else if (state_ == State::read_track) {
    d.read_cell();
    data_ = static_cast<std::uint8_t>(d.data);
    if (d.index) {
      // handle_event checks only for a transfer state, so an event left in the queue could abort a
      // later command.
      events_.remove(Event::lost_data);
      status_type2_ = true;
      end_command();
    }
  }
  return data_;
}

void Wd17xx::write_data(std::uint8_t value, std::uint64_t time) {
  run_to(time);
  // The register takes the value even when no transfer wants it.
  data_ = value;
  if (!datarq_) {
    return;
  }
  if (state_ == State::write_sector) {
    ++data_offset_;
    drive().write_cell(value);
    crc_ = media::crc16_update(crc_, value);
    if (data_offset_ >= sector_length_) {
      // crc_ already includes the byte just written, so the checksum can follow the data directly,
      // with one 0xFF byte after it.
      write_crc(drive(), crc_);
      drive().write_cell(0xFF);
      sector_done();
    }
  } else if (state_ == State::write_track) {
    write_track_byte(value);
  }
}

}  // namespace plena::devices
