#include "devices/wd17xx.hpp"

#include <algorithm>

#include "devices/fdc_marks.hpp"
#include "media/disk_crc.hpp"

namespace plena::devices {

Wd17xx::Wd17xx(std::uint8_t variant_, std::uint64_t clock, bool motor_from_head_load_, std::uint32_t hlt_delay_,
               bool ready_from_disk_)
    : variant(variant_),
      clock_hz(clock),
      motor_from_head_load(motor_from_head_load_),
      hlt_delay(hlt_delay_),
      ready_from_disk(ready_from_disk_),
      hlt(hlt_delay_ == 0),
      empty_slot_(FloppyDrive::empty_slot()) {
  units_.fill(&empty_slot_);
}

void Wd17xx::attach(unsigned unit, FloppyDrive* drive) { units_[unit & 3] = drive ? drive : &empty_slot_; }

unsigned Wd17xx::command_type() const {
  if (command < 0x80) {
    return 1;
  }
  if (command < 0xC0) {
    return 2;
  }
  return (command & 0xF0) == 0xD0 ? 4 : 3;
}

bool Wd17xx::ready_input() {
  if (ready_from_disk) {
    return drive().loaded;
  }
  if (motor_from_head_load) {
    return head_load;
  }
  return drive().ready;
}

void Wd17xx::load_head() {
  head_load = true;
  if (motor_from_head_load) {
    drive().set_motor(true, now);
  } else {
    drive().set_head_loaded(true);
  }
}

void Wd17xx::unload_head() {
  head_load = false;
  if (motor_from_head_load) {
    drive().set_motor(false, now);
  } else {
    drive().set_head_loaded(false);
  }
}

void Wd17xx::motor_on() {
  status |= not_ready;  // MOTOR ON on these variants
  drive().set_motor(true, now);
}

// After a command the motor runs on for 2 s, or the head stays loaded for 3 s.
void Wd17xx::arm_idle_event() {
  if (!head_load_variant() && (status & not_ready) != 0) {
    events.add(now + ms(2000), event_motor_off);
  } else if (head_load_variant() && head_load) {
    events.add(now + ms(3000), event_motor_off);
  }
}

void Wd17xx::end_command() {
  for (FloppyDrive* unit : units_) unit->settle_writes();
  status &= static_cast<std::uint8_t>(~busy);
  state = 0;
  arm_idle_event();
  intrq = true;
  clear_drq();
}

void Wd17xx::set_drq() {
  status |= drq_bit;
  datarq = true;
}

void Wd17xx::clear_drq() {
  if (datarq) {
    status &= static_cast<std::uint8_t>(~drq_bit);
    datarq = false;
  }
}

void Wd17xx::reset() {
  for (FloppyDrive* unit : units_) unit->settle_writes();
  direction_in = false;
  head_load = false;
  if (motor_from_head_load) {
    drive().set_motor(false, now);
  } else {
    drive().set_head_loaded(false);
  }
  hlt = hlt_delay == 0;
  intrq = false;
  datarq = false;
  state = 0;
  read_id = false;
  status_type2 = false;
  FloppyDrive& d = drive();
  for (int i = 0; i < 100 && d.connected && !d.track0; ++i) {
    d.step(false);
  }
  status = 0x04;
  track = 0;
  sector = 0;
  data = 0;
  wait_index_pending = false;
  events.clear();
}

void Wd17xx::select_drive(unsigned unit) {
  if (unit > 3) {
    return;
  }
  if (unit != current_unit) {
    FloppyDrive& old = drive();
    old.selected = false;
    old.set_head_loaded(false);
    current_unit = static_cast<std::uint8_t>(unit);
  }
  drive().selected = true;
  drive().set_head_loaded(true);
}

void Wd17xx::run_to(std::uint64_t time) {
  run_fdc_to(
      time, units_, &empty_slot_, events, now, [this](std::uint64_t at) { check_index_interrupt(at); },
      [this](std::uint8_t kind) { handle_event(kind); });
}

void Wd17xx::check_index_interrupt(std::uint64_t at) {
  if (wait_index_pending && drive().index_count != wait_index) {
    wait_index_pending = false;
    now = std::max(now, at);
    arm_idle_event();
    intrq = true;
  }
}

std::uint8_t Wd17xx::read_status(std::uint64_t time) {
  run_to(time);
  intrq = false;
  if (!status_type2) {
    const bool index_bit = !drive().loaded || drive().index_pulse;
    status = static_cast<std::uint8_t>((status & ~0x02) | (index_bit ? 0x02 : 0));
  }
  if (head_load_variant()) {
    status = static_cast<std::uint8_t>((status & ~not_ready) | (ready_input() ? 0 : not_ready));
  }
  return status;
}

bool Wd17xx::pre_start(std::uint8_t value) {
  const bool type1 = value < 0x80;
  std::uint64_t wait = (value & 0x04) != 0 && !type1 ? ms(30) : 0;
  if (head_load_variant()) {
    events.remove(event_motor_off);
    if (type1) {
      if ((value & 0x08) != 0) {
        load_head();
      } else if ((value & 0x04) == 0) {
        unload_head();
        if (hlt_delay != 0) {
          hlt = false;
        }
      }
    } else {
      load_head();
      wait += ms(hlt_delay);
    }
  } else if ((status & not_ready) == 0) {
    motor_on();
    if ((value & 0x08) == 0) {
      wait += ms(1200);
    }
  }
  if (wait == 0) {
    return false;
  }
  events.remove(event_execution);
  events.add(now + wait, event_execution);
  return true;
}

void Wd17xx::write_command(std::uint8_t value, std::uint64_t time) {
  run_to(time);
  intrq = false;
  if ((value & 0xF0) == 0xD0) {
    for (FloppyDrive* unit : units_) unit->settle_writes();
    events.remove(event_execution);
    state = 0;
    read_id = false;
    status_type2 = false;
    datarq = false;
    if ((value & 0x08) != 0) {
      arm_idle_event();
      intrq = true;
    } else if ((value & 0x04) != 0) {
      wait_index = drive().index_count;
      wait_index_pending = true;
    }
    status = static_cast<std::uint8_t>((status & 0xB0) + (drive().track0 ? 4 : 0));
    pre_start(value & 0xD7);
    return;
  }
  if ((status & busy) != 0) {
    return;
  }
  command = value;
  status |= busy;
  events.remove(event_motor_off);
  const unsigned type = command_type();
  if (type != 1 && head_load_variant() && !ready_input()) {
    end_command();
    return;
  }
  if (type == 3) {
    state = value >= 0xF0 ? 7 : value >= 0xE0 ? 6 : 8;
    status_type2 = true;
    status &= 0xC9;
  } else if (type == 2) {
    data_check_head = variant == 2 && (value & 0x02) != 0 ? (value >> 3) & 1 : -1;
    state = (value & 0x20) != 0 ? 5 : 4;
    status_type2 = true;
    status &= 0x89;
  } else {
    state = 1;
    status_type2 = false;
    status &= 0xE5;
    datarq = false;
  }
  rev = 5;
  if (!pre_start(value)) {
    start_of_type();
  }
}

void Wd17xx::start_of_type() {
  switch (command_type()) {
    case 1: type1_step(); break;
    case 2: type2_start(); break;
    case 3: type3_start(); break;
    default: break;
  }
}

void Wd17xx::handle_event(std::uint8_t kind) {
  switch (kind) {
    case event_execution: execution_event(); break;
    case event_motor_off:
      if (head_load_variant()) {
        unload_head();
      } else {
        status &= static_cast<std::uint8_t>(~not_ready);
        drive().set_motor(false, now);
      }
      break;
    case event_lost_data:
      if (state >= 4 && state <= 8) {
        for (FloppyDrive* unit : units_) unit->settle_writes();
        state = 0;
        read_id = false;
        status = static_cast<std::uint8_t>((status & 0xFA) + lost_data);
        clear_drq();
        arm_idle_event();
        intrq = true;
      }
      break;
    default: break;
  }
}

void Wd17xx::execution_event() {
  if (head_load_variant() && hlt_delay != 0 && head_load) {
    hlt = true;
  }
  if (!head_load_variant() && (status & not_ready) != 0 && !status_type2) {
    status |= head_loaded_bit;
  }
  if (head_load_variant() && (state == 1 || state == 2) && head_load) {
    status |= head_loaded_bit;
  }
  if (read_id) {
    if (state == 3) {
      verify_search();
    } else if (state == 4 || state == 5) {
      if (datarq) {
        set_drq();
      } else {
        sector_search();
      }
    } else if (state == 8) {
      type3_start();
    }
    return;
  }
  if (state == 1 || state == 2) {
    type1_step();
  } else if (state == 3) {
    verify_start();
  } else if (state >= 4 && state <= 8 && datarq) {
    set_drq();
  } else if (state == 4 || state == 5) {
    type2_start();
  } else if (state >= 6 && state <= 8) {
    type3_start();
  }
}

std::uint8_t Wd17xx::read_data(std::uint64_t time) {
  run_to(time);
  if (!datarq) {
    return data;
  }
  FloppyDrive& d = drive();
  if (state == 4) {
    ++data_offset;
    d.read_cell();
    const std::uint16_t cell = d.data;
    crc = media::crc16_update(crc, static_cast<std::uint8_t>(cell));
    if (cell >= 0x100) {
      // A mark or no disk where data should be.
      status |= record_not_found;
      end_command();
      return data;
    }
    data = static_cast<std::uint8_t>(cell);
    if (data_offset >= sector_length) {
      sector_done();
    }
  } else if (state == 8) {
    data = read_address_byte();
  } else if (state == 6) {
    d.read_cell();
    data = static_cast<std::uint8_t>(d.data);
    if (d.index) {
      events.remove(event_lost_data);
      status_type2 = true;
      end_command();
    }
  }
  return data;
}

void Wd17xx::write_data(std::uint8_t value, std::uint64_t time) {
  run_to(time);
  data = value;
  if (!datarq) {
    return;
  }
  if (state == 5) {
    ++data_offset;
    drive().write_cell(value);
    crc = media::crc16_update(crc, value);
    if (data_offset >= sector_length) {
      write_crc(drive(), crc);
      drive().write_cell(0xFF);
      sector_done();
    }
  } else if (state == 7) {
    write_track_byte(value);
  }
}

}  // namespace plena::devices
