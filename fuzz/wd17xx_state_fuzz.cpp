/*
 * Loads fuzzed state into two drives and their controller, sanitizes them, then lets the
 * interrupted work run on before issuing new commands. Time starts from the controller's loaded
 * clock.
 */
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/wd17xx.hpp"
#include "fuzz/state_blocks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plena::devices;
  constexpr std::uint64_t clock = 3500000;
  FloppyDrive a(2, 80, clock);
  FloppyDrive b(2, 80, clock);
  Wd17xx fdc(Wd17xx::Variant::head_load, clock, true);
  fdc.attach(0, &a);
  fdc.attach(1, &b);
  a.insert_disk(plena::media::DiskImage(plena::fuzz::blank_trdos_disk()));
  const auto state =
      plena::fuzz::state_from(data, size, {{"floppy-drive", 2, 54}, {"floppy-drive", 2, 54}, {"wd17xx", 1, 133}});
  plena::sdk::StateReader in(state);
  a.load_state(in);
  b.load_state(in);
  fdc.load_state(in);
  a.sanitize();
  b.sanitize();
  fdc.sanitize();
  // A fixed script: whatever the state was doing, then a restore, a read and a read address.
  std::uint64_t t = fdc.now();
  const auto settle = [&] {
    // 600 steps of 17500 ticks are three emulated seconds, with at most one data byte taken per
    // step.
    for (int i = 0; i < 600; ++i) {
      t += clock / 200;
      fdc.run_to(t);
      if (fdc.datarq()) (void)fdc.read_data(t);
    }
  };
  settle();
  // The last command, 0xD4, is a force interrupt on the index pulse.
  for (std::uint8_t command : {std::uint8_t{0x08}, std::uint8_t{0x88}, std::uint8_t{0xC0}, std::uint8_t{0xD4}}) {
    fdc.write_command(command, t);
    settle();
    (void)fdc.read_status(t);
  }
  return 0;
}
