#include "cores/msx/msx_state.hpp"

// The disk interfaces' own registers, then their controller's and drives' blocks, which
// the shared devices write themselves.
namespace plena::cores::msx {

namespace {

constexpr std::uint16_t philips_version = 1;
constexpr std::uint16_t tc8566_version = 1;

template <class Io>
void drives_state(Io& io, MsxDiskDrives& drives) {
  io.part(drives.drive_a);
  if (drives.drive_b) {
    io.part(*drives.drive_b);
  }
}

}  // namespace

template <class Io>
void disk_state(Io& io, MsxMachine& m) {
  if (PhilipsFdc* philips = m.philips_fdc()) {
    io.block("philips-fdc", philips_version, *philips, [](auto& io, auto& fdc) {
      io.field("side", fdc.side);
      io.field("drive_register", fdc.drive_register);
      // Both lines, also with one drive.
      io.field("changed", fdc.changed[0]);
      io.field("changed", fdc.changed[1]);
    });
    io.part(philips->fdc);
    drives_state(io, *philips);
  } else if (Tc8566Fdc* tc8566 = m.tc8566_fdc()) {
    io.block("tc8566-fdc", tc8566_version, *tc8566, [](auto& io, auto& fdc) { io.field("control0", fdc.control0); });
    io.part(tc8566->fdc);
    drives_state(io, *tc8566);
  }
}

template void disk_state(sdk::StateSave& io, MsxMachine& m);
template void disk_state(sdk::StateLoad& io, MsxMachine& m);

}  // namespace plena::cores::msx
