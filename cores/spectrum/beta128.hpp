#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/floppy_drive.hpp"
#include "devices/wd17xx.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::spectrum {

// The TR-DOS disk interface: a WD1793 with two 80-cylinder double-sided drives, whose
// registers answer on the low byte of the port only while the TR-DOS ROM is paged in.
// Times are absolute T-states (frame start plus T-states into the frame).
class Beta128 {
 public:
  explicit Beta128(std::uint64_t clock_hz);
  Beta128(const Beta128&) = delete;
  Beta128& operator=(const Beta128&) = delete;

  // Power on: drives and controller reset, double density, unpaged, no access yet.
  void reset();
  // The machine's reset button: the drives, the density and the last access stay.
  void reset_at(std::uint64_t time);
  std::optional<std::uint8_t> read_port(std::uint16_t port, std::uint64_t time);
  bool write_port(std::uint16_t port, std::uint8_t value, std::uint64_t time);
  // Registers from a snapshot: step direction (non-zero outward), system, track, sector,
  // data. The caller sets `paged` itself.
  void restore(std::span<const std::uint8_t, 5> registers, std::uint64_t time);
  // Catches the controller up, for the end of a frame and before a disk changes.
  void run_to(std::uint64_t time) { controller.run_to(time); }
  devices::FloppyDrive& drive(unsigned index) { return index == 0 ? drive_a : drive_b; }

  // Blocks "beta128", "floppy-drive" for drive A and B, and "wd17xx".
  void save_state(sdk::StateWriter& writer);
  void load_state(sdk::StateReader& reader);
  // The staged last access becomes live and the drives and controller are bounded.
  void after_load();

  devices::FloppyDrive drive_a;
  devices::FloppyDrive drive_b;
  devices::Wd17xx controller;
  bool paged = false;
  std::uint8_t system = 0;
  std::optional<std::uint64_t> last_access;
  // last access + 1, 0 for none: what the state block holds.
  std::uint64_t staged_last_access = 0;

 private:
  template <class Io>
  void walk(Io& io);
  void apply_system(std::uint8_t value);
};

}  // namespace plena::cores::spectrum
