/*
 * Decodes Z80 port accesses into register operations on a floppy controller with two drives, and
 * keeps the interface's own paging flag, system register and time of last access. Port handlers
 * answer only while paged, and status and system accesses bring the controller up to the access
 * time, so callers must pass times that do not run backwards. Saving goes through a staged copy of
 * the last access, and after_load must follow load_state to make that copy live.
 */
#include "cores/spectrum/beta128.hpp"

#include "sdk/state_fields.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::uint32_t beta_sides = 2;
constexpr std::uint32_t beta_cylinders = 80;
// The WD1793 loads the head itself; the interface wires that output to the drive motor and
// to the ready input.
constexpr auto wd1793 = devices::Wd17xx::Variant::head_load;
constexpr std::uint16_t state_version = 2;

}  // namespace

Beta128::Beta128(std::uint64_t clock_hz)
    : drive_a(beta_sides, beta_cylinders, clock_hz),
      drive_b(beta_sides, beta_cylinders, clock_hz),
      controller(wd1793, clock_hz, true, 0, false) {
  drive_a.disk_system = media::DiskSystem::trdos;
  drive_b.disk_system = media::DiskSystem::trdos;
  controller.attach(0, &drive_a);
  controller.attach(1, &drive_b);
  controller.reset();
  reset();
}

void Beta128::reset() {
  drive_a.reset();
  drive_b.reset();
  controller.reset();
  controller.select_drive(0);
  controller.set_double_density(true);
  paged = false;
  last_access.reset();
}

void Beta128::reset_at(std::uint64_t time) {
  // Work due before the button press is finished first, so the reset acts on the controller as it
  // stands at that moment.
  controller.run_to(time);
  controller.reset();
  controller.select_drive(0);
  paged = false;
}

// An empty result means the interface does not claim the port. Reading the track or sector
// register does not count as a disk access, so last_access stays as it was.
std::optional<std::uint8_t> Beta128::read_port(std::uint16_t port, std::uint64_t time) {
  if (!paged) {
    return std::nullopt;
  }
  switch (port & 0xFF) {
    case 0x1F: last_access = time; return controller.read_status(time);
    case 0x3F: return controller.track();
    case 0x5F: return controller.sector();
    case 0x7F: last_access = time; return controller.read_data(time);
    case 0xFF:
      last_access = time;
      // INTRQ and DRQ change with time, so the controller catches up before they are sampled. Both
      // raised read as 0xC0; the low six bits read as 0.
      controller.run_to(time);
      return static_cast<std::uint8_t>((controller.intrq() ? 0x80 : 0) | (controller.datarq() ? 0x40 : 0));
    default: return std::nullopt;
  }
}

bool Beta128::write_port(std::uint16_t port, std::uint8_t value, std::uint64_t time) {
  if (!paged) {
    return false;
  }
  switch (port & 0xFF) {
    case 0x1F:
      last_access = time;
      controller.write_command(value, time);
      return true;
    case 0x3F: controller.set_track(value); return true;
    case 0x5F: controller.set_sector(value); return true;
    case 0x7F:
      last_access = time;
      controller.write_data(value, time);
      return true;
    case 0xFF:
      last_access = time;
      // Time up to the write must run under the old drive, side and density before the new ones
      // apply.
      controller.run_to(time);
      apply_system(value);
      return true;
    default: return false;
  }
}

void Beta128::apply_system(std::uint8_t value) {
  const unsigned unit = value & 3;
  controller.select_drive(unit);
  controller.set_hlt((value & 0x08) != 0);
  // Units 2 and 3 have no drive, and drive() would hand out drive B for them, so the side line is
  // ignored there.
  if (unit < 2) {
    devices::FloppyDrive& selected = drive(unit);
    // The side line is inverted on this interface: a clear bit 4 selects side 1.
    const std::uint32_t head = (value & 0x10) != 0 ? 0 : 1;
    if (selected.sides > 1 && selected.head != head) {
      selected.select_head(head);
    }
  }
  controller.set_double_density((value & 0x20) != 0);
  system = value;
}

// Bypasses write_port, so it works while unpaged and leaves last_access alone.
void Beta128::restore(std::span<const std::uint8_t, 5> registers, std::uint64_t time) {
  controller.run_to(time);
  controller.set_direction_in(registers[0] == 0);
  controller.set_track(registers[2]);
  controller.set_sector(registers[3]);
  controller.write_data(registers[4], time);
  apply_system(registers[1]);
}

// Saving and loading share this one walk, which keeps the order of fields and parts identical in
// both directions.
template <class Io>
void Beta128::walk(Io& io) {
  io.block("beta128", state_version, *this, [](auto& io, auto& beta) {
    io.field("paged", beta.paged);
    io.field("system", beta.system);
    io.field("last_access", beta.staged_last_access);
  });
  io.part(drive_a);
  io.part(drive_b);
  io.part(controller);
}

void Beta128::save_state(sdk::StateWriter& w) {
  // The shift by one keeps an access at time 0 (stored as 1) distinct from no access (stored as
  // 0).
  staged_last_access = last_access ? *last_access + 1 : 0;
  sdk::StateSave io(w);
  walk(io);
}

void Beta128::load_state(sdk::StateReader& in) {
  sdk::StateLoad io(in);
  walk(io);
}

void Beta128::after_load() {
  last_access = staged_last_access != 0 ? std::optional<std::uint64_t>(staged_last_access - 1) : std::nullopt;
  drive_a.sanitize();
  drive_b.sanitize();
  controller.sanitize();
}

}  // namespace plena::cores::spectrum
