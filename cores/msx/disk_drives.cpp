/*
 * Holds the drives a disk interface shares and routes each drive operation to the one named by
 * index. Everything goes through the `drive` lookup, so an index with no drive behind it turns an
 * operation into a no-op, and an insertion into false. Times passed in are CPU counts, the unit
 * the drives are built with.
 */
#include "cores/msx/disk_drives.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::uint32_t sides = 2;
constexpr std::uint32_t cylinders = 80;

}  // namespace

MsxDiskDrives::MsxDiskDrives(std::uint64_t drives, std::uint64_t clock_hz) : drive_a(sides, cylinders, clock_hz) {
  if (drives >= 2) {
    drive_b.emplace(sides, cylinders, clock_hz);
  }
}

devices::FloppyDrive* MsxDiskDrives::drive(std::uint64_t index) {
  if (index == 0) {
    return &drive_a;
  }
  // With one drive, index 1 gives nullptr just as 2 does; callers must test the result.
  return index == 1 && drive_b ? &*drive_b : nullptr;
}

const devices::FloppyDrive* MsxDiskDrives::drive(std::uint64_t index) const {
  return const_cast<MsxDiskDrives*>(this)->drive(index);
}

bool MsxDiskDrives::insert_disk(std::uint64_t index, media::DiskImage image) {
  devices::FloppyDrive* held = drive(index);
  return held != nullptr && held->insert_disk(std::move(image));
}

void MsxDiskDrives::eject_disk(std::uint64_t index) {
  if (devices::FloppyDrive* held = drive(index)) {
    held->eject();
  }
}

void MsxDiskDrives::clear_disk_written(std::uint64_t index) {
  if (devices::FloppyDrive* held = drive(index)) {
    held->modified = false;
  }
}

void MsxDiskDrives::set_disk_protect(std::uint64_t index, bool on) {
  if (devices::FloppyDrive* held = drive(index)) {
    held->set_write_protect_switch(on);
  }
}

bool MsxDiskDrives::motor_on() const noexcept {
  return (drive_a.loaded && drive_a.motor_on) || (drive_b && drive_b->loaded && drive_b->motor_on);
}

// The bound is in clock ticks: at 1,000,000 a second, 60 seconds make 60,000,000. Looping to
// `drive_count` keeps the lookup from giving nullptr.
void MsxDiskDrives::sanitize_drives(std::uint64_t t) {
  for (std::uint64_t i = 0; i < drive_count(); ++i) {
    devices::FloppyDrive& d = *drive(i);
    d.sanitize();
    d.pull_up_events(t, overdue_seconds * d.clock_hz);
  }
}

void MsxDiskDrives::switch_motor(std::uint64_t index, bool on, std::uint64_t t) {
  if (devices::FloppyDrive* held = drive(index)) {
    held->set_motor(on, t);
  }
}

}  // namespace plena::cores::msx
