#pragma once
#include <array>
#include <cstdint>

#include "cores/msx/disk_drives.hpp"
#include "devices/wd17xx.hpp"

namespace plena::cores::msx {

// The Philips-style disk interface: a WD2793 at 0x3FF8-0x3FFB of each page of the disk
// ROM's region, a side latch, a drive and motor latch whose read shows the disk-changed
// line, and the controller's DRQ and INTRQ lines at 0x3FFF.
class PhilipsFdc final : public MsxDiskDrives {
 public:
  PhilipsFdc(std::uint64_t drives, std::uint64_t clock_hz);
  PhilipsFdc(const PhilipsFdc&) = delete;
  PhilipsFdc& operator=(const PhilipsFdc&) = delete;

  std::uint16_t window_mask() const noexcept override { return 0x3FF8; }
  std::uint8_t read(std::uint16_t offset, std::uint64_t t, std::uint8_t rom) override;
  void write(std::uint16_t offset, std::uint8_t value, std::uint64_t t) override;
  std::uint8_t peek(std::uint16_t offset) const override;
  void power_on() override;
  void reset_at(std::uint64_t t) override;
  void sanitize(std::uint64_t t) override;
  bool insert_disk(std::uint64_t drive, media::DiskImage image) override;
  void eject_disk(std::uint64_t drive) override;

  devices::Wd17xx fdc;
  std::uint8_t side = 0;
  std::uint8_t drive_register = 0;
  std::array<bool, 2> changed{};

 private:
  std::uint64_t latched_drive() const noexcept;
  std::uint8_t drive_latch() const noexcept;
  std::uint8_t lines() const noexcept;
  void write_side(std::uint8_t value);
  void write_drive(std::uint8_t value, std::uint64_t t);
};

}  // namespace plena::cores::msx
