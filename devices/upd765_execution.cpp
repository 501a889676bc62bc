/*
 * Carries out the disk commands between their start and their result phase. A search reads forward
 * from the drive's position; when that took disk time it returns, and an execution event enters
 * the same step again, with read_id and rev telling it to carry on. A sector that is found opens a
 * transfer, in which the processor's bytes move the drive along cell by cell and update the
 * running CRC. The last byte settles the CRC and leads to the next sector or to the end of the
 * command.
 */
#include <algorithm>

#include "devices/fdc_marks.hpp"
#include "devices/upd765.hpp"
#include "media/disk_crc.hpp"

namespace plena::devices {

namespace {

// A search call never reads more cells than this; a revolution is at most 12,500.
constexpr std::uint32_t max_search_cells = 100000;

}  // namespace

// Reads the next ID field and reports through ST1, whose bits from the previous try are cleared
// first. A drive that is not ready uses up rev, which ends the caller's loop.
Upd765::IdResult Upd765::id_search() {
  st1.clear(St1::missing_mark, St1::no_data, St1::data_error);
  id_mark = false;
  FloppyDrive& d = drive();
  if (!d.ready) {
    rev = 0;
    st1.set(St1::missing_mark, St1::no_data);
    return IdResult::none;
  }
  IdField field;
  const IdSearchEnd end = find_id_field(d, mf, max_search_cells, rev, crc, field);
  // Reading that long without the index counts as a pass of it.
  if (end == IdSearchEnd::cell_limit && rev > 0) {
    --rev;
  }
  if (end != IdSearchEnd::field) {
    st1.set(St1::missing_mark, St1::no_data);
    return IdResult::none;
  }
  id_track = field.c;
  id_head = field.h;
  id_sector = field.r;
  // Matching needs N as recorded, but the size needs it capped: N = 2 gives 512 bytes, while N = 9
  // counts as 8 and gives 32768.
  candidate_n_ = field.n;
  id_length = std::min<std::uint32_t>(field.n, 8);
  sector_length = 128u << id_length;
  id_mark = true;
  if (crc == 0) {
    return IdResult::good;
  }
  st1.set(St1::data_error, St1::no_data);
  return IdResult::bad_crc;
}

// The disk turned while the search read: the step resumes once that time has passed.
bool Upd765::charge_rotation(std::uint32_t from, std::uint32_t to) {
  const std::uint64_t milliseconds = rotation_ms(from, to, drive().track_length);
  if (milliseconds == 0) {
    return false;
  }
  add_event(now + ms(milliseconds), Event::execution);
  return true;
}

void Upd765::start_sector_search(bool advance) {
  if (advance) {
    data_register[3] = static_cast<std::uint8_t>(data_register[3] + 1);
  }
  rev = 2;
  read_id = true;
  id_mark = false;
}

// Looks for the ID of sector R; false while the search waits for the disk to turn.
bool Upd765::find_candidate() {
  // A match sets rev to 0 but leaves id_mark set. A resumed call then skips the loop, and the
  // caller tells found from not found by id_mark.
  while (rev > 0) {
    st2.clear(St2::wrong_cylinder, St2::bad_cylinder);
    const std::uint32_t from = drive().position;
    if (id_search() == IdResult::good) {
      if (id_track != data_register[1]) {
        st2.set(St2::wrong_cylinder);
        if (id_track == 0xFF) {
          st2.set(St2::bad_cylinder);
        }
        id_mark = false;
      } else if (id_sector == data_register[3] && id_head == data_register[2] && candidate_n_ == data_register[4]) {
        rev = 0;
      } else {
        st1.set(St1::no_data);
        id_mark = false;
      }
    } else {
      id_mark = false;
    }
    if (charge_rotation(from, drive().position)) {
      return false;
    }
  }
  return true;
}

bool Upd765::search_data_mark() {
  const auto mark = find_data_mark(drive(), mf, crc);
  if (!mark) {
    st2.set(St2::missing_data_mark);
    return false;
  }
  ddam = *mark != 0xFB;
  return true;
}

// One timeout covers the whole sector: the bytes in between do not renew it.
void Upd765::start_transfer(bool to_processor) {
  main_status.set(MainStatus::rqm);
  if (to_processor) {
    main_status.set(MainStatus::dio);
  }
  data_offset = 0;
  remove_events(Event::timeout);
  add_event(now + ms(400), Event::timeout);
}

// The first search starts at the command's sector; later ones step to the next sector, or
// past the end of track to the other head (multi-track) or to the end of the command.
bool Upd765::next_sector_search() {
  if (first_rw) {
    first_rw = false;
    start_sector_search(false);
  } else if (data_register[3] >= data_register[5]) {
    if (!switch_head_at_eot()) {
      end_at_eot();
      return false;
    }
    start_sector_search(false);
  } else {
    start_sector_search(true);
  }
  return true;
}

void Upd765::sector_loop() {
  for (;;) {
    // read_id still set means a resumed search; asking for the next sector again would skip one.
    if (!read_id && !next_sector_search()) {
      return;
    }
    if (!find_candidate()) {
      return;
    }
    read_id = false;
    if (!id_mark || !search_data_mark()) {
      st0.set(St0::abnormal);
      result_phase();
      return;
    }
    // The mark is not the kind the command asked for. With SK the sector is passed over; without
    // it the sector is transferred and the command ends after it.
    if (ddam != del_data) {
      st2.set(St2::control_mark);
      if (sk) {
        continue;
      }
    }
    if (kind() == Kind::read_data) {
      drive().note_sector_read(static_cast<std::uint8_t>(id_sector));
    }
    start_transfer(kind() == Kind::read_data);
    return;
  }
}

// Reads the next ID field within two turns; true while the disk still has to turn past
// what was read, since the answer only comes after that.
bool Upd765::reading_next_id() {
  if (!read_id) {
    read_id = true;
    rev = 2;
  }
  if (rev > 0) {
    const std::uint32_t from = drive().position;
    // An ID with a bad CRC also counts as an answer: id_step reports it as abnormal and track_step
    // goes on with it.
    if (id_search() != IdResult::none) {
      rev = 0;
    }
    if (charge_rotation(from, drive().position)) {
      return true;
    }
  }
  read_id = false;
  return false;
}

void Upd765::track_step() {
  if (reading_next_id()) {
    return;
  }
  if (!id_mark) {
    st0.set(St0::abnormal);
    st1.set(St1::end_of_cylinder);
    result_phase();
    return;
  }
  // Sectors are taken in the order they lie on the disk. Another cylinder is only flagged and the
  // sector still read, but on the right cylinder an unexpected head or sector number ends the
  // command.
  if (id_track != data_register[1]) {
    st1.set(St1::no_data);
    st2.set(St2::wrong_cylinder);
    if (id_track == 0xFF) {
      st2.set(St2::bad_cylinder);
    }
  } else if (id_sector != data_register[3] || id_head != data_register[2]) {
    st1.set(St1::no_data, St1::end_of_cylinder);
    st0.set(St0::abnormal);
    result_phase();
    return;
  }
  if (!search_data_mark()) {
    st0.set(St0::abnormal);
    result_phase();
    return;
  }
  start_transfer(true);
}

void Upd765::id_step() {
  if (reading_next_id()) {
    return;
  }
  if (id_mark) {
    data_register[1] = static_cast<std::uint8_t>(id_track);
    data_register[2] = static_cast<std::uint8_t>(id_head);
    data_register[3] = static_cast<std::uint8_t>(id_sector);
    data_register[4] = static_cast<std::uint8_t>(id_length);
    if (crc != 0) {
      st0.set(St0::abnormal);
    }
  } else {
    st0.set(St0::abnormal);
  }
  result_phase();
}

void Upd765::write_cell_crc(std::uint8_t value) {
  drive().write_cell(value);
  crc = media::crc16_update(crc, value);
}

void Upd765::write_run(std::uint16_t value, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    drive().write_cell(value);
  }
}

