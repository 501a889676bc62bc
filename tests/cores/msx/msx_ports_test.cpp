/*
 * Exercises the machine's I/O ports without running any program: PSG joystick input, mapper
 * registers, PPI, keyboard rows, video ports and kanji ROM. Tests write the ports in the order a
 * program would, since many are a latch followed by data, and check both the value read and the
 * machine's fields. Ports that nothing answers read 0xFF.
 */
#include <gtest/gtest.h>

#include "cores/msx/machine_fixture.hpp"

namespace plena::cores::msx {
namespace {

using test::make_machine;
using test::shipped_config;

TEST(MsxPorts, JoystickPortOfThePsg) {
  auto machine = make_machine("msx-cf3000");
  machine->jis_keyboard = 1;
  machine->write_port(0xA0, 14, 0);
  EXPECT_EQ(machine->read_port(0xA2, 0), 0x7F);
  // A set bit means pressed in joystick_lines, but the port reads it as 0: 0x7F becomes 0x6E with
  // 0x11 held.
  machine->joystick_lines = {0x11, 0x02};  // up and trigger A on port 1, down on port 2
  EXPECT_EQ(machine->read_port(0xA2, 0), 0x7F & ~0x11);
  machine->write_port(0xA0, 15, 0);
  // Bit 6 of PSG register 15 selects the second joystick port. Register 14 must be latched again
  // before it can be read.
  machine->write_port(0xA1, 0x40, 0);
  machine->write_port(0xA0, 14, 0);
  EXPECT_EQ(machine->read_port(0xA2, 0), 0x7F & ~0x02);
  // The low four bits of 0x1E are 14, so a latch that kept only those would wrongly read the
  // joystick.
  machine->write_port(0xA0, 0x1E, 0);  // a latch past 15 reads nothing
  EXPECT_EQ(machine->read_port(0xA2, 0), 0xFF);
  EXPECT_EQ(machine->read_port(0xA0, 0), 0xFF);
}

TEST(MsxPorts, MapperRegistersKeepTheirMask) {
  auto machine = make_machine("msx-nms8250");
  machine->write_port(0xFD, 0xFF, 0);
  EXPECT_EQ(machine->mapper[1], 7);
  EXPECT_EQ(machine->read_port(0xFD, 0), 0xFF);
  machine->write_port(0xFD, 0x02, 0);
  // Bits beyond the 3-bit mask read as ones: 0x02 comes back as 0xFA.
  EXPECT_EQ(machine->read_port(0xFD, 0), 0xFA);
  auto no_mapper = make_machine("msx-cf3000");
  no_mapper->write_port(0xFD, 0x02, 0);
  EXPECT_EQ(no_mapper->read_port(0xFD, 0), 0xFF);
}

TEST(MsxPorts, PpiModeAndBitSetting) {
  auto machine = make_machine("msx-cf3000");
  // The latches start non-zero to show that setting the mode clears all three.
  machine->ppi.latch_a = 0x12;
  machine->ppi.latch_b = 0x34;
  machine->ppi.latch_c = 0x56;
  machine->write_port(0xAB, 0x82, 0);
  EXPECT_EQ(machine->ppi.control, 0x82);
  EXPECT_EQ(machine->ppi.latch_a | machine->ppi.latch_b | machine->ppi.latch_c, 0);
  // With bit 7 clear the control port changes one bit of port C: bits 1 to 3 pick it and bit 0 is
  // its value. So 0x09 sets bit 4 and 0x08 clears it. That bit at 0 turns the tape motor on.
  machine->write_port(0xAB, 0x09, 0);
  EXPECT_EQ(machine->ppi.latch_c, 0x10);
  EXPECT_FALSE(machine->motor_on());
  machine->write_port(0xAB, 0x08, 0);
  EXPECT_EQ(machine->ppi.latch_c, 0x00);
  EXPECT_TRUE(machine->motor_on());
}

TEST(MsxPorts, KeyboardRows) {
  auto machine = make_machine("msx-cf3000");
  machine->write_port(0xAB, 0x82, 0);
  machine->rows[8] = 0x21;
  machine->write_port(0xAA, 0x08, 0);
  // Pressed keys read as 0, so 0x21 gives 0xDE. The read is also noted in rows_read, one bit per
  // row.
  EXPECT_EQ(machine->read_port(0xA9, 0), 0xDE);
  EXPECT_EQ(machine->rows_read, 1u << 8);
  // Row 11 does not exist: it reads as no keys and is not noted.
  machine->write_port(0xAA, 0x0B, 0);
  EXPECT_EQ(machine->read_port(0xA9, 0), 0xFF);
  EXPECT_EQ(machine->rows_read, 1u << 8);
  EXPECT_EQ(machine->read_port(0xAA, 0), 0x0B);
  EXPECT_EQ(machine->read_port(0xAB, 0), 0xFF);
}

TEST(MsxPorts, VideoPortRange) {
  auto eight = make_machine("msx-vg8020");
  eight->write_port(0x9D, 0x00, 0);
  // A register write takes two bytes: the value, then 0x80 plus the register number.
  eight->write_port(0x9D, 0x87, 0);  // R7 through the mirror
  EXPECT_EQ(eight->vdp.tms()->registers[7], 0x00);
  eight->write_port(0x9D, 0xF4, 0);
  eight->write_port(0x9D, 0x87, 0);
  EXPECT_EQ(eight->vdp.tms()->registers[7], 0xF4);
  auto two = make_machine("msx-cf3000");
  two->write_port(0x99, 0xF4, 0);
  two->write_port(0x99, 0x87, 0);
  EXPECT_EQ(two->vdp.tms()->registers[7], 0xF4);
  EXPECT_EQ(two->read_port(0x9A, 0), 0xFF);
  two->write_port(0x9B, 0x00, 0);
  two->write_port(0x9B, 0x87, 0);
  // On this model 0x9B does not reach the video chip, so register 7 keeps the value written
  // through 0x99.
  EXPECT_EQ(two->vdp.tms()->registers[7], 0xF4);
}

TEST(MsxPorts, LargeKanjiRomReadsOneCharacterAtATime) {
  MsxConfig config = shipped_config("msx-phc70fd2");
  config.vdp_kind = 0;  // only the ports matter here
  MsxMachine machine(config);
  std::vector<std::uint8_t> font(0x40000);
  // Mixing the upper address bits into the pattern makes a read from another character or from the
  // wrong half stand out.
  for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i ^ (i >> 8) ^ (i >> 16));
  ASSERT_TRUE(machine.load_kanji(font));
  machine.write_port(0xDA, 0x05, 0);
  machine.write_port(0xDB, 0x02, 0);
  // The two ports give the low and high six bits of the character number, 32 bytes apiece: 0x1000
  // + 0xA0 in the upper half, or 0x210A0.
  const std::uint32_t character = 0x20000 + (0x02 << 11 | 0x05 << 5);
  for (std::uint32_t i = 0; i < 32; ++i) {
    EXPECT_EQ(machine.read_port(0xDB, 0), font[character + i]) << i;
  }
  // After 32 reads the position wraps to the start of the same character and does not run on into
  // the next.
  EXPECT_EQ(machine.read_port(0xDB, 0), font[character]);
  EXPECT_EQ(machine.read_port(0xD9, 0), 0xFF) << "the lower half is not selected";
  EXPECT_EQ(machine.read_port(0xDA, 0), 0xFF);
}

TEST(MsxPorts, UpperPortCAsInputHoldsTheClickUp) {
  auto machine = make_machine("msx-cf3000");
  machine->write_port(0xAB, 0x82, 0);
  EXPECT_FALSE(machine->click);
  machine->write_port(0xAB, 0x8A, 0);  // upper port C an input
  // As an input, the upper half of port C is not driven and counts as high, which raises the click
  // without any write to its bit.
  EXPECT_TRUE(machine->click);
  machine->write_port(0xAB, 0x82, 0);
  machine->write_port(0xAB, 0x0F, 0);  // bit 7 of port C
  EXPECT_TRUE(machine->click);
}

}  // namespace
}  // namespace plena::cores::msx
