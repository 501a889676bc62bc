#include "cores/msx/msx_state.hpp"

// The disk interfaces' own registers, then their controller's and drives' blocks, which
// the shared devices write themselves.
namespace plena::cores::msx {

namespace {

constexpr std::uint16_t philips_version = 1;
constexpr std::uint16_t tc8566_version = 1;

void write_drives(const MsxDiskDrives& drives, sdk::StateWriter& w) {
  drives.drive_a.save_state(w);
  if (drives.drive_b) {
    drives.drive_b->save_state(w);
  }
}

void read_drives(MsxDiskDrives& drives, sdk::StateReader& r) {
  drives.drive_a.load_state(r);
  if (drives.drive_b) {
    drives.drive_b->load_state(r);
  }
}

}  // namespace

void write_disk_state(MsxMachine& m, sdk::StateWriter& w) {
  if (PhilipsFdc* philips = m.philips_fdc()) {
    w.begin_block("philips-fdc", philips_version);
    w.put_u8(philips->side);
    w.put_u8(philips->drive_register);
    // Both lines, also with one drive.
    w.put_bool(philips->changed[0]);
    w.put_bool(philips->changed[1]);
    w.end_block();
    philips->fdc.save_state(w);
    write_drives(*philips, w);
  } else if (Tc8566Fdc* tc8566 = m.tc8566_fdc()) {
    w.begin_block("tc8566-fdc", tc8566_version);
    w.put_u8(tc8566->control0);
    w.end_block();
    tc8566->fdc.save_state(w);
    write_drives(*tc8566, w);
  }
}

void read_disk_state(MsxMachine& m, sdk::StateReader& r) {
  if (PhilipsFdc* philips = m.philips_fdc()) {
    r.begin_block("philips-fdc", philips_version);
    r.read_u8("side", philips->side);
    r.read_u8("drive_register", philips->drive_register);
    r.read_bool("changed", philips->changed[0]);
    r.read_bool("changed", philips->changed[1]);
    r.end_block();
    philips->fdc.load_state(r);
    read_drives(*philips, r);
  } else if (Tc8566Fdc* tc8566 = m.tc8566_fdc()) {
    r.begin_block("tc8566-fdc", tc8566_version);
    r.read_u8("control0", tc8566->control0);
    r.end_block();
    tc8566->fdc.load_state(r);
    read_drives(*tc8566, r);
  }
}

}  // namespace plena::cores::msx