// ST2 is set along with ST1 to show that the data field failed; id_search sets ST1 alone for an ID
// field.
void Upd765::read_crc_cells() {
  read_crc(drive(), crc);
  if (crc != 0) {
    st2.set(St2::data_error);
    st1.set(St1::data_error);
  }
}

void Upd765::write_step() {
  for (;;) {
    if ((first_rw || !read_id) && !next_sector_search()) {
      return;
    }
    if (!find_candidate()) {
      return;
    }
    read_id = false;
    if (!id_mark) {
      st0.set(St0::abnormal);
      st1.set(St1::end_of_cylinder);
      result_phase();
      return;
    }
    write_data_field_start();
    return;
  }
}

// Lays a new data field after the matching ID: gap2 read over, then sync, marks and the mark.
void Upd765::write_data_field_start() {
  FloppyDrive& d = drive();
  // These are the 22 or 11 gap cells that format_byte writes after an ID, so the new field begins
  // where the formatted one did.
  for (unsigned i = 0; i < (mf ? 22u : 11u); ++i) {
    d.read_cell();
  }
  write_mark(d, mf, del_data ? 0xF8 : 0xFB, crc);
  start_transfer(false);
}

void Upd765::execution_write(std::uint8_t value) {
  FloppyDrive& d = drive();
  ++data_offset;
  write_cell_crc(value);
  // With rlen 80 and a 128-byte sector, the 80th byte leads here and the other 48 cells are read
  // over.
  if (data_offset >= rlen && data_offset < sector_length) {
    // A short record: the rest of the sector stays as it was but counts in the CRC.
    for (; data_offset < sector_length; ++data_offset) {
      d.read_cell();
      crc = media::crc16_update(crc, static_cast<std::uint8_t>(d.data));
    }
  }
  if (data_offset >= sector_length) {
    write_crc(d, crc);
    main_status.clear(MainStatus::rqm);
    remove_events(Event::timeout);
    write_step();
  }
}

