#include <cstddef>
#include <cstdint>

#include "devices/upd765_interface.hpp"
#include "media/dsk.hpp"

namespace {

const plena::media::DiskImage& formatted_disk() {
  static const plena::media::DiskImage image =
      *plena::media::read_dsk(*plena::media::new_formatted_disk(plena::media::NewDiskFormat{}), {false, true});
  return image;
}

}  // namespace

// The input is pairs of (delay, byte) written to the data register of a controller with a
// formatted disk; every byte it offers is read. Whatever was written, the controller must be
// back in the command phase within 10 s of emulated time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plena::devices;
  constexpr std::uint64_t clock = 3546900;
  Upd765Interface fdi(Upd765Interface::Config{clock, 1, 40, 1, 40, false});
  fdi.drive_a.insert_disk(plena::media::DiskImage(formatted_disk()));
  std::uint64_t t = 0;
  fdi.set_motor(true, t);
  const auto take_offered = [&] {
    for (int i = 0; i < 100000 && (fdi.fdc.main_status.bits & 0xC0) == 0xC0; ++i) {
      (void)fdi.fdc.read_data(t);
      t += 32;
    }
  };
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    t += std::uint64_t{data[i]} * 256;
    fdi.fdc.run_to(t);
    take_offered();
    fdi.fdc.write_data(data[i + 1], t);
  }
  const std::uint64_t deadline = t + ms_to_tstates(clock, 10000);
  while (fdi.fdc.state != Upd765::Phase::command && t < deadline) {
    t += 20000;
    fdi.fdc.run_to(t);
    take_offered();
  }
  if (fdi.fdc.state != Upd765::Phase::command) __builtin_trap();
  return 0;
}
