/*
 * Loads fuzzed state into two drives and a disk controller, then drives the controller through a
 * fixed command script and saves it again. The disk is inserted before the state is loaded, and
 * sanitize runs after the last block and before the first access.
 */
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/upd765_interface.hpp"
#include "fuzz/state_blocks.hpp"
#include "media/dsk.hpp"

namespace {

const plena::media::DiskImage& formatted_disk() {
  static const plena::media::DiskImage image = [] {
    plena::media::NewDiskFormat format;
    format.sides = 2;
    format.cylinders = 80;
    return *plena::media::read_dsk(*plena::media::new_formatted_disk(format), {});
  }();
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plena::devices;
  constexpr std::uint64_t clock = 4000000;
  Upd765Interface fdi(Upd765Interface::Config{clock, 2, 80, 1, 40, true});
  fdi.drive_a.insert_disk(plena::media::DiskImage(formatted_disk()));
  // The blocks take 345 bytes in the order they are loaded below; a 60-byte input fills the first
  // drive, gives six bytes to the second and leaves the rest zero.
  const auto state =
      plena::fuzz::state_from(data, size, {{"floppy-drive", 2, 54}, {"floppy-drive", 2, 54}, {"upd765", 1, 237}});
  plena::sdk::StateReader in(state);
  fdi.drive_a.load_state(in);
  fdi.drive_b->load_state(in);
  fdi.fdc.load_state(in);
  fdi.sanitize();
  // A fixed script: status, a seek, a read and a read ID, every offered byte taken.
  const std::uint8_t script[] = {0x04, 0x00, 0x08, 0x0F, 0x00, 0x03, 0x46, 0x00, 0x03,
                                 0x00, 0x01, 0x02, 0x02, 0x2A, 0xFF, 0x4A, 0x00};
  // Starting from the loaded clock keeps the script from running behind the controller's own time.
  std::uint64_t t = fdi.fdc.now;
  for (std::uint8_t byte : script) {
    for (int i = 0; i < 20000 && (fdi.fdc.main_status.bits & 0xC0) == 0xC0; ++i) {
      (void)fdi.fdc.read_data(t);
      t += 100;
    }
    t += clock / 100;
    fdi.fdc.write_data(byte, t);
  }
  // 400 steps of 20000 ticks give the last command two emulated seconds.
  for (int i = 0; i < 400; ++i) {
    t += clock / 200;
    if ((fdi.fdc.main_status.bits & 0xC0) == 0xC0) (void)fdi.fdc.read_data(t);
    fdi.fdc.run_to(t);
  }
  plena::sdk::StateWriter out;
  fdi.drive_a.save_state(out);
  fdi.fdc.save_state(out);
  (void)out.finish();
  return 0;
}
