#pragma once
#include <cstdint>

#include "devices/floppy_drive.hpp"
#include "media/disk_image.hpp"

namespace plena::cores::msx {

// What the machine asks of a disk interface: its registers inside the window of the disk
// ROM's pages (offset within the 16 KB page), and the drive operations. Called only on
// the interface's own pages, never per ordinary memory access.
class MsxDiskInterface {
 public:
  virtual ~MsxDiskInterface() = default;
  // Offsets whose (offset AND mask) equals the mask are registers.
  virtual std::uint16_t window_mask() const noexcept = 0;
  // `rom` is the byte of the disk ROM underneath (0xFF where the ROM does not show).
  virtual std::uint8_t read(std::uint16_t offset, std::uint64_t t, std::uint8_t rom) = 0;
  virtual void write(std::uint16_t offset, std::uint8_t value, std::uint64_t t) = 0;
  virtual std::uint8_t peek(std::uint16_t offset) const = 0;
  virtual void power_on() = 0;
  virtual void reset_at(std::uint64_t t) = 0;
  // After a state load, with `t` the loaded CPU count: the loaded values made safe and the
  // interface's times tied to t.
  virtual void sanitize(std::uint64_t t) = 0;
  virtual std::uint64_t drive_count() const noexcept = 0;
  virtual bool insert_disk(std::uint64_t drive, media::DiskImage image) = 0;
  virtual void eject_disk(std::uint64_t drive) = 0;
  virtual void clear_disk_written(std::uint64_t drive) = 0;
  virtual void set_disk_protect(std::uint64_t drive, bool on) = 0;
  virtual bool motor_on() const noexcept = 0;
  virtual const devices::FloppyDrive* drive(std::uint64_t index) const = 0;
};

}  // namespace plena::cores::msx
