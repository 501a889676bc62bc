#pragma once
#include <array>
#include <cstdint>
#include <utility>

#include "devices/fdc_events.hpp"
#include "devices/floppy_drive.hpp"
#include "devices/register_bits.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::devices {

// The uPD765A floppy disk controller: commands and parameters through the data register,
// an execution phase that searches the raw cells of the selected FloppyDrive, and a result
// phase. Event driven: every access first catches up to the machine's T-state count.
class Upd765 {
 public:
  // Main status register bits: the drives busy seeking, then the controller's own.
  enum class MainStatus : std::uint8_t {
    drive0_busy = 0x01,
    drive1_busy = 0x02,
    drive2_busy = 0x04,
    drive3_busy = 0x08,
    cb = 0x10,
    exm = 0x20,
    dio = 0x40,
    rqm = 0x80,
  };

  // Status register bits. ST0 bits 7-6 are the interrupt code, bits 1-0 the unit; ST3 bits
  // 1-0 the unit.
  enum class St0 : std::uint8_t {
    head = 0x04,
    not_ready = 0x08,
    equipment_check = 0x10,
    seek_end = 0x20,
    abnormal = 0x40,
    invalid = 0x80,
  };
  enum class St1 : std::uint8_t {
    missing_mark = 0x01,
    not_writable = 0x02,
    no_data = 0x04,
    overrun = 0x10,
    data_error = 0x20,
    end_of_cylinder = 0x80,
  };
  enum class St2 : std::uint8_t {
    missing_data_mark = 0x01,
    bad_cylinder = 0x02,
    scan_not_satisfied = 0x04,
    scan_hit = 0x08,
    wrong_cylinder = 0x10,
    data_error = 0x20,
    control_mark = 0x40,
  };
  enum class St3 : std::uint8_t {
    head = 0x04,
    track0 = 0x10,
    ready = 0x20,
    write_protected = 0x40,
  };

  // Bits of the command byte that the command table's masks leave out (MT, MF, SK), and the
  // one that tells the deleted-data commands from the others.
  enum class CommandBit : std::uint8_t {
    deleted = 0x08,
    sk = 0x20,
    mf = 0x40,
    mt = 0x80,
  };

  // The rows of the command table, the "command" field: the first row a command byte matches.
  enum class Command : std::uint8_t {
    read_data,
    read_deleted_data,
    read_track,
    recalibrate,
    seek,
    write_data,
    write_deleted_data,
    format_track,
    scan_equal,
    scan_low_or_equal,
    scan_high_or_equal,
    read_id,
    sense_interrupt_status,
    specify,
    sense_drive_status,
    version,
    invalid,  // takes every byte
  };

  // What a command does: the command table's kind column, shared by the rows that differ
  // only in the mark they look for or their scan condition.
  enum class Kind : std::uint8_t {
    read_data,
    read_track,
    write_data,
    format,
    scan,
    read_id,
    recalibrate,
    sense_interrupt,
    specify,
    sense_drive,
    version,
    seek,
    invalid,
  };

  // The "state" field.
  enum class Phase : std::uint8_t { command = 0, execution = 1, result = 2 };

  // Interrupt causes, the "intrq" field; a seek's cause outlasts the result phase of the
  // next command, until SENSE INTERRUPT STATUS reads it.
  enum class Interrupt : std::uint8_t { none = 0, result = 1, seek_not_ready = 3, seek_end = 4 };

  // Seek states per unit, the "seek" field; the ended ones wait for SENSE INTERRUPT STATUS.
  enum class SeekState : std::uint32_t {
    idle = 0,
    seeking = 1,
    recalibrating = 2,
    ended = 4,
    ended_check = 5,
    ended_not_ready = 6,
  };

  // Scan conditions, the "scan" field.
  enum class ScanCondition : std::uint8_t { equal = 0, low_or_equal = 1, high_or_equal = 2 };

  // Controller event kinds; seek steps have their own so they never take a command's step.
  enum class Event : std::uint8_t { execution = 0, head_unload = 1, timeout = 2, seek = 3 };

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
  // The owner's hold on the clock, as on the WD17xx: where its count starts again, and the
  // events a loaded state left far behind it (FdcEventList::pull_up).
  void set_now(std::uint64_t time) { now = time; }
  void pull_up_events(std::uint64_t time, std::uint64_t span) { events.pull_up(time, span); }

  bool version_b;
  bool clock_8mhz;
  std::uint64_t clock_hz;
  std::uint64_t now = 0;

  std::uint32_t stp_rate = 16;
  std::uint32_t hut_time = 240;
  std::uint32_t hld_time = 254;
  bool non_dma = true;
  bool first_rw = false;
  Interrupt intrq = Interrupt::none;
  Phase state = Phase::command;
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
  std::array<SeekState, 4> seek{};
  std::array<std::uint32_t, 4> seek_age{};
  std::uint32_t rlen = 0;
  ScanCondition scan = ScanCondition::equal;
  Command command = Command::read_data;
  std::uint8_t command_register = 0;
  std::array<std::uint8_t, 9> data_register{};
  RegisterBits<MainStatus> main_status = MainStatus::rqm;
  RegisterBits<St0> st0;
  RegisterBits<St1> st1;
  RegisterBits<St2> st2;
  RegisterBits<St3> st3;
  std::array<std::uint8_t, 2> sense_int_res{};
  std::uint16_t crc = 0xFFFF;
  FdcEventList<Event> events;

 private:
  std::uint64_t ms(std::uint64_t milliseconds) const { return ms_to_tstates(clock_hz, milliseconds); }
  FloppyDrive& drive() { return *units_[current_unit & 3]; }
  Kind kind() const;
  std::uint8_t result_count() const;
  std::uint8_t parameter_count() const;
  // The commands that search the disk: they load the head and unload it after their end.
  bool disk_command() const;
  // ST0 and ST3 begin with the head and unit of the command.
  std::uint8_t head_and_unit() const { return static_cast<std::uint8_t>(hd << 2 | us); }
  static MainStatus drive_busy(unsigned unit) { return static_cast<MainStatus>(1u << (unit & 3)); }

  void add_event(std::uint64_t at, Event kind) { events.add(at, kind); }
  void remove_events(Event kind) { events.remove(kind); }
  void handle_event(Event kind);

  void start_command();
  void begin_execution();
  void execution_step();
  void result_phase();
  void set_rlen();
  void end_at_eot();
  bool switch_head_at_eot();
  void seek_step(bool start);
  void end_seek(unsigned unit, SeekState seek_state, Interrupt cause);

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
