#include "cores/msx/tc8566_fdc.hpp"

namespace plena::cores::msx {

namespace {

// What the four top addresses of the window read on the interface.
std::uint8_t constant(std::uint16_t offset) {
  switch (offset & 3) {
    case 0:
    case 1: return 0xFC;
    case 2: return 0xFF;
    default: return 0x3F;
  }
}

}  // namespace

// The controller runs at 8 MHz here, so SPECIFY's times are taken as they are.
Tc8566Fdc::Tc8566Fdc(std::uint64_t drives, std::uint64_t clock_hz)
    : MsxDiskDrives(drives, clock_hz), fdc(clock_hz, true, false) {
  fdc.attach(0, &drive_a);
  fdc.attach(1, drive_b ? &*drive_b : nullptr);
  fdc.reset();
}

std::uint8_t Tc8566Fdc::read(std::uint16_t offset, std::uint64_t t, std::uint8_t rom) {
  const std::uint16_t o = offset & 0x3FFF;
  if (o < 0x3FFA) {
    return rom;
  }
  if (o == 0x3FFA) {
    fdc.run_to(t);
    return fdc.main_status.bits;
  }
  if (o == 0x3FFB) {
    return fdc.read_data(t);
  }
  return constant(o);
}

std::uint8_t Tc8566Fdc::peek(std::uint16_t offset) const {
  const std::uint16_t o = offset & 0x3FFF;
  return o >= 0x3FFC ? constant(o) : 0xFF;
}

void Tc8566Fdc::write(std::uint16_t offset, std::uint8_t value, std::uint64_t t) {
  switch (offset & 0x3FFF) {
    case 0x3FF8:
      fdc.run_to(t);
      control0 = value;
      switch_motor(0, (value & 0x10) != 0, t);
      switch_motor(1, (value & 0x20) != 0, t);
      break;
    case 0x3FF9:
      if ((value & 1) != 0) {
        fdc.terminal_count(t);
      }
      break;
    case 0x3FFB: fdc.write_data(value, t); break;
    default: break;
  }
}

void Tc8566Fdc::power_on() {
  drive_a.reset();
  if (drive_b) {
    drive_b->reset();
  }
  // The CPU's count starts again at 0.
  fdc.set_now(0);
  fdc.reset();
  control0 = 0;
}

void Tc8566Fdc::reset_at(std::uint64_t t) {
  fdc.run_to(t);
  for (std::uint64_t i = 0; i < drive_count(); ++i) {
    devices::FloppyDrive& d = *drive(i);
    // A motor still spinning up or down changes the line when its event comes.
    if (!d.motor_event_pending) {
      d.ready = d.loaded && d.motor_on;
    }
    d.select_head(0);
  }
  fdc.reset();
  control0 = 0;
  for (std::uint64_t i = 0; i < drive_count(); ++i) {
    switch_motor(i, false, t);
  }
}

void Tc8566Fdc::sanitize(std::uint64_t t) {
  if (fdc.loaded_state_valid()) {
    fdc.sector_length = 128u << fdc.id_length;
  } else {
    fdc.reset();
  }
  tie_controller(fdc, t);
  sanitize_drives(t);
}

}  // namespace plena::cores::msx
