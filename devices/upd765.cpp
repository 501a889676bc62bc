/*
 * Takes the processor's bytes through a command, execution and result phase while drives seek
 * alongside. A written byte first runs the due events, then joins the command being gathered or
 * feeds the transfer in progress; the last parameter starts the command. Disk commands load the
 * head and work in steps that queued events resume, then put their results up for reading. Seeks
 * have events of their own, so new commands can come in while a drive still steps. cycle counts
 * parameters up and results down.
 */
#include "devices/upd765.hpp"

#include <algorithm>

namespace plena::devices {

namespace {

// RECALIBRATE steps out at most this many times looking for track 0.
constexpr std::uint32_t recalibrate_steps = 77;

using Kind = Upd765::Kind;
using Command = Upd765::Command;
using MainStatus = Upd765::MainStatus;

// The busy bits of the drives still seeking outlast the command that ends.
constexpr RegisterBits<MainStatus> seeking_drives = RegisterBits<MainStatus>{MainStatus::drive0_busy} |
                                                    MainStatus::drive1_busy | MainStatus::drive2_busy |
                                                    MainStatus::drive3_busy;

// A command byte matches a row when its bits under mask equal opcode. A row's index is its Command
// value, so rows and enumerators must keep the same order; the assertion below checks only their
// number.
struct CommandRow {
  Kind kind;
  std::uint8_t mask, opcode, parameters, results;
};

// Searched in order, one row for each Command; the last row takes every byte.
constexpr std::array<CommandRow, 17> command_table = {{
    {Kind::read_data, 0x1F, 0x06, 8, 7},        // READ DATA
    {Kind::read_data, 0x1F, 0x0C, 8, 7},        // READ DELETED DATA
    {Kind::read_track, 0x9F, 0x02, 8, 7},       // READ TRACK
    {Kind::recalibrate, 0xFF, 0x07, 1, 0},      // RECALIBRATE
    {Kind::seek, 0xFF, 0x0F, 2, 0},             // SEEK
    {Kind::write_data, 0x3F, 0x05, 8, 7},       // WRITE DATA
    {Kind::write_data, 0x3F, 0x09, 8, 7},       // WRITE DELETED DATA
    {Kind::format, 0xBF, 0x0D, 5, 7},           // FORMAT TRACK
    {Kind::scan, 0x1F, 0x11, 8, 7},             // SCAN EQUAL
    {Kind::scan, 0x1F, 0x19, 8, 7},             // SCAN LOW OR EQUAL
    {Kind::scan, 0x1F, 0x1D, 8, 7},             // SCAN HIGH OR EQUAL
    {Kind::read_id, 0xBF, 0x0A, 1, 7},          // READ ID
    {Kind::sense_interrupt, 0xFF, 0x08, 0, 2},  // SENSE INTERRUPT STATUS
    {Kind::specify, 0xFF, 0x03, 2, 0},          // SPECIFY
    {Kind::sense_drive, 0xFF, 0x04, 1, 1},      // SENSE DRIVE STATUS
    {Kind::version, 0x1F, 0x10, 0, 1},          // VERSION
    {Kind::invalid, 0x00, 0x00, 0, 1},          // INVALID
}};
static_assert(command_table.size() == std::to_underlying(Command::invalid) + 1);

// The mask drops the option bits: 0x46 & 0x1F is 0x06, which finds row 0. SEEK compares all eight
// bits, so 0x4F falls through to the last row.
Command find_command(std::uint8_t value) {
  for (std::uint8_t row = 0; row < command_table.size(); ++row) {
    if ((value & command_table[row].mask) == command_table[row].opcode) {
      return static_cast<Command>(row);
    }
  }
  return Command::invalid;
}

// A loaded state may hold any row number; past the table it reads as the last row.
const CommandRow& row_of(Command command) {
  return command_table[std::to_underlying(std::min(command, Command::invalid))];
}

}  // namespace

Upd765::Upd765(std::uint64_t clock, bool clock_8mhz_, bool version_b_)
    : version_b(version_b_), clock_8mhz(clock_8mhz_), clock_hz(clock), empty_slot_(FloppyDrive::empty_slot()) {
  units_.fill(&empty_slot_);
}

// The pointer is kept but not owned, so the drive must outlive its use here.
void Upd765::attach(unsigned unit, FloppyDrive* drive) { units_[unit & 3] = drive ? drive : &empty_slot_; }

Upd765::Kind Upd765::kind() const { return row_of(command).kind; }

std::uint8_t Upd765::result_count() const { return row_of(command).results; }

std::uint8_t Upd765::parameter_count() const { return row_of(command).parameters; }

bool Upd765::disk_command() const {
  switch (kind()) {
    case Kind::read_data:
    case Kind::read_track:
    case Kind::write_data:
    case Kind::format:
    case Kind::scan:
    case Kind::read_id: return true;
    default: return false;
  }
}

void Upd765::reset() {
  for (FloppyDrive* unit : units_) unit->settle_writes();
  current_unit = 0;
  FloppyDrive& first = *units_[0];
  first.selected = true;
  first.set_head_loaded(true);
  for (unsigned unit = 1; unit < 4; ++unit) {
    FloppyDrive& other = *units_[unit];
    // Units may share one drive, the empty slot for instance; deselecting it here would undo the
    // selection of unit 0.
    if (&other == &first) {
      continue;
    }
    other.selected = false;
    other.set_head_loaded(false);
  }
  main_status = MainStatus::rqm;
  st0 = {};
  st1 = {};
  st2 = {};
  st3 = {};
  pcn.fill(0);
  seek.fill(SeekState::idle);
  seek_age.fill(0);
  stp_rate = 16;
  hut_time = 240;
  hld_time = 254;
  non_dma = true;
  head_loaded = false;
  read_id = false;
  intrq = Interrupt::none;
  state = Phase::command;
  cycle = 0;
  events.clear();
}

void Upd765::run_to(std::uint64_t time) {
  run_fdc_to(
      time, units_, &empty_slot_, events, now, [](std::uint64_t) {}, [this](Event kind) { handle_event(kind); });
}

void Upd765::handle_event(Event event) {
  switch (event) {
    case Event::execution: execution_step(); break;
    case Event::head_unload:
      drive().set_head_loaded(false);
      head_loaded = false;
      break;
    case Event::timeout:
      // The processor left a sector (or a format record) unfinished.
      st0.set(St0::abnormal);
      st1.set(St1::overrun);
      result_phase();
      break;
    case Event::seek: seek_step(false); break;
    default: break;
  }
}

// Catching up first lets a due event change the phase before the byte is judged. The byte is
// dropped unless RQM is set and DIO is clear.
void Upd765::write_data(std::uint8_t value, std::uint64_t time) {
  run_to(time);
  if (!main_status.has(MainStatus::rqm) || main_status.has(MainStatus::dio)) {
    return;
  }
  if (main_status.has(MainStatus::cb) && state == Phase::execution) {
    switch (kind()) {
      case Kind::write_data: execution_write(value); break;
      case Kind::format: format_byte(value); break;
      case Kind::scan: scan_byte(value); break;
      default: break;
    }
    return;
  }
  if (state != Phase::command) {
    return;
  }
  // cycle is 0 for the command byte, then the number of the parameter. For SEEK, 0x0F arrives at
  // cycle 0, the parameters at cycles 1 and 2 go to registers 0 and 1, and the second one starts
  // the command.
  if (cycle == 0) {
    command_register = value;
    command = find_command(value);
    const auto bits = RegisterBits<CommandBit>::raw(value);
    mt = bits.has(CommandBit::mt);
    mf = bits.has(CommandBit::mf);
    sk = bits.has(CommandBit::sk);
    main_status.set(MainStatus::cb);
    // With no interrupt pending, SENSE INTERRUPT STATUS turns into the invalid command, which
    // answers with the single byte 0x80.
    if (intrq == Interrupt::none && command == Command::sense_interrupt_status) {
      command_register = 0;
      command = Command::invalid;
    }
  } else {
    data_register[std::min<std::uint32_t>(cycle - 1, 8)] = value;
  }
  if (cycle >= parameter_count()) {
    start_command();
  } else {
    ++cycle;
  }
}

// An accepted read moves the transfer or the result count on, so reading twice takes two bytes.
std::uint8_t Upd765::read_data(std::uint64_t time) {
  run_to(time);
  if (!main_status.has(MainStatus::rqm) || !main_status.has(MainStatus::dio)) {
    return 0xFF;
  }
  if (state == Phase::execution) {
    std::uint8_t value = 0xFF;
    if (kind() == Kind::read_data || kind() == Kind::read_track) {
      execution_read(value);
    }
    return value;
  }
  if (state != Phase::result) {
    return 0xFF;
  }
  const std::uint32_t count = result_count();
  if (cycle == 0 || cycle > count) {
    // Only a damaged state gets here: end the result phase rather than index past it.
    cycle = 1;
  }
  // cycle counts down while i counts up. With seven results, i from 0 to 2 gives ST0 to ST2 and i
  // from 3 to 6 gives registers 1 to 4, which hold C, H, R and N after a sector command.
  const std::uint32_t i = count - std::min(cycle, count);
  std::uint8_t value = 0xFF;
  if (kind() == Kind::sense_interrupt) {
    value = sense_int_res[std::min<std::uint32_t>(i, 1)];
  } else if (kind() == Kind::sense_drive) {
    value = st3.bits;
  } else if (i < 3) {
    value = i == 0 ? st0.bits : i == 1 ? st1.bits : st2.bits;
  } else {
    value = data_register[std::min<std::uint32_t>(i - 2, 8)];
  }
  --cycle;
  if (cycle == 0) {
    state = Phase::command;
    main_status.clear(MainStatus::dio, MainStatus::cb);
    // A seek that ended while these results were being read has put its own cause here; it stays
    // for SENSE INTERRUPT STATUS.
    if (intrq != Interrupt::seek_not_ready && intrq != Interrupt::seek_end) {
      intrq = Interrupt::none;
    }
  }
  return value;
}

// Ends the execution phase without an error status. The queued execution event has to go, or a
// search waiting for the disk could resume inside a later command.
void Upd765::terminal_count(std::uint64_t time) {
  run_to(time);
  if (state != Phase::execution) {
    return;
  }
  remove_events(Event::execution);
  read_id = false;
  result_phase();
}

// Sets how many bytes of a sector the processor transfers: N = 2 gives 128 << 2 = 512. With N = 0
// register 7 may shorten it, so 0x50 there means 80 bytes, while 0x80 and above leave 128. Capping
// N at 8 limits the result to 32768.
void Upd765::set_rlen() {
  const std::uint8_t n = data_register[4];
  rlen = 128u << std::min<std::uint8_t>(n, 8);
  if (n == 0 && data_register[7] < 0x80) {
    rlen = data_register[7];
  }
}

void Upd765::start_command() {
  state = Phase::execution;
  main_status.clear(MainStatus::rqm);
  if (non_dma) {
    main_status.set(MainStatus::exm);
  }
  const Kind k = kind();
  if (k != Kind::sense_interrupt && k != Kind::specify && k != Kind::version && k != Kind::invalid) {
    us = data_register[0] & 3;
    hd = (data_register[0] >> 2) & 1;
    // Drives are compared instead of unit numbers, because two units may share a drive. drive()
    // follows current_unit, so the old drive has to be released before the number changes.
    if (units_[us] != units_[current_unit & 3]) {
      FloppyDrive& old = drive();
      old.selected = false;
      old.set_head_loaded(false);
      current_unit = us;
      drive().selected = true;
      drive().set_head_loaded(true);
    }
    current_unit = us;
    if (drive().sides > 1 && drive().head != hd) {
      drive().select_head(hd);
    }
    if (k == Kind::read_data || k == Kind::write_data) {
      del_data = RegisterBits<CommandBit>::raw(command_register).has(CommandBit::deleted);
    }
    if (k == Kind::seek || k == Kind::recalibrate) {
      main_status.clear(MainStatus::cb);
    }
    if (disk_command() || k == Kind::recalibrate) {
      st0 = RegisterBits<St0>::raw(head_and_unit());
    }
    if (disk_command()) {
      st1 = {};
      st2 = {};
    }
  }
  switch (k) {
    case Kind::read_data:
      set_rlen();
      first_rw = true;
      begin_execution();
      break;
    case Kind::read_track:
      set_rlen();
      begin_execution();
      break;
    case Kind::write_data:
    case Kind::format:
      if (drive().write_protected) {
        st1.set(St1::not_writable);
        st0.set(St0::abnormal);
        result_phase();
        break;
      }
      if (k == Kind::write_data) {
        set_rlen();
        first_rw = true;
      } else {
        rlen = 128u << std::min<std::uint8_t>(data_register[1], 8);
      }
      begin_execution();
      break;
    case Kind::scan: {
      // Bits 3-2 of the command byte: 00 equal, 11 high or equal, the others low or equal.
      const std::uint8_t condition = (command_register >> 2) & 3;
      scan = condition == 0   ? ScanCondition::equal
             : condition == 3 ? ScanCondition::high_or_equal
                              : ScanCondition::low_or_equal;
      set_rlen();
      first_rw = true;
      begin_execution();
      break;
    }
    case Kind::read_id: begin_execution(); break;
    case Kind::recalibrate:
      // A drive that is already stepping ignores the new command. Otherwise the position is set to
      // 77 with target 0, which limits the run to 77 steps, and rec keeps the real position in
      // case the drive is not ready.
      if (!main_status.has(drive_busy(us))) {
        rec[us] = pcn[us];
        pcn[us] = recalibrate_steps;
        data_register[1] = 0;
        ncn[us] = 0;
        seek[us] = SeekState::recalibrating;
        seek_step(true);
      }
      result_phase();
      break;
    case Kind::seek:
      if (!main_status.has(drive_busy(us))) {
        ncn[us] = data_register[1];
        seek[us] = SeekState::seeking;
        seek_step(true);
      }
      result_phase();
      break;
    case Kind::sense_interrupt: {
      for (unsigned u = 0; u < 4; ++u) {
        if (seek[u] < SeekState::ended) {
          continue;
        }
        // The interrupt code and seek end go over the low five bits of the last command's
        // ST0: its head and unit.
        RegisterBits<St0> reported = st0;
        if (seek[u] == SeekState::ended_not_ready) {
          reported.set(St0::invalid, St0::abnormal, St0::seek_end, St0::not_ready);
        } else {
          reported.keep(RegisterBits<St0>::raw(0x1F));
          reported.set(St0::seek_end);
          if (seek[u] == SeekState::ended_check) {
            reported.set(St0::abnormal);
          }
        }
        st0 = reported;
        seek[u] = SeekState::idle;
        seek_age[u] = 0;
        // ST0 has kept the head bit, but the byte the processor reads does not show it.
        reported.clear(St0::head);
        sense_int_res = {reported.bits, static_cast<std::uint8_t>(pcn[u])};
        break;
      }
      result_phase();
      break;
    }
    case Kind::specify: {
      main_status.clear(MainStatus::cb);
      // Times are in milliseconds. Parameters 0xC1 and 0x0A give a step every 16 - 12 = 4 ms, head
      // unload after 16 ms and head load in 10 ms, or 8, 32 and 20 ms at 4 MHz.
      stp_rate = 16 - (data_register[0] >> 4);
      hut_time = (data_register[0] & 0x0F) * 16u;
      if (hut_time == 0) {
        hut_time = 128;
      }
      hld_time = data_register[1] & 0xFEu;
      if (hld_time == 0) {
        hld_time = 256;
      }
      non_dma = (data_register[1] & 1) != 0;
      // A controller clocked at 4 MHz takes every time twice as long.
      if (!clock_8mhz) {
        stp_rate *= 2;
        hut_time *= 2;
        hld_time *= 2;
      }
      result_phase();
      break;
    }
    case Kind::sense_drive: {
      const FloppyDrive& d = drive();
      st3 = RegisterBits<St3>::raw(head_and_unit());
      if (d.write_protected) {
        st3.set(St3::write_protected);
      }
      if (d.ready) {
        st3.set(St3::ready);
      }
      if (d.track0) {
        st3.set(St3::track0);
      }
      result_phase();
      break;
    }
    case Kind::version:
      st0 = RegisterBits<St0>::raw(version_b ? 0x90 : 0x80);
      result_phase();
      break;
    default:
      st0 = St0::invalid;
      result_phase();
      break;
  }
}

// Ends the command. With results, cycle becomes the number left to read; without any it is 0,
// which is also where the command phase begins. Both paths keep the busy bits of drives still
// seeking and drop EXM.
void Upd765::result_phase() {
  for (FloppyDrive* unit : units_) unit->settle_writes();
  cycle = result_count();
  if (cycle > 0) {
    intrq = Interrupt::result;
    state = Phase::result;
    main_status.keep(seeking_drives | MainStatus::cb);
    main_status.set(MainStatus::rqm, MainStatus::dio);
  } else {
    state = Phase::command;
    main_status.keep(seeking_drives);
    main_status.set(MainStatus::rqm);
  }
  remove_events(Event::timeout);
  if (head_loaded && disk_command()) {
    add_event(now + ms(hut_time), Event::head_unload);
  }
}

// A pending unload would lift the head in the middle of this command, so it is cancelled first. An
// unloaded head needs its load time, after which the event enters execution_step; a loaded one
// enters at once.
void Upd765::begin_execution() {
  remove_events(Event::head_unload);
  if (!head_loaded) {
    drive().set_head_loaded(true);
    head_loaded = true;
    add_event(now + ms(hld_time), Event::execution);
    return;
  }
  execution_step();
}

void Upd765::execution_step() {
  if (state != Phase::execution) {
    return;
  }
  const Kind k = kind();
  // read_id is set while a search waits for the disk to turn. Only a fresh start may go back to
  // the index; doing so on a resume would begin the track again.
  if (!read_id) {
    if (k == Kind::read_track || k == Kind::format) {
      FloppyDrive& d = drive();
      if (d.selected && d.ready) {
        d.position = 0;
        d.index = true;
      }
    }
    if (k == Kind::format) {
      format_start();
      return;
    }
  }
  switch (k) {
    case Kind::read_data:
    case Kind::scan: sector_loop(); break;
    case Kind::read_track: track_step(); break;
    case Kind::write_data: write_step(); break;
    case Kind::read_id: id_step(); break;
    default: break;
  }
}

// Ending at EOT: the sector after the last one is R = 1 of the next cylinder.
void Upd765::end_at_eot() {
  st0.set(St0::abnormal);
  st1.set(St1::end_of_cylinder);
  data_register[1] = static_cast<std::uint8_t>(data_register[1] + 1);
  data_register[3] = 1;
  result_phase();
}

// Multi-track: the first EOT moves on to sector 1 of the other head; a second one ends.
bool Upd765::switch_head_at_eot() {
  // Register 0 keeps the head the command named, so a different hd means the switch has already
  // been made.
  const std::uint8_t started_on = (data_register[0] >> 2) & 1;
  if (!mt || hd != started_on) {
    return false;
  }
  hd ^= 1;
  data_register[2] ^= 1;
  data_register[3] = 1;
  st0.clear(St0::head);
  if (hd != 0) {
    st0.set(St0::head);
  }
  if (drive().sides > 1) {
    drive().select_head(hd);
  }
  return true;
}

// Makes one step or finishes a seek. A command starts it for its own unit; an event names no unit,
// so the one whose last step lies furthest back is taken. Reaching the target is noticed on the
// call after the last step, one step time later.
void Upd765::seek_step(bool start) {
  unsigned unit = us;
  if (start) {
    if (main_status.has(drive_busy(unit))) {
      return;
    }
    main_status.set(drive_busy(unit));
  } else {
    unit = 0;
    for (unsigned u = 1; u < 4; ++u) {
      if (seek_age[u] > seek_age[unit]) {
        unit = u;
      }
    }
    if (seek[unit] == SeekState::idle || seek[unit] >= SeekState::ended) {
      return;
    }
  }
  FloppyDrive& d = *units_[unit];
  const bool recalibrating = seek[unit] == SeekState::recalibrating;
  if (pcn[unit] == ncn[unit]) {
    if (recalibrating && !d.track0) {
      st0.set(St0::equipment_check);
      end_seek(unit, SeekState::ended_check, Interrupt::seek_end);
    } else {
      if (recalibrating) {
        pcn[unit] = 0;
      }
      end_seek(unit, SeekState::ended, Interrupt::seek_end);
    }
    return;
  }
  if (recalibrating) {
    if (d.track0) {
      pcn[unit] = 0;
      end_seek(unit, SeekState::ended, Interrupt::seek_end);
      return;
    }
    if (!d.ready) {
      // Turns the countdown back into a real position: from cylinder 10, three steps leave 77 - 3
      // = 74, and 10 + 74 - 77 = 7.
      pcn[unit] = rec[unit] + pcn[unit] - recalibrate_steps;
      end_seek(unit, SeekState::ended_not_ready, Interrupt::seek_not_ready);
      return;
    }
  } else if (!d.ready) {
    end_seek(unit, SeekState::ended_not_ready, Interrupt::seek_not_ready);
    return;
  }
  const bool inward = pcn[unit] < ncn[unit];
  d.step(inward);
  // Adding the largest unsigned value subtracts one by wrapping. An outward step starts above the
  // target, so the position cannot drop below 0.
  pcn[unit] += inward ? 1 : static_cast<std::uint32_t>(-1);
  // Ages order the moving drives by their last step. If unit 0 has age 1 and unit 1 now steps,
  // they become 2 and 1, so the next event goes to unit 0.
  for (std::uint32_t& age : seek_age) {
    if (age > 0) {
      ++age;
    }
  }
  seek_age[unit] = 1;
  add_event(now + ms(stp_rate), Event::seek);
}

// The ended state waits for SENSE INTERRUPT STATUS, while age 0 keeps seek events from picking
// this unit.
void Upd765::end_seek(unsigned unit, SeekState seek_state, Interrupt cause) {
  seek[unit] = seek_state;
  seek_age[unit] = 0;
  intrq = cause;
  main_status.clear(drive_busy(unit));
}

}  // namespace plena::devices
