#include "devices/fdc_marks.hpp"
#include "devices/wd17xx.hpp"
#include "media/disk_crc.hpp"

namespace plena::devices {

namespace {

// A search call gives up after this many cells, whatever the index does.
constexpr std::uint32_t max_search_cells = 25000;

}  // namespace

Wd17xx::IdResult Wd17xx::id_search() {
  id_mark = 0;
  if (rev == 0) {
    return IdResult::none;
  }
  IdField field;
  const IdSearchEnd end = find_id_field(drive(), dden, max_search_cells, rev, crc, field);
  if (end == IdSearchEnd::cell_limit) {
    rev = 0;
  }
  if (end != IdSearchEnd::field) {
    return IdResult::none;
  }
  id_track = field.c;
  id_head = field.h;
  id_sector = field.r;
  id_length = field.n;
  sector_length = 128u << (id_length & 3);
  id_mark = 2;
  if (crc == 0) {
    status &= static_cast<std::uint8_t>(~crc_error);
    return IdResult::good;
  }
  status |= crc_error;
  return IdResult::bad_crc;
}

bool Wd17xx::charge_rotation(std::uint32_t from, std::uint32_t to) {
  const std::uint64_t milliseconds = rotation_ms(from, to, drive().track_length);
  if (milliseconds == 0) {
    return false;
  }
  events.add(now + ms(milliseconds), event_execution);
  return true;
}

// Head-load variants check the ready input and wait for HLT before a type II or III command.
bool Wd17xx::head_load_checks() {
  if (!head_load_variant()) {
    return true;
  }
  if (!ready_input()) {
    end_command();
    return false;
  }
  if (!hlt) {
    events.add(now + ms(5), event_execution);
    return false;
  }
  return true;
}

void Wd17xx::type2_start() {
  events.remove(event_execution);
  if (!head_load_checks()) {
    return;
  }
  if (state == 5 && drive().write_protected) {
    status = static_cast<std::uint8_t>((status & 0xBE) + write_protect);
    end_command();
    return;
  }
  status &= static_cast<std::uint8_t>(~write_protect);
  data_multisector = (command & 0x10) != 0;
  rev = 5;
  id_mark = 0;
  sector_search();
}

void Wd17xx::sector_search() {
  read_id = true;
  for (;;) {
    if (rev == 0) {
      status = static_cast<std::uint8_t>((status & 0xEE) + record_not_found);
      read_id = false;
      end_command();
      return;
    }
    const std::uint32_t from = drive().position;
    if (id_search() == IdResult::good && id_track == track && id_sector == sector &&
        (data_check_head < 0 || (id_head != 0) == (data_check_head != 0))) {
      break;
    }
    if (charge_rotation(from, drive().position)) {
      return;
    }
  }
  read_id = false;
  if (state == 4) {
    read_sector_found();
  } else {
    write_sector_found();
  }
}

void Wd17xx::read_sector_found() {
  const auto mark = find_data_mark(drive(), dden, crc);
  if (!mark) {
    status |= record_not_found;
    end_command();
    return;
  }
  ddam = *mark != 0xFB;
  id_mark = 3;
  if (ddam) {
    status |= record_type;
  }
  data_offset = 0;
  set_drq();
  events.remove(event_lost_data);
  events.add(now + ms(1000), event_lost_data);
}

void Wd17xx::write_sector_found() {
  FloppyDrive& d = drive();
  ddam = (command & 0x01) != 0;
  for (int i = 0; i < 11; ++i) {
    d.read_cell();
  }
  set_drq();
  if (dden) {
    for (int i = 0; i < 11; ++i) {
      d.read_cell();
    }
  }
  write_mark(d, dden, ddam ? 0xF8 : 0xFB, crc);
  data_offset = 0;
  events.remove(event_lost_data);
  events.add(now + ms(1000), event_lost_data);
}

// The last byte of a sector has moved: check the CRC of a read, then end or go on with the
// next sector 20 ms later.
void Wd17xx::sector_done() {
  events.remove(event_lost_data);
  if (state == 4) {
    read_crc(drive(), crc);
    if (crc != 0) {
      status |= crc_error;
      end_command();
      return;
    }
    status &= static_cast<std::uint8_t>(~crc_error);
  }
  if (!data_multisector) {
    if (state == 5) {
      status_type2 = true;
    }
    end_command();
    return;
  }
  sector = static_cast<std::uint8_t>(sector + 1);
  rev = 5;
  clear_drq();
  events.add(now + ms(1000), event_lost_data);
  events.add(now + ms(20), event_execution);
}

void Wd17xx::type3_start() {
  events.remove(event_execution);
  const bool searching = state == 8 && read_id;
  if (!searching && !head_load_checks()) {
    return;
  }
  FloppyDrive& d = drive();
  if (state == 8) {
    if (!read_id) {
      read_id = true;
      rev = 5;
      id_mark = 0;
    }
    for (;;) {
      if (rev == 0) {
        status |= record_not_found;
        read_id = false;
        end_command();
        return;
      }
      const std::uint32_t from = d.position;
      if (id_search() != IdResult::none) {
        break;
      }
      if (charge_rotation(from, d.position)) {
        return;
      }
    }
    read_id = false;
    data_offset = 0;
    transfer_start();
    return;
  }
  if (state == 7) {
    if (d.write_protected) {
      status |= write_protect;
      end_command();
      return;
    }
    status &= static_cast<std::uint8_t>(~write_protect);
    data_offset = 0;
  }
  if (d.selected && d.ready) {
    d.position = 0;
    d.index = true;
  }
  transfer_start();
}

void Wd17xx::transfer_start() {
  if (!datarq) {
    set_drq();
  }
  events.remove(event_lost_data);
  events.add(now + ms(400), event_lost_data);
}

std::uint8_t Wd17xx::read_address_byte() {
  const std::uint32_t i = data_offset++;
  switch (i) {
    case 0: return static_cast<std::uint8_t>(id_track);
    case 1: return static_cast<std::uint8_t>(id_head);
    case 2: return static_cast<std::uint8_t>(id_sector);
    case 3: return static_cast<std::uint8_t>(id_length);
    case 4: return static_cast<std::uint8_t>(crc >> 8);
    default:
      // The last byte: the track number goes to the sector register.
      sector = static_cast<std::uint8_t>(id_track);
      status_type2 = true;
      events.remove(event_lost_data);
      end_command();
      return static_cast<std::uint8_t>(crc);
  }
}

void Wd17xx::write_track_byte(std::uint8_t value) {
  FloppyDrive& d = drive();
  if (value == 0xF7) {
    write_crc(d, crc);
  } else if (dden && value == 0xF5) {
    crc = media::crc16_after_mfm_sync;
    d.write_cell(0xFFA1);
  } else if (dden && value == 0xF6) {
    d.write_cell(0xFFC2);
  } else if (!dden && ((value >= 0xF8 && value <= 0xFB) || value == 0xFE)) {
    crc = media::crc16_update(media::crc16_preset, value);
    d.write_cell(static_cast<std::uint16_t>(0xFF00 | value));
  } else if (!dden && value == 0xFC) {
    d.write_cell(0xFFFC);
  } else {
    crc = media::crc16_update(crc, value);
    d.write_cell(value);
  }
  if (d.index) {
    events.remove(event_lost_data);
    end_command();
  }
}

}  // namespace plena::devices
