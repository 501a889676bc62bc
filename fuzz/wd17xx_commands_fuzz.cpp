#include <cstddef>
#include <cstdint>

#include "devices/wd17xx.hpp"
#include "fuzz/state_blocks.hpp"

// The input is triples (delay, what, value) against a blank TR-DOS disk on the Beta 128
// wiring: what picks a command, track, sector or data register write, a data read or the
// drive's side. Whatever was written, BUSY must clear within 10 s of emulated time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plena::devices;
  constexpr std::uint64_t clock = 3500000;
  FloppyDrive a(2, 80, clock);
  FloppyDrive b(2, 80, clock);
  Wd17xx fdc(Wd17xx::Variant::head_load, clock, true);
  fdc.attach(0, &a);
  fdc.attach(1, &b);
  a.insert_disk(plena::media::DiskImage(plena::fuzz::blank_trdos_disk()));
  fdc.reset();
  fdc.select_drive(0);
  std::uint64_t t = 0;
  for (std::size_t i = 0; i + 2 < size; i += 3) {
    t += std::uint64_t{data[i]} * 512;
    const std::uint8_t value = data[i + 2];
    switch (data[i + 1] % 7) {
      case 0: fdc.write_command(value, t); break;
      case 1: fdc.set_track(value); break;
      case 2: fdc.set_sector(value); break;
      case 3: fdc.write_data(value, t); break;
      case 4: (void)fdc.read_data(t); break;
      case 5: a.select_head(value & 1); break;
      default: (void)fdc.read_status(t); break;
    }
  }
  const std::uint64_t deadline = t + ms_to_tstates(clock, 10000);
  while ((fdc.read_status(t) & 0x01) != 0 && t < deadline) {
    t += 2000;
  }
  if ((fdc.status() & 0x01) != 0) __builtin_trap();
  return 0;
}
