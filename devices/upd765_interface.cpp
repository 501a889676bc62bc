/*
 * Wires one controller to one or two drives and keeps them on a common clock. Reset and motor
 * changes first run the controller up to the given time, so events already due are handled under
 * the old conditions.
 */
#include "devices/upd765_interface.hpp"

namespace plena::devices {

Upd765Interface::Upd765Interface(const Config& config)
    : drive_a(config.a_sides, config.a_cylinders, config.clock_hz), fdc(config.clock_hz) {
  if (config.b_present) {
    drive_b.emplace(config.b_sides, config.b_cylinders, config.clock_hz);
    drive_b->disk_system = config.disk_system;
  }
  drive_a.disk_system = config.disk_system;
  fdc.attach(0, &drive_a);
  fdc.attach(2, &drive_a);
  FloppyDrive* b = drive_b ? &*drive_b : nullptr;
  fdc.attach(1, b);
  fdc.attach(3, b);
  fdc.reset();
}

void Upd765Interface::reset_at(std::uint64_t time) {
  fdc.run_to(time);
  drive_a.rehome();
  if (drive_b) {
    drive_b->rehome();
  }
  fdc.reset();
  fdc.run_to(time);
  for (FloppyDrive* drive : {&drive_a, drive_b ? &*drive_b : nullptr}) {
    if (drive != nullptr && drive->loaded && drive->motor_on) {
      drive->set_motor(false, time);
    }
  }
}

void Upd765Interface::set_motor(bool on, std::uint64_t time) {
  fdc.run_to(time);
  drive_a.set_motor(on, time);
  if (drive_b) {
    drive_b->set_motor(on, time);
  }
}

void Upd765Interface::sanitize() {
  drive_a.sanitize();
  if (drive_b) {
    drive_b->sanitize();
  }
  if (fdc.loaded_state_valid()) {
    // The length follows from the size code: code 2 gives 128 << 2 = 512. The check has bounded
    // the code at 8, so the largest result is 32768.
    fdc.sector_length = 128u << fdc.id_length;
  } else {
    fdc.reset();
  }
  accessed = false;
}

}  // namespace plena::devices
