#pragma once
#include <array>
#include <cstdint>

#include "devices/fdc_events.hpp"
#include "devices/floppy_drive.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::devices {

// The WD17xx/WD279x floppy controllers: status, track, sector, data and command registers,
// type I commands that move the head, type II that read and write sectors, type III that
// read an address field or a whole track, and FORCE INTERRUPT. Variants 0 and 1 switch the
// drive motor themselves, 2 and 3 load the head; 1 has the fast step rates, 2 compares sides.
class Wd17xx {
 public:
  static constexpr std::uint8_t event_execution = 0;
  static constexpr std::uint8_t event_motor_off = 1;  // motor off or head unload
  static constexpr std::uint8_t event_lost_data = 2;

  // Status bits.
  static constexpr std::uint8_t busy = 0x01;
  static constexpr std::uint8_t drq_bit = 0x02;
  static constexpr std::uint8_t lost_data = 0x04;
  static constexpr std::uint8_t crc_error = 0x08;
  static constexpr std::uint8_t record_not_found = 0x10;
  static constexpr std::uint8_t seek_error = 0x10;
  static constexpr std::uint8_t record_type = 0x20;
  static constexpr std::uint8_t head_loaded_bit = 0x20;
  static constexpr std::uint8_t write_protect = 0x40;
  static constexpr std::uint8_t not_ready = 0x80;

  Wd17xx(std::uint8_t variant, std::uint64_t clock_hz, bool motor_from_head_load = false, std::uint32_t hlt_delay = 0,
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

  void sanitize();
  void save_state(sdk::StateWriter& out) const;
  void load_state(sdk::StateReader& in);

  std::uint8_t variant;
  std::uint64_t clock_hz;
  bool motor_from_head_load;
  std::uint32_t hlt_delay;
  bool ready_from_disk;
  std::uint64_t now = 0;

  std::uint8_t current_unit = 0;
  bool direction_in = false;
  bool dden = true;
  bool intrq = false;
  bool datarq = false;
  bool head_load = false;
  bool hlt = true;
  std::uint8_t state = 0;
  bool read_id = false;
  bool status_type2 = false;
  std::uint8_t id_mark = 0;
  std::uint32_t id_track = 0;
  std::uint32_t id_head = 0;
  std::uint32_t id_sector = 0;
  std::uint32_t id_length = 0;
  std::uint32_t sector_length = 128;
  bool ddam = false;
  std::uint32_t rev = 0;
  std::int32_t data_check_head = -1;
  bool data_multisector = false;
  std::uint32_t data_offset = 0;
  std::uint8_t command = 0;
  std::uint8_t status = 0;
  std::uint8_t track = 0;
  std::uint8_t sector = 0;
  std::uint8_t data = 0;
  std::uint16_t crc = 0xFFFF;
  std::uint32_t wait_index = 0;
  bool wait_index_pending = false;
  FdcEventList events;

 private:
  enum class IdResult { none, good, bad_crc };

  std::uint64_t ms(std::uint64_t milliseconds) const { return ms_to_tstates(clock_hz, milliseconds); }
  FloppyDrive& drive() { return *units_[current_unit & 3]; }
  bool head_load_variant() const { return variant >= 2; }
  bool ready_input();
  unsigned command_type() const;

  void load_head();
  void unload_head();
  void motor_on();
  void arm_idle_event();
  void end_command();
  void end_not_ready();
  bool pre_start(std::uint8_t value);
  void start_of_type();
  void handle_event(std::uint8_t kind);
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

  std::array<FloppyDrive*, 4> units_{};
  FloppyDrive empty_slot_;
};

}  // namespace plena::devices
