#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"

namespace plena::cores::cpc {
namespace {

using test::config_of;
using test::make_machine;
using test::Model;

media::DiskImage blank_disk(std::uint32_t sides, bool write_protected = false) {
  media::DiskImage image(sides, 40, 6250);
  image.write_protected = write_protected;
  return image;
}

// Which drives take a disk: none on a 464, A and B on a 6128, A alone when B is missing.
TEST(CpcDiskGlue, DisksGoOnlyIntoDrivesThatExist) {
  CpcConfig single = config_of(Model::cpc6128);
  single.drive_b_present = false;
  CpcMachine without_b(single);
  auto cpc464 = make_machine(Model::cpc464);
  auto cpc6128 = make_machine(Model::cpc6128);
  struct Row {
    CpcMachine* machine;
    unsigned drive;
    bool taken;
  };
  for (const Row& row : {Row{cpc464.get(), 0, false}, Row{cpc6128.get(), 0, true}, Row{cpc6128.get(), 1, true},
                         Row{cpc6128.get(), 2, false}, Row{&without_b, 0, true}, Row{&without_b, 1, false}}) {
    EXPECT_EQ(row.machine->insert_disk(row.drive, blank_disk(1)), row.taken) << row.drive;
  }
  EXPECT_TRUE(cpc6128->fdc->drive_a.loaded);
  ASSERT_TRUE(cpc6128->fdc->drive_b);
  EXPECT_TRUE(cpc6128->fdc->drive_b->loaded);
  // Side and protection on a missing drive or a 464 change nothing and do not fail.
  cpc464->set_disk_side(0, 1);
  cpc464->set_write_protect(0, true);
  without_b.set_disk_side(1, 1);
  without_b.set_write_protect(1, true);
}

// The write-protect switch adds to the image's own flag; the side turns only a loaded disk.
TEST(CpcDiskGlue, SideAndWriteProtect) {
  auto machine = make_machine(Model::cpc6128);
  devices::FloppyDrive& b = *machine->fdc->drive_b;
  machine->set_disk_side(1, 1);
  EXPECT_FALSE(b.flipped);
  ASSERT_TRUE(machine->insert_disk(1, blank_disk(2)));
  machine->set_disk_side(1, 1);
  EXPECT_TRUE(b.flipped);
  machine->set_disk_side(1, 0);
  EXPECT_FALSE(b.flipped);

  struct Row {
    bool image_protected;
    bool switch_on;
    bool protected_now;
  };
  for (const Row& row : {Row{false, false, false}, Row{false, true, true}, Row{true, false, true}}) {
    ASSERT_TRUE(machine->insert_disk(0, blank_disk(1, row.image_protected)));
    machine->set_write_protect(0, row.switch_on);
    EXPECT_EQ(machine->fdc->drive_a.write_protected, row.protected_now) << row.image_protected << row.switch_on;
  }
}

}  // namespace
}  // namespace plena::cores::cpc
