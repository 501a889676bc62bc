#pragma once
#include <cstdint>
#include <optional>

#include "cores/msx/disk_interface.hpp"
#include "devices/floppy_drive.hpp"

namespace plena::cores::msx {

// The drives both disk interfaces carry: drive 0 always, drive 1 only on two-drive models,
// each 2 sides × 80 cylinders on the CPU clock.
class MsxDiskDrives : public MsxDiskInterface {
 public:
  MsxDiskDrives(std::uint64_t drives, std::uint64_t clock_hz);

  std::uint64_t drive_count() const noexcept override { return drive_b ? 2 : 1; }
  bool insert_disk(std::uint64_t drive, media::DiskImage image) override;
  void eject_disk(std::uint64_t drive) override;
  void clear_disk_written(std::uint64_t drive) override;
  void set_disk_protect(std::uint64_t drive, bool on) override;
  bool motor_on() const noexcept override;
  const devices::FloppyDrive* drive(std::uint64_t index) const override;
  devices::FloppyDrive* drive(std::uint64_t index);

  devices::FloppyDrive drive_a;
  std::optional<devices::FloppyDrive> drive_b;

 protected:
  // How far before a loaded CPU count an event may stay due: further back, it falls due at
  // the count itself. A state saved while the disk lay untouched holds events overdue by
  // as long; only a bent one holds years of them to work through.
  static constexpr std::uint64_t overdue_seconds = 60;

  // The drives' after-load clean-up, with their events bound as above.
  void sanitize_drives(std::uint64_t t);

  // A controller's catch-up time is not in its block, and the one it holds belongs to the
  // machine before the load. Every access and every event moves it forward to its own time
  // before using it, so 0, never later than either, lets the loaded machine run on as the
  // saved one would.
  template <class Controller>
  void tie_controller(Controller& fdc, std::uint64_t t) const {
    fdc.pull_up_events(t, overdue_seconds * drive_a.clock_hz);
    fdc.set_now(0);
  }
  // Motor i on or off at t; the drive times the spin-up, run-down and first index pulse.
  void switch_motor(std::uint64_t index, bool on, std::uint64_t t);
};

}  // namespace plena::cores::msx
