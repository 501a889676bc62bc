#pragma once
#include <array>
#include <cstdint>

#include "devices/fdc_events.hpp"
#include "devices/floppy_drive.hpp"
#include "devices/register_bits.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::devices {

// The WD17xx/WD279x floppy controllers: status, track, sector, data and command registers,
// type I commands that move the head, type II that read and write sectors, type III that
// read an address field or a whole track, and FORCE INTERRUPT. Event driven: every access
// first catches up to the machine's T-state count.
class Wd17xx {
 public:
  // The first two switch the drive motor themselves, the other two load the head and have a
  // ready input.
  enum class Variant : std::uint8_t {
    motor_on = 0,
    motor_on_fast_step = 1,
    head_load_side_compare = 2,  // the only one that compares the side in type II commands
    head_load = 3,
  };

  // Status register bits. Where two names share a bit, the first is its meaning after a type
  // II or III command and the second after a type I command, but for bit 7: NOT READY on the
  // head-load variants, MOTOR ON on the motor-on ones (whose HEAD LOADED is SPIN-UP COMPLETE).
  enum class Status : std::uint8_t {
    busy = 0x01,
    drq = 0x02,
    index = 0x02,
    lost_data = 0x04,
    track0 = 0x04,
    crc_error = 0x08,
    record_not_found = 0x10,
    seek_error = 0x10,
    record_type = 0x20,
    head_loaded = 0x20,
    write_protect = 0x40,
    not_ready = 0x80,
    motor_on = 0x80,
  };

  // Flag bits of the command register; a bit means what the command type gives it.
  enum class CommandBit : std::uint8_t {
    deleted_mark = 0x01,        // WRITE SECTOR: write a deleted-data mark
    side_compare = 0x02,        // type II: C
    verify = 0x04,              // type I: V
    delay = 0x04,               // types II and III: E, 30 ms before the command
    interrupt_at_index = 0x04,  // FORCE INTERRUPT
    head_load = 0x08,           // type I: h; on the motor-on variants, no spin-up wait
    side = 0x08,                // type II: S, the side compared
    interrupt_now = 0x08,       // FORCE INTERRUPT
    update_track = 0x10,        // STEP, STEP-IN, STEP-OUT: u
    multiple = 0x10,            // type II: m
  };

  // Bits 1-0 of a type I command: the step rate.
  static constexpr std::uint8_t step_rate_bits = 0x03;

  // The commands by the high bits of the command register.
  enum class Command : std::uint8_t {
    restore,
    seek,
    step,
    step_in,
    step_out,
    read_sector,
    write_sector,
    read_address,
    force_interrupt,
    read_track,
    write_track,
  };

  // The "state" field: what the running command does next.
  enum class State : std::uint8_t {
    idle = 0,
    type1_start = 1,
    type1_stepping = 2,
    type1_verify = 3,
    read_sector = 4,
    write_sector = 5,
    read_track = 6,
    write_track = 7,
    read_address = 8,
  };

  // The "id_mark" field: how far the last search got.
  enum class IdMark : std::uint8_t { none = 0, id_field = 2, data_mark = 3 };

  // Controller event kinds.
  enum class Event : std::uint8_t {
    execution = 0,
    idle = 1,  // motor off, or head unload on the head-load variants
    lost_data = 2,
  };

  Wd17xx(Variant variant, std::uint64_t clock_hz, bool motor_from_head_load = false, std::uint32_t hlt_delay = 0,
         bool ready_from_disk = false);
  Wd17xx(const Wd17xx&) = delete;
  Wd17xx& operator=(const Wd17xx&) = delete;

  void attach(unsigned unit, FloppyDrive* drive);
  FloppyDrive& unit_drive(unsigned unit) { return *units_[unit & 3]; }

  void reset();
  void select_drive(unsigned unit);
  void run_to(std::uint64_t time);
  std::uint8_t read_status(std::uint64_t time);
  void write_command(std::uint8_t value, std::uint64_t time);
  std::uint8_t read_data(std::uint64_t time);
  void write_data(std::uint8_t value, std::uint64_t time);

  // The track and sector registers, which the interfaces reach directly.
  std::uint8_t track() const { return track_; }
  std::uint8_t sector() const { return sector_; }
  void set_track(std::uint8_t value) { track_ = value; }
  void set_sector(std::uint8_t value) { sector_ = value; }
  // The data register and the status register as they stand, without a read's side effects.
  std::uint8_t data() const { return data_; }
  std::uint8_t status() const { return status_.bits; }
  // The INTRQ and DRQ lines.
  bool intrq() const { return intrq_; }
  bool datarq() const { return datarq_; }

