/*
 * Checks how the MSX address space is put together from slots, subslots, mapper segments, ROM
 * regions and disk registers. Tests set it up as software would, and the order matters: port 0xAB
 * makes the PPI's port A an output, port 0xA8 then picks a slot for each page, and 0xFFFF sets the
 * subslots once page 3 is in an expanded slot. The last argument of the port and memory calls is
 * the time of the access. Unlike read_memory and write_memory, peek and poke take no time.
 */
#include <gtest/gtest.h>

#include "cores/msx/machine_fixture.hpp"

namespace plena::cores::msx {
namespace {

using test::make_machine;
using test::RecordingDisk;
using test::shipped_config;

MsxConfig with_mapper_size(std::uint32_t size) {
  MsxConfig config = shipped_config("msx-nms8250");
  // Region 2 of this model is the mapper's RAM; the rest of the configuration stays as shipped.
  config.regions[2].size = size;
  return config;
}

TEST(MsxMemory, MapperMaskFollowsItsSize) {
  struct Case {
    std::uint32_t size;
    std::uint8_t mask;
  };
  // The mask is the number of 16 KB segments minus one: 0x20000 bytes are 8 segments and give 7.
  // The largest case has 256 segments, a count that no longer fits in a byte although its mask
  // does.
  for (const Case& c : {Case{0x10000, 3}, Case{0x20000, 7}, Case{0x400000, 0xFF}}) {
    const MsxMachine machine(with_mapper_size(c.size));
    EXPECT_EQ(machine.mapper_mask, c.mask) << c.size;
    EXPECT_EQ(machine.mapper_segments, c.size / 0x4000);
  }
}

TEST(MsxMemory, MapperRegisterPicksItsSegment) {
  auto machine = make_machine("msx-nms8250");
  machine->write_port(0xAB, 0x82, 0);
  machine->write_port(0xA8, 0x30, 0);      // page 2 in slot 3
  machine->write_memory(0xFFFF, 0x00, 0);  // page 3 is still slot 0: not a subslot write
  machine->write_port(0xA8, 0xF0, 0);      // pages 2 and 3 in slot 3
  machine->write_memory(0xFFFF, 0x20, 0);  // page 2 in subslot 2, the mapper
  // Port 0xFE holds page 2's segment. With 8 segments, 0x0A is masked by 7 to segment 2, so 0x8123
  // lands at 2 * 0x4000 + 0x123 in the region.
  machine->write_port(0xFE, 0x0A, 0);
  machine->write_memory(0x8123, 0x5A, 0);
  const std::uint64_t mapper_offset = machine->region_offsets[2];
  EXPECT_EQ(machine->memory[mapper_offset + 2 * 0x4000 + 0x123], 0x5A);
  EXPECT_EQ(machine->read_memory(0x8123, 0), 0x5A);
  machine->poke(0x8124, 0x77);
  EXPECT_EQ(machine->memory[mapper_offset + 2 * 0x4000 + 0x124], 0x77);
}

TEST(MsxMemory, SubslotRegisterOfAnExpandedPageThree) {
  auto machine = make_machine("msx-nms8250");
  machine->write_port(0xAB, 0x82, 0);
  machine->write_port(0xA8, 0xC0, 0);      // page 3 in slot 3
  machine->write_memory(0xFFFF, 0x80, 0);  // page 3 in subslot 2, the mapper
  // The subslot register reads back inverted: 0x80 comes back as 0x7F.
  EXPECT_EQ(machine->read_memory(0xFFFF, 0), 0x7F);
  const std::uint64_t byte = machine->region_offsets[2] + 0x3FFF;  // mapper segment 0
  machine->memory[byte] = 0x42;
  EXPECT_EQ(machine->read_memory(0xFFFF, 0), 0x7F);
  // peek shows the RAM that lies under the register, which the CPU cannot read at this address.
  EXPECT_EQ(machine->peek(0xFFFF), 0x42);
  machine->write_memory(0xFFFF, 0x80, 0);
  // The write went to the register and left the RAM byte below it alone.
  EXPECT_EQ(machine->memory[byte], 0x42);
  EXPECT_EQ(machine->subslots[3], 0x80);
}

TEST(MsxMemory, UnexpandedPageThreeIsRam) {
  auto machine = make_machine("msx-cf3000");
  machine->write_port(0xAB, 0x82, 0);
  machine->write_port(0xA8, 0x40, 0);  // page 3 in slot 1, the RAM
  machine->write_memory(0xFFFF, 0x99, 0);
  // Slot 1 is not expanded on this model, so 0xFFFF is plain RAM and reads back uninverted.
  EXPECT_EQ(machine->read_memory(0xFFFF, 0), 0x99);
  EXPECT_EQ(machine->subslots[1], 0);
}

TEST(MsxMemory, PowerOnShowsSlotZeroEverywhere) {
  PLENA_ASSEMBLE(bios, "org 0\n db 0x11\n org 0x7FFF\n db 0x22\n");
  for (const char* id : {"msx-cf3000", "msx-vg8020", "msx-nms8250"}) {
    auto machine = make_machine(id, bios);
    // Has no effect yet: with port A an input, the 0xFF is not put out and all four pages stay in
    // slot 0.
    machine->write_port(0xA8, 0xFF, 0);  // port A is an input until the BIOS sets the mode
    for (std::size_t p = 0; p < 4; ++p) {
      EXPECT_EQ(machine->current[p].kind, p < 2 ? MsxPageKind::rom : MsxPageKind::empty) << id << p;
    }
    // The two marks sit on the first and last byte of the 32 KB BIOS, which shows that both ROM
    // pages are mapped in order.
    EXPECT_EQ(machine->read_memory(0x0000, 0), 0x11);
    EXPECT_EQ(machine->read_memory(0x7FFF, 0), 0x22);
    EXPECT_EQ(machine->read_memory(0x8000, 0), 0xFF);
    EXPECT_EQ(machine->read_memory(0xFFFF, 0), 0xFF);
  }
}

TEST(MsxMemory, DiskPagesOfTheNms8250) {
  auto machine = make_machine("msx-nms8250");
  std::vector<std::uint8_t> disk_rom(0x4000);
  // Since 7 is odd, 256 consecutive bytes all differ, so a read at a wrong offset shows up.
  for (std::size_t i = 0; i < disk_rom.size(); ++i) disk_rom[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(machine->load_rom(3, disk_rom));
  auto disk = std::make_unique<RecordingDisk>();
  RecordingDisk& recorder = *disk;
  machine->disk = std::move(disk);
  machine->write_port(0xAB, 0x82, 0);
  machine->write_port(0xA8, 0xFF, 0);      // every page in slot 3
  // Works only after the line above, which puts page 3 in the expanded slot.
  machine->write_memory(0xFFFF, 0xFF, 0);  // every page in subslot 3
  // The disk ROM shows in page 1 only, up to the registers that begin at 0x7FF8.
  for (std::uint16_t address : {0x4000, 0x4001, 0x5555, 0x7FF7}) {
    EXPECT_EQ(machine->read_memory(address, 0), disk_rom[address - 0x4000]) << address;
  }
  for (std::uint16_t address : {0x0000, 0x3FF7, 0x8000, 0xBFF0, 0xC000, 0xFFF7}) {
    EXPECT_EQ(machine->read_memory(address, 0), 0xFF) << address;
  }
  // The registers, unlike the ROM, answer at the end of all four pages, and the interface gets the
  // offset within the page: 0x3FF8 each time.
  for (std::uint16_t address : {0x3FF8, 0x7FF8, 0xBFF8, 0xFFF8}) {
    machine->read_memory(address, 100);
    machine->write_memory(address, 0x0C, 200);
  }
  ASSERT_EQ(recorder.accesses.size(), 8u);
  for (const auto& access : recorder.accesses) {
    EXPECT_EQ(access.offset, 0x3FF8);
    EXPECT_EQ(access.t, access.write ? 200u : 100u);
  }
  // The ROM's own byte there would be 0xC8, so this value comes from the disk interface.
  EXPECT_EQ(machine->peek(0x7FF8), 0xEE);
}

TEST(MsxMemory, RepeatedSubRomFillsItsRegion) {
  auto machine = make_machine("msx-nms8250");
  std::vector<std::uint8_t> sub_rom(0x4000, 0x00);
  sub_rom[0] = 0xAB;
  sub_rom[0x3FFF] = 0xCD;
  // A 16 KB image in a 64 KB region is repeated four times, so its first byte shows at the start
  // of each page.
  ASSERT_TRUE(machine->load_rom(1, sub_rom));
  machine->write_port(0xAB, 0x82, 0);
  machine->write_port(0xA8, 0xFF, 0);
  machine->write_memory(0xFFFF, 0x00, 0);  // every page in subslot 0
  for (std::uint32_t page = 0; page < 4; ++page) {
    EXPECT_EQ(machine->peek(static_cast<std::uint16_t>(page * 0x4000)), 0xAB) << page;
    // In page 3 this address is 0xFFFF, the subslot register, so the image's last byte cannot be
    // read there.
    if (page < 3) {
      EXPECT_EQ(machine->read_memory(static_cast<std::uint16_t>(page * 0x4000 + 0x3FFF), 0), 0xCD);
    }
  }
  // One byte more than the region holds.
  EXPECT_FALSE(machine->load_rom(1, std::vector<std::uint8_t>(0x10001)));
  EXPECT_FALSE(machine->load_rom(2, sub_rom)) << "the mapper takes no image";
}

TEST(MsxMemory, RomIgnoresWritesAndPokes) {
  PLENA_ASSEMBLE(bios, "org 0\n db 0x11\n");
  auto machine = make_machine("msx-cf3000", bios);
  machine->write_memory(0x0000, 0x99, 0);
  machine->poke(0x0000, 0x99);
  EXPECT_EQ(machine->read_memory(0x0000, 0), 0x11);
  machine->poke(0x9000, 0x99);  // an empty page
  EXPECT_EQ(machine->peek(0x9000), 0xFF);
}

}  // namespace
}  // namespace plena::cores::msx