// value is set before the end of the sector is handled, so the last byte still reaches the
// processor when this call ends the command.
void Upd765::execution_read(std::uint8_t& value) {
  FloppyDrive& d = drive();
  ++data_offset;
  d.read_cell();
  value = static_cast<std::uint8_t>(d.data);
  crc = media::crc16_update(crc, value);
  if (data_offset >= rlen && data_offset < sector_length) {
    for (; data_offset < sector_length; ++data_offset) {
      d.read_cell();
      crc = media::crc16_update(crc, static_cast<std::uint8_t>(d.data));
    }
  }
  if (data_offset < sector_length) {
    return;
  }
  read_crc_cells();
  const bool good = crc == 0;
  main_status.clear(MainStatus::rqm);
  remove_events(Event::timeout);
  if (kind() == Kind::read_data) {
    if (good && ddam == del_data) {
      rev = 2;
      sector_loop();
      return;
    }
    if (!good || data_register[3] < data_register[5]) {
      st0.set(St0::abnormal);
    }
    result_phase();
    return;
  }
  // For READ TRACK register 3 is the sector number expected next and register 5 the sectors left,
  // so an EOT of 9 reads nine sectors.
  data_register[3] = static_cast<std::uint8_t>(data_register[3] + 1);
  data_register[5] = static_cast<std::uint8_t>(data_register[5] - 1);
  if (data_register[5] == 0) {
    result_phase();
    return;
  }
  track_step();
}

