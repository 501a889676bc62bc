#pragma once
#include <array>
#include <cstdint>

#include "devices/fdc_events.hpp"
#include "devices/floppy_drive.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::devices {

// The uPD765A floppy disk controller: commands and parameters through the data register,
// an execution phase that searches the raw cells of the selected FloppyDrive, and a result
// phase. Event driven: every access first catches up to the machine's T-state count.
class Upd765 {
 public:
  // Main status register bits.
  static constexpr std::uint8_t rqm = 0x80;
  static constexpr std::uint8_t dio = 0x40;
  static constexpr std::uint8_t exm = 0x20;
  static constexpr std::uint8_t cb = 0x10;

  // Phases, the "state" field.
  static constexpr std::uint8_t phase_command = 0;
  static constexpr std::uint8_t phase_execution = 1;
  static constexpr std::uint8_t phase_result = 2;

  // Interrupt causes, the "intrq" field; a seek's cause outlasts the result phase of the
  // next command, until SENSE INTERRUPT STATUS reads it.
  static constexpr std::uint8_t irq_none = 0;
  static constexpr std::uint8_t irq_result = 1;
  static constexpr std::uint8_t irq_seek_not_ready = 3;
  static constexpr std::uint8_t irq_seek_end = 4;

  // Seek states per unit, the "seek" field; the ended ones wait for SENSE INTERRUPT STATUS.
  static constexpr std::uint32_t seek_idle = 0;
  static constexpr std::uint32_t seek_seeking = 1;
  static constexpr std::uint32_t seek_recalibrating = 2;
  static constexpr std::uint32_t seek_ended = 4;
  static constexpr std::uint32_t seek_ended_check = 5;
  static constexpr std::uint32_t seek_ended_not_ready = 6;

  // Scan conditions, the "scan" field.
  static constexpr std::uint8_t scan_equal = 0;
  static constexpr std::uint8_t scan_low_or_equal = 1;
  static constexpr std::uint8_t scan_high_or_equal = 2;

  // Status register bits. ST0 bits 7-6 are the interrupt code.
  static constexpr std::uint8_t st0_abnormal = 0x40;
  static constexpr std::uint8_t st0_invalid = 0x80;
  static constexpr std::uint8_t st0_seek_end = 0x20;
  static constexpr std::uint8_t st0_equipment_check = 0x10;
  static constexpr std::uint8_t st0_not_ready = 0x08;
  static constexpr std::uint8_t st0_head = 0x04;
  static constexpr std::uint8_t st1_end_of_cylinder = 0x80;
  static constexpr std::uint8_t st1_data_error = 0x20;
  static constexpr std::uint8_t st1_overrun = 0x10;
  static constexpr std::uint8_t st1_no_data = 0x04;
  static constexpr std::uint8_t st1_not_writable = 0x02;
  static constexpr std::uint8_t st1_missing_mark = 0x01;
  static constexpr std::uint8_t st2_control_mark = 0x40;
  static constexpr std::uint8_t st2_data_error = 0x20;
  static constexpr std::uint8_t st2_wrong_cylinder = 0x10;
  static constexpr std::uint8_t st2_scan_hit = 0x08;
  static constexpr std::uint8_t st2_scan_not_satisfied = 0x04;
  static constexpr std::uint8_t st2_bad_cylinder = 0x02;
  static constexpr std::uint8_t st2_missing_data_mark = 0x01;
  static constexpr std::uint8_t st3_write_protected = 0x40;
  static constexpr std::uint8_t st3_ready = 0x20;
  static constexpr std::uint8_t st3_track0 = 0x10;

  // Controller event kinds; seek steps have their own so they never take a command's step.
  static constexpr std::uint8_t event_execution = 0;
  static constexpr std::uint8_t event_head_unload = 1;
  static constexpr std::uint8_t event_timeout = 2;
  static constexpr std::uint8_t event_seek = 3;

  explicit Upd765(std::uint64_t clock_hz, bool clock_8mhz = false, bool version_b = false);
  Upd765(const Upd765&) = delete;
  Upd765& operator=(const Upd765&) = delete;

