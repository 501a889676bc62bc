#include "devices/upd765.hpp"

#include <algorithm>

namespace plena::devices {

namespace {

// RECALIBRATE steps out at most this many times looking for track 0.
constexpr std::uint32_t recalibrate_steps = 77;

enum Kind : std::uint8_t {
  kind_read_data = 0,
  kind_read_track = 1,
  kind_write_data = 2,
  kind_format = 3,
  kind_scan = 4,
  kind_read_id = 5,
  kind_recalibrate = 6,
  kind_sense_interrupt = 7,
  kind_specify = 8,
  kind_sense_drive = 9,
  kind_version = 10,
  kind_seek = 11,
  kind_invalid = 12,
};

struct CommandRow {
  std::uint8_t kind, mask, opcode, parameters, results;
};

// Searched in order; the last row takes every byte.
constexpr std::array<CommandRow, 17> command_table = {{
    {kind_read_data, 0x1F, 0x06, 8, 7},        // READ DATA
    {kind_read_data, 0x1F, 0x0C, 8, 7},        // READ DELETED DATA
    {kind_read_track, 0x9F, 0x02, 8, 7},       // READ TRACK
    {kind_recalibrate, 0xFF, 0x07, 1, 0},      // RECALIBRATE
    {kind_seek, 0xFF, 0x0F, 2, 0},             // SEEK
    {kind_write_data, 0x3F, 0x05, 8, 7},       // WRITE DATA
    {kind_write_data, 0x3F, 0x09, 8, 7},       // WRITE DELETED DATA
    {kind_format, 0xBF, 0x0D, 5, 7},           // FORMAT TRACK
    {kind_scan, 0x1F, 0x11, 8, 7},             // SCAN EQUAL
    {kind_scan, 0x1F, 0x19, 8, 7},             // SCAN LOW OR EQUAL
    {kind_scan, 0x1F, 0x1D, 8, 7},             // SCAN HIGH OR EQUAL
    {kind_read_id, 0xBF, 0x0A, 1, 7},          // READ ID
    {kind_sense_interrupt, 0xFF, 0x08, 0, 2},  // SENSE INTERRUPT STATUS
    {kind_specify, 0xFF, 0x03, 2, 0},          // SPECIFY
    {kind_sense_drive, 0xFF, 0x04, 1, 1},      // SENSE DRIVE STATUS
    {kind_version, 0x1F, 0x10, 0, 1},          // VERSION
    {kind_invalid, 0x00, 0x00, 0, 1},          // INVALID
}};
constexpr std::uint8_t row_sense_interrupt = 12;
constexpr std::uint8_t row_invalid = 16;

std::uint8_t find_row(std::uint8_t value) {
  for (std::uint8_t row = 0; row < command_table.size(); ++row) {
    if ((value & command_table[row].mask) == command_table[row].opcode) {
      return row;
    }
  }
  return row_invalid;
}

}  // namespace

Upd765::Upd765(std::uint64_t clock, bool clock_8mhz_, bool version_b_)
    : version_b(version_b_), clock_8mhz(clock_8mhz_), clock_hz(clock), empty_slot_(FloppyDrive::empty_slot()) {
  units_.fill(&empty_slot_);
}

void Upd765::attach(unsigned unit, FloppyDrive* drive) { units_[unit & 3] = drive ? drive : &empty_slot_; }

std::uint8_t Upd765::kind() const { return command_table[std::min<std::uint8_t>(command, row_invalid)].kind; }

std::uint8_t Upd765::result_count() const {
  return command_table[std::min<std::uint8_t>(command, row_invalid)].results;
}

std::uint8_t Upd765::parameter_count() const {
  return command_table[std::min<std::uint8_t>(command, row_invalid)].parameters;
}

void Upd765::reset() {
  for (FloppyDrive* unit : units_) unit->settle_writes();
  current_unit = 0;
  FloppyDrive& first = *units_[0];
  first.selected = true;
  first.set_head_loaded(true);
  for (unsigned unit = 1; unit < 4; ++unit) {
    FloppyDrive& other = *units_[unit];
    if (&other == &first) {
      continue;
    }
    other.selected = false;
    other.set_head_loaded(false);
  }
  main_status = rqm;
  status_register.fill(0);
  pcn.fill(0);
  seek.fill(0);
  seek_age.fill(0);
  stp_rate = 16;
  hut_time = 240;
  hld_time = 254;
  non_dma = true;
  head_loaded = false;
  read_id = false;
  intrq = irq_none;
  state = phase_command;
  cycle = 0;
  events.clear();
}

void Upd765::run_to(std::uint64_t time) {
  run_fdc_to(
      time, units_, &empty_slot_, events, now, [](std::uint64_t) {}, [this](std::uint8_t kind) { handle_event(kind); });
}

void Upd765::handle_event(std::uint8_t event_kind) {
  switch (event_kind) {
    case event_execution: execution_step(); break;
    case event_head_unload:
      drive().set_head_loaded(false);
      head_loaded = false;
      break;
    case event_timeout:
      // The processor left a sector (or a format record) unfinished.
      status_register[0] |= st0_abnormal;
      status_register[1] |= st1_overrun;
      result_phase();
      break;
    case event_seek: seek_step(false); break;
    default: break;
  }
}

void Upd765::write_data(std::uint8_t value, std::uint64_t time) {
  run_to(time);
  if ((main_status & rqm) == 0 || (main_status & dio) != 0) {
    return;
  }
  if ((main_status & cb) != 0 && state == phase_execution) {
    switch (kind()) {
      case kind_write_data: execution_write(value); break;
      case kind_format: format_byte(value); break;
      case kind_scan: scan_byte(value); break;
      default: break;
    }
    return;
  }
  if (state != phase_command) {
    return;
  }
  if (cycle == 0) {
    command_register = value;
    command = find_row(value);
    mt = (value & 0x80) != 0;
    mf = (value & 0x40) != 0;
    sk = (value & 0x20) != 0;
    main_status |= cb;
    if (intrq == irq_none && command == row_sense_interrupt) {
      command_register = 0;
      command = row_invalid;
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

std::uint8_t Upd765::read_data(std::uint64_t time) {
  run_to(time);
  if (main_status < (rqm | dio)) {
    return 0xFF;
  }
  if (state == phase_execution) {
    std::uint8_t value = 0xFF;
    if (kind() == kind_read_data || kind() == kind_read_track) {
      execution_read(value);
    }
    return value;
  }
  if (state != phase_result) {
    return 0xFF;
  }
  const std::uint32_t count = result_count();
  if (cycle == 0 || cycle > count) {
    // Only a damaged state gets here: end the result phase rather than index past it.
    cycle = 1;
  }
  const std::uint32_t i = count - std::min(cycle, count);
  std::uint8_t value = 0xFF;
  if (kind() == kind_sense_interrupt) {
    value = sense_int_res[std::min<std::uint32_t>(i, 1)];
  } else if (kind() == kind_sense_drive) {
    value = status_register[3];
  } else if (i < 3) {
    value = status_register[i];
  } else {
    value = data_register[std::min<std::uint32_t>(i - 2, 8)];
  }
  --cycle;
  if (cycle == 0) {
    state = phase_command;
    main_status &= static_cast<std::uint8_t>(~(dio | cb));
    if (intrq != irq_seek_not_ready && intrq != irq_seek_end) {
      intrq = irq_none;
    }
  }
  return value;
}

void Upd765::terminal_count(std::uint64_t time) {
  run_to(time);
  if (state != phase_execution) {
    return;
  }
  remove_events(event_execution);
  read_id = false;
  result_phase();
}

void Upd765::set_rlen() {
  const std::uint8_t n = data_register[4];
  rlen = 128u << std::min<std::uint8_t>(n, 8);
  if (n == 0 && data_register[7] < 0x80) {
    rlen = data_register[7];
  }
}

void Upd765::start_command() {
  state = phase_execution;
  main_status &= static_cast<std::uint8_t>(~rqm);
  if (non_dma) {
    main_status |= exm;
  }
  const std::uint8_t k = kind();
  if (k != kind_sense_interrupt && k != kind_specify && k != kind_version && k != kind_invalid) {
    us = data_register[0] & 3;
    hd = (data_register[0] >> 2) & 1;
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
    if (k == kind_read_data || k == kind_write_data) {
      del_data = (command_register & 0x08) != 0;
    }
    if (k == kind_seek || k == kind_recalibrate) {
      main_status &= static_cast<std::uint8_t>(~cb);
    }
    if (k <= kind_recalibrate) {
      status_register[0] = static_cast<std::uint8_t>(hd * 4 + us);
    }
    if (k <= kind_read_id) {
      status_register[1] = 0;
      status_register[2] = 0;
    }
  }
  switch (k) {
    case kind_read_data:
      set_rlen();
      first_rw = true;
      begin_execution();
      break;
    case kind_read_track:
      set_rlen();
      begin_execution();
      break;
    case kind_write_data:
    case kind_format:
      if (drive().write_protected) {
        status_register[1] |= st1_not_writable;
        status_register[0] |= st0_abnormal;
        result_phase();
        break;
      }
      if (k == kind_write_data) {
        set_rlen();
        first_rw = true;
      } else {
        rlen = 128u << std::min<std::uint8_t>(data_register[1], 8);
      }
      begin_execution();
      break;
    case kind_scan: {
      const std::uint8_t condition = (command_register >> 2) & 3;
      scan = condition == 0 ? scan_equal : condition == 3 ? scan_high_or_equal : scan_low_or_equal;
      set_rlen();
      first_rw = true;
      begin_execution();
      break;
    }
    case kind_read_id: begin_execution(); break;
    case kind_recalibrate:
      if ((main_status & (1u << us)) == 0) {
        rec[us] = pcn[us];
        pcn[us] = recalibrate_steps;
        data_register[1] = 0;
        ncn[us] = 0;
        seek[us] = seek_recalibrating;
        seek_step(true);
      }
      result_phase();
      break;
    case kind_seek:
      if ((main_status & (1u << us)) == 0) {
        ncn[us] = data_register[1];
        seek[us] = seek_seeking;
        seek_step(true);
      }
      result_phase();
      break;
    case kind_sense_interrupt: {
      const std::uint8_t before = status_register[0];
      for (unsigned u = 0; u < 4; ++u) {
        if (seek[u] < seek_ended) {
          continue;
        }
        // The interrupt code and seek end go over the head and unit of the last command.
        constexpr std::uint8_t head_and_unit = 0x1F;
        std::uint8_t st0 = static_cast<std::uint8_t>((before & head_and_unit) + st0_seek_end);
        if (seek[u] == seek_ended_not_ready) {
          st0 = before | st0_invalid | st0_abnormal | st0_seek_end | st0_not_ready;
        } else if (seek[u] == seek_ended_check) {
          st0 = (before & head_and_unit) | st0_abnormal | st0_seek_end;
        }
        status_register[0] = st0;
        seek[u] = seek_idle;
        seek_age[u] = 0;
        sense_int_res = {static_cast<std::uint8_t>(st0 & ~st0_head), static_cast<std::uint8_t>(pcn[u])};
        break;
      }
      result_phase();
      break;
    }
    case kind_specify: {
      main_status &= static_cast<std::uint8_t>(~cb);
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
    case kind_sense_drive: {
      const FloppyDrive& d = drive();
      status_register[3] = static_cast<std::uint8_t>((hd * 4 + us) | (d.write_protected ? st3_write_protected : 0) |
                                                     (d.ready ? st3_ready : 0) | (d.track0 ? st3_track0 : 0));
      result_phase();
      break;
    }
    case kind_version:
      status_register[0] = version_b ? 0x90 : 0x80;
      result_phase();
      break;
    default:
      status_register[0] = st0_invalid;
      result_phase();
      break;
  }
}

void Upd765::result_phase() {
  for (FloppyDrive* unit : units_) unit->settle_writes();
  cycle = result_count();
  if (cycle > 0) {
    intrq = irq_result;
    state = phase_result;
    main_status = static_cast<std::uint8_t>((main_status & 0x1F) | rqm | dio);
  } else {
    state = phase_command;
    main_status = static_cast<std::uint8_t>((main_status & 0x0F) | rqm);
  }
  remove_events(event_timeout);
  if (head_loaded && disk_command()) {
    add_event(now + ms(hut_time), event_head_unload);
  }
}

void Upd765::begin_execution() {
  remove_events(event_head_unload);
  if (!head_loaded) {
    drive().set_head_loaded(true);
    head_loaded = true;
    add_event(now + ms(hld_time), event_execution);
    return;
  }
  execution_step();
}

void Upd765::execution_step() {
  if (state != 1) {
    return;
  }
  const std::uint8_t k = kind();
  if (!read_id) {
    if (k == kind_read_track || k == kind_format) {
      FloppyDrive& d = drive();
      if (d.selected && d.ready) {
        d.position = 0;
        d.index = true;
      }
    }
    if (k == kind_format) {
      format_start();
      return;
    }
  }
  switch (k) {
    case kind_read_data:
    case kind_scan: sector_loop(); break;
    case kind_read_track: track_step(); break;
    case kind_write_data: write_step(); break;
    case kind_read_id: id_step(); break;
    default: break;
  }
}

// Ending at EOT: the sector after the last one is R = 1 of the next cylinder.
void Upd765::end_at_eot() {
  status_register[0] |= st0_abnormal;
  status_register[1] |= st1_end_of_cylinder;
  data_register[1] = static_cast<std::uint8_t>(data_register[1] + 1);
  data_register[3] = 1;
  result_phase();
}

// Multi-track: the first EOT moves on to sector 1 of the other head; a second one ends.
bool Upd765::switch_head_at_eot() {
  const std::uint8_t started_on = (data_register[0] >> 2) & 1;
  if (!mt || hd != started_on) {
    return false;
  }
  hd ^= 1;
  data_register[2] ^= 1;
  data_register[3] = 1;
  status_register[0] = static_cast<std::uint8_t>((status_register[0] & ~st0_head) | hd << 2);
  if (drive().sides > 1) {
    drive().select_head(hd);
  }
  return true;
}

void Upd765::seek_step(bool start) {
  unsigned unit = us;
  if (start) {
    if ((main_status & (1u << unit)) != 0) {
      return;
    }
    main_status |= static_cast<std::uint8_t>(1u << unit);
  } else {
    unit = 0;
    for (unsigned u = 1; u < 4; ++u) {
      if (seek_age[u] > seek_age[unit]) {
        unit = u;
      }
    }
    if (seek[unit] == seek_idle || seek[unit] >= seek_ended) {
      return;
    }
  }
  FloppyDrive& d = *units_[unit];
  const bool recalibrating = seek[unit] == seek_recalibrating;
  if (pcn[unit] == ncn[unit]) {
    if (recalibrating && !d.track0) {
      status_register[0] |= st0_equipment_check;
      end_seek(unit, seek_ended_check, irq_seek_end);
    } else {
      if (recalibrating) {
        pcn[unit] = 0;
      }
      end_seek(unit, seek_ended, irq_seek_end);
    }
    return;
  }
  if (recalibrating) {
    if (d.track0) {
      pcn[unit] = 0;
      end_seek(unit, seek_ended, irq_seek_end);
      return;
    }
    if (!d.ready) {
      pcn[unit] = rec[unit] + pcn[unit] - recalibrate_steps;
      end_seek(unit, seek_ended_not_ready, irq_seek_not_ready);
      return;
    }
  } else if (!d.ready) {
    end_seek(unit, seek_ended_not_ready, irq_seek_not_ready);
    return;
  }
  const bool inward = pcn[unit] < ncn[unit];
  d.step(inward);
  pcn[unit] += inward ? 1 : static_cast<std::uint32_t>(-1);
  for (std::uint32_t& age : seek_age) {
    if (age > 0) {
      ++age;
    }
  }
  seek_age[unit] = 1;
  add_event(now + ms(stp_rate), event_seek);
}

void Upd765::end_seek(unsigned unit, std::uint32_t seek_state, std::uint8_t cause) {
  seek[unit] = seek_state;
  seek_age[unit] = 0;
  intrq = cause;
  main_status &= static_cast<std::uint8_t>(~(1u << unit));
}

}  // namespace plena::devices
