#pragma once
#include <cstdint>

#include "cores/msx/disk_drives.hpp"
#include "devices/upd765.hpp"

namespace plena::cores::msx {

// The TC8566AF disk interface: a uPD765-type controller whose main status and data
// registers sit at 0x3FFA/0x3FFB of each page of the disk ROM's region, with control
// register 0 (motors) at 0x3FF8 and the terminal-count line at 0x3FF9.
class Tc8566Fdc final : public MsxDiskDrives {
 public:
  Tc8566Fdc(std::uint64_t drives, std::uint64_t clock_hz);
  Tc8566Fdc(const Tc8566Fdc&) = delete;
  Tc8566Fdc& operator=(const Tc8566Fdc&) = delete;

  std::uint16_t window_mask() const noexcept override { return 0x3FF0; }
  std::uint8_t read(std::uint16_t offset, std::uint64_t t, std::uint8_t rom) override;
  void write(std::uint16_t offset, std::uint8_t value, std::uint64_t t) override;
  std::uint8_t peek(std::uint16_t offset) const override;
  void power_on() override;
  void reset_at(std::uint64_t t) override;
  void sanitize(std::uint64_t t) override;

  devices::Upd765 fdc;
  std::uint8_t control0 = 0;
};

}  // namespace plena::cores::msx
