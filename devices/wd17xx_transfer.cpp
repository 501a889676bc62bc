/*
 * Runs the data phases of the controller: finding a sector and reading or writing it, reading an
 * ID field, and reading or writing a whole track. A search moves over the disk at once inside a
 * call, and `charge_rotation` then turns the distance into a delayed execution event. A resumed
 * search finds its progress in `rev_` and `read_id_`, so only the start of a command or of a next
 * sector may refill `rev_`. Once a transfer starts, `data_offset_` is back at zero, DRQ is up and
 * a lost_data event is running.
 */
#include "devices/fdc_marks.hpp"
#include "devices/wd17xx.hpp"
#include "media/disk_crc.hpp"

namespace plena::devices {

namespace {

// A search call gives up after this many cells, whatever the index does.
constexpr std::uint32_t max_search_cells = 25000;

}  // namespace

// Looks for the next ID field and latches its four values before the CRC is judged, so a caller
// that gets `bad_crc` can still use them. `crc_` has then taken in the stored CRC as well, which
// is why zero means a match.
Wd17xx::IdResult Wd17xx::id_search() {
  id_mark_ = IdMark::none;
  if (rev_ == 0) {
    return IdResult::none;
  }
  IdField field;
  const IdSearchEnd end = find_id_field(drive(), dden_, max_search_cells, rev_, crc_, field);
  if (end == IdSearchEnd::cell_limit) {
    // Zeroing the budget makes the callers' loops stop with an error instead of searching the same
    // unformatted cells again.
    rev_ = 0;
  }
  if (end != IdSearchEnd::field) {
    return IdResult::none;
  }
  id_track_ = field.c;
  id_head_ = field.h;
  id_sector_ = field.r;
  id_length_ = field.n;
  // Only the low two bits of the length code count: 2 gives 512 bytes, and 5 acts as 1 and gives
  // 256.
  sector_length_ = 128u << (id_length_ & 3);
  id_mark_ = IdMark::id_field;
  if (crc_ == 0) {
    status_.clear(Status::crc_error);
    return IdResult::good;
  }
  status_.set(Status::crc_error);
  return IdResult::bad_crc;
}

// True means that an execution event is pending and the caller must return; false means that less
// than a millisecond passed and the caller has to keep looping. Only failed searches come here, so
// the way to a matching field costs no time.
bool Wd17xx::charge_rotation(std::uint32_t from, std::uint32_t to) {
  const std::uint64_t milliseconds = rotation_ms(from, to, drive().track_length);
  if (milliseconds == 0) {
    return false;
  }
  events_.add(now_ + ms(milliseconds), Event::execution);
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
  // The command stays alive while HLT is low: false here means a new try in 5 ms, whereas the
  // ready check above has already ended the command.
  if (!hlt_) {
    events_.add(now_ + ms(5), Event::execution);
    return false;
  }
  return true;
}

void Wd17xx::type2_start() {
  events_.remove(Event::execution);
  if (!head_load_checks()) {
    return;
  }
  if (state_ == State::write_sector && drive().write_protected) {
    status_.clear(Status::busy);
    status_.set(Status::write_protect);
    end_command();
    return;
  }
  status_.clear(Status::write_protect);
  data_multisector_ = command_has(CommandBit::multiple);
  // Set here and not in `sector_search`, because a resumed search must go on with what is left.
  rev_ = 5;
  id_mark_ = IdMark::none;
  sector_search();
}

void Wd17xx::sector_search() {
  read_id_ = true;
  for (;;) {
    // Tested before the search, so the time of the last fruitless pass is charged first and the
    // error appears only when that event has run.
    if (rev_ == 0) {
      status_.clear(Status::busy);
      status_.set(Status::record_not_found);
      read_id_ = false;
      end_command();
      return;
    }
    const std::uint32_t from = drive().position;
    // The ID must match the track register, not the drive's real track. A negative
    // `data_check_head_` turns the side check off; otherwise only zero against non-zero counts, so
    // a head byte of 3 matches a wanted side of 1.
    if (id_search() == IdResult::good && id_track_ == track_ && id_sector_ == sector_ &&
        (data_check_head_ < 0 || (id_head_ != 0) == (data_check_head_ != 0))) {
      break;
    }
    if (charge_rotation(from, drive().position)) {
      return;
    }
  }
  read_id_ = false;
  if (state_ == State::read_sector) {
    read_sector_found();
  } else {
    write_sector_found();
  }
}

void Wd17xx::read_sector_found() {
  const auto mark = find_data_mark(drive(), dden_, crc_);
  if (!mark) {
    status_.set(Status::record_not_found);
    end_command();
    return;
  }
  ddam_ = *mark != 0xFB;
  drive().note_sector_read(static_cast<std::uint8_t>(id_sector_));
  id_mark_ = IdMark::data_mark;
  if (ddam_) {
    status_.set(Status::record_type);
  }
  data_offset_ = 0;
  set_drq();
  events_.remove(Event::lost_data);
  events_.add(now_ + ms(1000), Event::lost_data);
}

void Wd17xx::write_sector_found() {
  FloppyDrive& d = drive();
  ddam_ = command_has(CommandBit::deleted_mark);
  // These cells are passed over between the ID field and the new data mark: 11 in FM, 22 in MFM.
  // DRQ rises after the first 11 in both densities.
  for (int i = 0; i < 11; ++i) {
    d.read_cell();
  }
  set_drq();
  if (dden_) {
    for (int i = 0; i < 11; ++i) {
      d.read_cell();
    }
  }
  write_mark(d, dden_, ddam_ ? 0xF8 : 0xFB, crc_);
  data_offset_ = 0;
  events_.remove(Event::lost_data);
  events_.add(now_ + ms(1000), Event::lost_data);
}

// The last byte of a sector has moved: check the CRC of a read, then end or go on with the
// next sector 20 ms later.
void Wd17xx::sector_done() {
  events_.remove(Event::lost_data);
  if (state_ == State::read_sector) {
    read_crc(drive(), crc_);
    if (crc_ != 0) {
      status_.set(Status::crc_error);
      end_command();
      return;
    }
    status_.clear(Status::crc_error);
  }
  if (!data_multisector_) {
    if (state_ == State::write_sector) {
      status_type2_ = true;
    }
    end_command();
    return;
  }
  // No count of sectors is kept. The run goes on with the next number and a fresh budget until
  // `sector_search` finds no such ID and reports record_not_found.
  sector_ = static_cast<std::uint8_t>(sector_ + 1);
  rev_ = 5;
  clear_drq();
  events_.add(now_ + ms(1000), Event::lost_data);
  events_.add(now_ + ms(20), Event::execution);
}

void Wd17xx::type3_start() {
  events_.remove(Event::execution);
  // `read_id_` tells a resumed address search from a new command; a resumed one skips the head
  // checks and keeps its remaining budget.
  const bool searching = state_ == State::read_address && read_id_;
  if (!searching && !head_load_checks()) {
    return;
  }
  FloppyDrive& d = drive();
  if (state_ == State::read_address) {
    if (!read_id_) {
      read_id_ = true;
      rev_ = 5;
      id_mark_ = IdMark::none;
    }
    for (;;) {
      if (rev_ == 0) {
        status_.set(Status::record_not_found);
        read_id_ = false;
        end_command();
        return;
      }
      const std::uint32_t from = d.position;
      // An ID field with a bad CRC is accepted too; `id_search` has already set the error bit for
      // it.
      if (id_search() != IdResult::none) {
        break;
      }
      if (charge_rotation(from, d.position)) {
        return;
      }
    }
    read_id_ = false;
    data_offset_ = 0;
    transfer_start();
    return;
  }
  if (state_ == State::write_track) {
    if (d.write_protected) {
      status_.set(Status::write_protect);
      end_command();
      return;
    }
    status_.clear(Status::write_protect);
    data_offset_ = 0;
  }
  // A track transfer starts at the index without waiting for the disk to turn there.
  if (d.selected && d.ready) {
    d.position = 0;
    d.index = true;
  }
  transfer_start();
}

void Wd17xx::transfer_start() {
  if (!datarq_) {
    set_drq();
  }
  events_.remove(Event::lost_data);
  events_.add(now_ + ms(400), Event::lost_data);
}

std::uint8_t Wd17xx::read_address_byte() {
  const std::uint32_t i = data_offset_++;
  switch (i) {
    case 0: return static_cast<std::uint8_t>(id_track_);
    case 1: return static_cast<std::uint8_t>(id_head_);
    case 2: return static_cast<std::uint8_t>(id_sector_);
    case 3: return static_cast<std::uint8_t>(id_length_);
    case 4: return static_cast<std::uint8_t>(crc_ >> 8);
    default:
      // The last byte: the track number goes to the sector register.
      sector_ = static_cast<std::uint8_t>(id_track_);
      status_type2_ = true;
      events_.remove(Event::lost_data);
      end_command();
      return static_cast<std::uint8_t>(crc_);
  }
}

// Turns a byte of the format stream into a cell. The control values depend on the density: 0xF5 is
// a sync mark in MFM but plain data in FM, and 0xFE is an address mark in FM but plain data in
// MFM. Marks carry 0xFF in the cell's high byte, so FM 0xFE becomes 0xFFFE.
void Wd17xx::write_track_byte(std::uint8_t value) {
  FloppyDrive& d = drive();
  if (value == 0xF7) {
    write_crc(d, crc_);
  } else if (dden_ && value == 0xF5) {
    // The CRC is set to a fixed value and not updated, so it is the same after one sync byte or
    // three.
    crc_ = media::crc16_after_mfm_sync;
    d.write_cell(0xFFA1);
  } else if (dden_ && value == 0xF6) {
    d.write_cell(0xFFC2);
  } else if (!dden_ && ((value >= 0xF8 && value <= 0xFB) || value == 0xFE)) {
    crc_ = media::crc16_update(media::crc16_preset, value);
    d.write_cell(static_cast<std::uint16_t>(0xFF00 | value));
  } else if (!dden_ && value == 0xFC) {
    d.write_cell(0xFFFC);
  } else {
    crc_ = media::crc16_update(crc_, value);
    d.write_cell(value);
  }
  // `type3_start` sets the index flag at position 0, so the end of the track can only be tested
  // after a write.
  if (d.index) {
    events_.remove(Event::lost_data);
    end_command();
  }
}

}  // namespace plena::devices