// An equal first byte sets the hit and a difference drops it. For low or equal, 0x20 from the
// processor against 0x21 on disk marks the scan as not satisfied, while 0x1F on disk only drops
// the hit.
void Upd765::scan_byte(std::uint8_t b) {
  FloppyDrive& d = drive();
  ++data_offset;
  d.read_cell();
  const auto m = static_cast<std::uint8_t>(d.data);
  crc = media::crc16_update(crc, m);
  if (data_offset == 1 && m == b) {
    st2.set(St2::scan_hit);
  }
  if (m != b) {
    st2.clear(St2::scan_hit);
    if (scan == ScanCondition::equal || (scan == ScanCondition::low_or_equal && b < m) ||
        (scan == ScanCondition::high_or_equal && m < b)) {
      st2.set(St2::scan_not_satisfied);
    }
  }
  if (data_offset < sector_length) {
    return;
  }
  read_crc_cells();
  // Register 7 is the distance between sectors: R = 1 with a distance of 2 goes on to 3. The tests
  // below see R already advanced, hence <= EOT where execution_read has <.
  data_register[3] = static_cast<std::uint8_t>(data_register[3] + data_register[7]);
  main_status.clear(MainStatus::rqm);
  remove_events(Event::timeout);
  if (ddam != del_data) {
    if (data_register[3] <= data_register[5]) {
      st0.set(St0::abnormal);
    }
    result_phase();
    return;
  }
  if (!st2.has(St2::scan_not_satisfied) || st2.has(St2::scan_hit)) {
    result_phase();
    return;
  }
  // Not satisfied: the sector STP further on is examined next.
  if (data_register[3] > data_register[5]) {
    end_at_eot();
    return;
  }
  // R already names the next sector, so the search must not add one to it.
  first_rw = true;
  sector_loop();
}

// Lays the start of the track, from the index if the drive is ready: 80 + 12 + 3 + 1 + 50 = 146
// cells in MFM, 40 + 6 + 1 + 26 = 73 in FM. RQM then asks for the first sector's ID bytes.
void Upd765::format_start() {
  const std::uint16_t gap = mf ? 0x4E : 0xFF;
  write_run(gap, mf ? 80 : 40);
  write_run(0x0000, mf ? 12 : 6);
  if (mf) {
    write_run(0xFFC2, 3);
  }
  drive().write_cell(mf ? 0x00FC : 0xFFFC);
  write_run(gap, mf ? 50 : 26);
  main_status.set(MainStatus::rqm);
  data_offset = 0;
  add_event(now + ms(20), Event::timeout);
}

void Upd765::format_byte(std::uint8_t value) {
  // Registers 1 to 4 hold the size code, sector count, gap length and fill byte, so the four ID
  // bytes go into 5 to 8.
  data_register[5 + std::min<std::uint32_t>(data_offset, 3)] = value;
  ++data_offset;
  if (data_offset < 4) {
    // A count of zero must end here; taking one off it after a sector would wrap to 255.
    if (data_register[2] == 0) {
      finish_format_track();
      return;
    }
    add_event(now + ms(20), Event::timeout);
    return;
  }
  remove_events(Event::timeout);
  const std::uint16_t gap = mf ? 0x4E : 0xFF;
  FloppyDrive& d = drive();
  write_mark(d, mf, 0xFE, crc);
  for (unsigned i = 5; i < 9; ++i) {
    write_cell_crc(data_register[i]);
  }
  write_crc(d, crc);
  write_run(gap, mf ? 22 : 11);
  write_mark(d, mf, 0xFB, crc);
  for (std::uint32_t i = 0; i < rlen; ++i) {
    write_cell_crc(data_register[4]);
  }
  write_crc(d, crc);
  write_run(gap, data_register[3]);
  data_offset = 0;
  data_register[2] = static_cast<std::uint8_t>(data_register[2] - 1);
  if (data_register[2] == 0) {
    finish_format_track();
    return;
  }
  add_event(now + ms(20), Event::timeout);
}

void Upd765::finish_format_track() {
  FloppyDrive& d = drive();
  const std::uint16_t gap = mf ? 0x4E : 0xFF;
  // Fills up to the index; the count ends the loop if the index does not come up.
  for (unsigned i = 0; i < 12500 && !d.index; ++i) {
    d.write_cell(gap);
  }
  result_phase();
}

}  // namespace plena::devices
