#pragma once
#include <cstdint>
#include <optional>

#include "devices/floppy_drive.hpp"
#include "devices/upd765.hpp"

namespace plena::devices {

// One uPD765A wired to drive A (units 0 and 2) and an optional drive B (units 1 and 3)
// with a shared motor line, as the +3 and the CPC have it.
class Upd765Interface {
 public:
  struct Config {
    std::uint64_t clock_hz = 0;
    std::uint32_t a_sides = 1;
    std::uint32_t a_cylinders = 40;
    std::uint32_t b_sides = 1;
    std::uint32_t b_cylinders = 40;
    bool b_present = false;
    // The machine's disk system, which tells a file read from a catalogue read.
    media::DiskSystem disk_system = media::DiskSystem::none;
  };

  explicit Upd765Interface(const Config& config);
  Upd765Interface(const Upd765Interface&) = delete;
  Upd765Interface& operator=(const Upd765Interface&) = delete;

  void reset_at(std::uint64_t time);
  void set_motor(bool on, std::uint64_t time);
  // After every state block is read.
  void sanitize();

  FloppyDrive drive_a;
  std::optional<FloppyDrive> drive_b;
  Upd765 fdc;
  std::uint64_t last_access_at = 0;
  bool accessed = false;
};

}  // namespace plena::devices
