/*
 * Maps a floppy controller and its side, drive and motor latches into the top eight addresses of a
 * 16 KB page. Reads and writes first run the controller to time t, then act on the register chosen
 * by the low 14 bits of the offset; peek leaves time and flags alone and gives 0xFF for status and
 * data. A successful insert or an eject marks a drive as changed until the latch is read with that
 * drive latched. Selection and motors follow from latch writes, which construction and reset also
 * make with 0.
 */
#include "cores/msx/philips_fdc.hpp"

namespace plena::cores::msx {

namespace {

constexpr auto wd2793 = devices::Wd17xx::Variant::head_load;
constexpr unsigned no_drive = 3;

}  // namespace

// The interface's ready line is whether a disk is in the selected drive.
PhilipsFdc::PhilipsFdc(std::uint64_t drives, std::uint64_t clock_hz)
    : MsxDiskDrives(drives, clock_hz), fdc(wd2793, clock_hz, false, 0, true) {
  fdc.attach(0, &drive_a);
  fdc.attach(1, drive_b ? &*drive_b : nullptr);
  fdc.reset();
  write_drive(0, 0);
}

std::uint8_t PhilipsFdc::lines() const noexcept {
  std::uint8_t value = 0xFF;
  // Both lines read active low: a data request clears bit 7 and an interrupt request bit 6, so
  // both together give 0x3F.
  if (fdc.datarq()) {
    value &= 0x7F;
  }
  if (fdc.intrq()) {
    value &= 0xBF;
  }
  return value;
}

// Latch values 0, 2 and 3 all look at drive 0 here, while write_drive selects no drive for 3.
std::uint64_t PhilipsFdc::latched_drive() const noexcept { return (drive_register & 3) == 1 ? 1 : 0; }

// Bit 2 reads 0 while the drive looked at has a change the software has not seen.
std::uint8_t PhilipsFdc::drive_latch() const noexcept {
  const std::uint64_t looked_at = latched_drive();
  const bool unseen = looked_at < drive_count() && changed[looked_at];
  return static_cast<std::uint8_t>((drive_register & ~0x04) | (unseen ? 0 : 0x04));
}

std::uint8_t PhilipsFdc::read(std::uint16_t offset, std::uint64_t t, std::uint8_t) {
  fdc.run_to(t);
  switch (offset & 0x3FFF) {
    case 0x3FF8: return fdc.read_status(t);
    case 0x3FF9: return fdc.track();
    case 0x3FFA: return fdc.sector();
    case 0x3FFB: return fdc.read_data(t);
    case 0x3FFC: return side;
    case 0x3FFD: {
      // Taken before the flag is cleared, so a change shows as bit 2 low in one read.
      const std::uint8_t value = drive_latch();
      if (latched_drive() < drive_count()) {
        changed[latched_drive()] = false;
      }
      return value;
    }
    case 0x3FFF: return lines();
    default: return 0xFF;
  }
}

std::uint8_t PhilipsFdc::peek(std::uint16_t offset) const {
  switch (offset & 0x3FFF) {
    case 0x3FF9: return fdc.track();
    case 0x3FFA: return fdc.sector();
    case 0x3FFC: return side;
    case 0x3FFD: return drive_latch();
    case 0x3FFF: return lines();
    default: return 0xFF;
  }
}

void PhilipsFdc::write(std::uint16_t offset, std::uint8_t value, std::uint64_t t) {
  fdc.run_to(t);
  switch (offset & 0x3FFF) {
    case 0x3FF8: fdc.write_command(value, t); break;
    case 0x3FF9: fdc.set_track(value); break;
    case 0x3FFA: fdc.set_sector(value); break;
    case 0x3FFB: fdc.write_data(value, t); break;
    case 0x3FFC: write_side(value); break;
    case 0x3FFD: write_drive(value, t); break;
    default: break;
  }
}

void PhilipsFdc::write_side(std::uint8_t value) {
  side = value;
  const std::uint32_t head = value & 1;
  for (std::uint64_t i = 0; i < drive_count(); ++i) {
    devices::FloppyDrive& d = *drive(i);
    if (d.sides > 1 && d.head != head) {
      d.select_head(head);
    }
  }
}

void PhilipsFdc::write_drive(std::uint8_t value, std::uint64_t t) {
  drive_register = value;
  unsigned unit = 0;
  switch (value & 3) {
    case 1: unit = 1; break;
    case 3: unit = no_drive; break;
    default: break;
  }
  // With a single drive a latch value of 0x81 ends up as no drive and turns no motor on; with two
  // it starts motor 1 and stops motor 0.
  if (unit != no_drive && unit >= drive_count()) {
    unit = no_drive;
  }
  fdc.select_drive(unit);
  switch_motor(0, (value & 0x80) != 0 && unit == 0, t);
  switch_motor(1, (value & 0x83) == 0x81 && unit == 1, t);
}

void PhilipsFdc::power_on() {
  drive_a.reset();
  if (drive_b) {
    drive_b->reset();
  }
  // The CPU's count starts again at 0.
  fdc.set_now(0);
  reset_at(0);
}

// The changed flags stay as they are, so a disk change not yet read is still reported after a
// reset or power-on.
void PhilipsFdc::reset_at(std::uint64_t t) {
  fdc.run_to(t);
  fdc.reset();
  side = 0;
  drive_register = 0;
  for (std::uint64_t i = 0; i < drive_count(); ++i) {
    devices::FloppyDrive& d = *drive(i);
    if (d.sides > 1 && d.head != 0) {
      d.select_head(0);
    }
  }
  write_drive(0, t);
}

void PhilipsFdc::sanitize(std::uint64_t t) {
  fdc.sanitize();
  tie_controller(fdc, t);
  sanitize_drives(t);
}

bool PhilipsFdc::insert_disk(std::uint64_t index, media::DiskImage image) {
  if (!MsxDiskDrives::insert_disk(index, std::move(image))) {
    return false;
  }
  changed[index] = true;
  return true;
}

void PhilipsFdc::eject_disk(std::uint64_t index) {
  if (index < drive_count()) {
    MsxDiskDrives::eject_disk(index);
    changed[index] = true;
  }
}

}  // namespace plena::cores::msx