  // Which drive answers unit select 0-3; null leaves the empty slot.
  void attach(unsigned unit, FloppyDrive* drive);
  FloppyDrive& unit_drive(unsigned unit) { return *units_[unit & 3]; }

  void reset();
  void run_to(std::uint64_t time);
  std::uint8_t read_data(std::uint64_t time);
  void write_data(std::uint8_t value, std::uint64_t time);
  void terminal_count(std::uint64_t time);

  void save_state(sdk::StateWriter& out) const;
  void load_state(sdk::StateReader& in);
  // After a state load: false when a loaded field is out of range (the owner then resets).
  bool loaded_state_valid() const;

  bool version_b;
  bool clock_8mhz;
  std::uint64_t clock_hz;
  std::uint64_t now = 0;

  std::uint32_t stp_rate = 16;
  std::uint32_t hut_time = 240;
  std::uint32_t hld_time = 254;
  bool non_dma = true;
  bool first_rw = false;
  std::uint8_t intrq = irq_none;
  std::uint8_t state = phase_command;
  std::uint32_t id_track = 0;
  std::uint32_t id_head = 0;
  std::uint32_t id_sector = 0;
  std::uint32_t id_length = 0;
  std::uint32_t sector_length = 128;
  bool ddam = false;
  std::uint32_t rev = 0;
  bool head_loaded = false;
  bool read_id = false;
  bool id_mark = false;
  std::uint32_t data_offset = 0;
  std::uint32_t cycle = 0;
  bool del_data = false;
  bool mt = false;
  bool mf = false;
  bool sk = false;
  std::uint8_t hd = 0;
  std::uint8_t us = 0;
  std::uint8_t current_unit = 0;
  std::array<std::uint32_t, 4> pcn{};
  std::array<std::uint32_t, 4> ncn{};
  std::array<std::uint32_t, 4> rec{};
  std::array<std::uint32_t, 4> seek{};
  std::array<std::uint32_t, 4> seek_age{};
  std::uint32_t rlen = 0;
  std::uint8_t scan = 0;
  std::uint8_t command = 0;
  std::uint8_t command_register = 0;
  std::array<std::uint8_t, 9> data_register{};
  std::uint8_t main_status = rqm;
  std::array<std::uint8_t, 4> status_register{};
  std::array<std::uint8_t, 2> sense_int_res{};
  std::uint16_t crc = 0xFFFF;
  FdcEventList events;

 private:
  std::uint64_t ms(std::uint64_t milliseconds) const { return ms_to_tstates(clock_hz, milliseconds); }
  FloppyDrive& drive() { return *units_[current_unit & 3]; }
  std::uint8_t kind() const;
  std::uint8_t result_count() const;
  std::uint8_t parameter_count() const;
  bool disk_command() const { return kind() <= 5; }

  void add_event(std::uint64_t at, std::uint8_t kind) { events.add(at, kind); }
  void remove_events(std::uint8_t kind) { events.remove(kind); }
  void handle_event(std::uint8_t kind);

  void start_command();
  void begin_execution();
  void execution_step();
  void result_phase();
  void set_rlen();
  void end_at_eot();
  bool switch_head_at_eot();
  void seek_step(bool start);
  void end_seek(unsigned unit, std::uint32_t seek_state, std::uint8_t cause);

  // Searches and transfers (upd765_execution.cpp).
  enum class IdResult { none, good, bad_crc };
  IdResult id_search();
  bool charge_rotation(std::uint32_t from, std::uint32_t to);
  void sector_loop();
  bool next_sector_search();
  bool reading_next_id();
  bool find_candidate();
  void start_sector_search(bool advance);
  void track_step();
  void id_step();
  void write_step();
  void format_start();
  void format_byte(std::uint8_t value);
  void finish_format_track();
  void write_run(std::uint16_t value, unsigned count);
  void write_data_field_start();
  void execution_read(std::uint8_t& value);
  void execution_write(std::uint8_t value);
  void scan_byte(std::uint8_t value);
  void start_transfer(bool to_processor);
  void read_crc_cells();
  void write_cell_crc(std::uint8_t value);
  bool search_data_mark();

  std::array<FloppyDrive*, 4> units_{};
  FloppyDrive empty_slot_;
  std::uint8_t candidate_n_ = 0;
};

}  // namespace plena::devices