  // Inputs and settings the interfaces drive: the HLT input, the density and, from a
  // snapshot, the direction of the last step (true toward higher cylinders).
  bool hlt() const { return hlt_; }
  void set_hlt(bool value) { hlt_ = value; }
  bool double_density() const { return dden_; }
  void set_double_density(bool value) { dden_ = value; }
  bool direction_in() const { return direction_in_; }
  void set_direction_in(bool value) { direction_in_ = value; }
  unsigned current_unit() const { return current_unit_; }

  // The time up to which the controller has run. The owner sets it where its clock starts
  // again and after a state load, which does not hold it.
  std::uint64_t now() const { return now_; }
  void set_now(std::uint64_t time) { now_ = time; }
  // Events due more than `span` before `time` become due at `time` (FdcEventList::pull_up).
  void pull_up_events(std::uint64_t time, std::uint64_t span) { events_.pull_up(time, span); }

  void sanitize();
  void save_state(sdk::StateWriter& out) const;
  void load_state(sdk::StateReader& in);

 private:
  using StatusBits = RegisterBits<Status>;
  enum class IdResult { none, good, bad_crc };

  enum class CommandType : std::uint8_t { type1, type2, type3, force_interrupt };

  static Command command_of(std::uint8_t value);
  static CommandType type_of(Command command);
  Command command() const { return command_of(command_); }
  bool command_has(CommandBit bit) const { return RegisterBits<CommandBit>::raw(command_).has(bit); }
  std::uint64_t ms(std::uint64_t milliseconds) const { return ms_to_tstates(clock_hz_, milliseconds); }
  FloppyDrive& drive() { return *units_[current_unit_ & 3]; }
  bool head_load_variant() const { return variant_ >= Variant::head_load_side_compare; }
  bool ready_input();
  // The type II and III states, in which a transfer can run and data go lost.
  bool transfer_state() const { return state_ >= State::read_sector && state_ <= State::read_address; }

  void load_head();
  void unload_head();
  void motor_on();
  void arm_idle_event();
  void end_command();
  bool pre_start(std::uint8_t value);
  void start_of_type();
  void handle_event(Event kind);
  void execution_event();
  void check_index_interrupt(std::uint64_t at);

  // wd17xx_type1.cpp
  std::uint64_t step_time() const;
  void type1_step();
  void verify_phase();
  void verify_start();
  void verify_search();

  // wd17xx_transfer.cpp
  IdResult id_search();
  bool charge_rotation(std::uint32_t from, std::uint32_t to);
  bool head_load_checks();
  void type2_start();
  void sector_search();
  void read_sector_found();
  void write_sector_found();
  void sector_done();
  void type3_start();
  void transfer_start();
  void set_drq();
  void clear_drq();
  std::uint8_t read_address_byte();
  void write_track_byte(std::uint8_t value);

  // wd17xx_state.cpp
  template <class Io, class Self>
  static void state_fields(Io& io, Self& fdc);

  Variant variant_;
  std::uint64_t clock_hz_;
  bool motor_from_head_load_;
  std::uint32_t hlt_delay_;
  bool ready_from_disk_;
  std::uint64_t now_ = 0;

  std::uint8_t current_unit_ = 0;
  bool direction_in_ = false;
  bool dden_ = true;
  bool intrq_ = false;
  bool datarq_ = false;
  bool head_load_ = false;
  bool hlt_ = true;
  State state_ = State::idle;
  bool read_id_ = false;
  bool status_type2_ = false;
  IdMark id_mark_ = IdMark::none;
  std::uint32_t id_track_ = 0;
  std::uint32_t id_head_ = 0;
  std::uint32_t id_sector_ = 0;
  std::uint32_t id_length_ = 0;
  std::uint32_t sector_length_ = 128;
  bool ddam_ = false;
  std::uint32_t rev_ = 0;
  std::int32_t data_check_head_ = -1;
  bool data_multisector_ = false;
  std::uint32_t data_offset_ = 0;
  std::uint8_t command_ = 0;
  StatusBits status_;
  std::uint8_t track_ = 0;
  std::uint8_t sector_ = 0;
  std::uint8_t data_ = 0;
  std::uint16_t crc_ = 0xFFFF;
  std::uint32_t wait_index_ = 0;
  bool wait_index_pending_ = false;
  FdcEventList<Event> events_;

  std::array<FloppyDrive*, 4> units_{};
  FloppyDrive empty_slot_;
};

}  // namespace plena::devices
