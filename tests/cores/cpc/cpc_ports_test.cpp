/*
 * Exercises CpcMachine through write_port and read_port alone, then checks the value read or the
 * chip's fields. The high byte of the address picks the device: 0xF4 to 0xF7 the 8255, 0xBC to
 * 0xBF the CRTC, 0x7F the gate array. Sound chip accesses go through the 8255, so their order
 * matters: set the port directions, put the value on port A, then strobe the chip with the top two
 * bits of port C.
 */
#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

TEST(CpcPorts, PortBShowsTheMachineAndVsync) {
  auto machine = make_machine(Model::cpc464);
  // Bit 0 follows the vertical sync and bit 7 the tape level: 0x7E becomes 0x7F with the first,
  // and 0xFE with the second alone.
  EXPECT_EQ(machine->read_port(0xF500, 0), 0x7E);
  machine->crtc.vsync = true;
  EXPECT_EQ(machine->read_port(0xF500, 0), 0x7F);
  machine->crtc.vsync = false;
  machine->tape.level = true;
  EXPECT_EQ(machine->read_port(0xF500, 0), 0xFE);
}

// The firmware's keyboard read: register 14 selected, port A as input, the row on port C.
std::uint8_t read_row(CpcMachine& machine, std::uint8_t row, std::uint8_t read_control = 0x92) {
  machine.write_port(0xF700, 0x82, 0);
  machine.write_port(0xF400, 14, 0);
  // On port C 0xC0 latches port A as the register number, 0x00 ends that, and 0x40 reads. Writing
  // the control port clears the latches, so the row has to go out after the direction changes.
  machine.write_port(0xF600, 0xC0, 0);
  machine.write_port(0xF600, 0x00, 0);
  machine.write_port(0xF700, read_control, 0);
  machine.write_port(0xF600, static_cast<std::uint8_t>(0x40 | row), 0);
  return machine.read_port(0xF400, 0);
}

TEST(CpcPorts, KeyboardRowsThroughThePsg) {
  auto machine = make_machine(Model::cpc6128);
  machine->key_matrix[9] = 0x10;
  // Pressed keys are ones in the matrix but read as zeros: 0x10 comes back as 0xEF.
  EXPECT_EQ(read_row(*machine, 9), 0xEF);
  EXPECT_EQ(read_row(*machine, 8), 0xFF);
  EXPECT_EQ(read_row(*machine, 10), 0xFF);
  EXPECT_EQ(machine->rows_scanned, (1u << 9) | (1u << 8) | (1u << 10));
  // With port C's lower half as input the row lines all read high: row 15.
  machine->rows_scanned = 0;
  // 0x93 is 0x92 with bit 0 set, which turns the lower half of port C into an input, so the 9
  // written there never reaches the row lines.
  EXPECT_EQ(read_row(*machine, 9, 0x93), 0xFF);
  EXPECT_EQ(machine->rows_scanned, 1u << 15);
}

TEST(CpcPorts, PortAAsOutputReadsThroughItsLatchOnA464) {
  auto machine = make_machine(Model::cpc464);
  machine->key_matrix[9] = 0x01;
  read_row(*machine, 9);
  machine->write_port(0xF700, 0x82, 0);  // port A output, latches cleared
  // Register 14 is still selected from read_row. Row 9 gives 0xFE, and the latch holding 0x0F
  // pulls the read down to 0x0E.
  machine->write_port(0xF400, 0x0F, 0);
  machine->write_port(0xF600, 0x49, 0);  // read register 14 with row 9
  EXPECT_EQ(machine->read_port(0xF400, 0), 0xFE & 0x0F);
}

TEST(CpcPorts, PsgWriteThroughPortCStoresTheMaskedValue) {
  auto machine = make_machine(Model::cpc464);
  machine->write_port(0xF700, 0x82, 0);
  machine->write_port(0xF400, 1, 0);
  machine->write_port(0xF600, 0xC0, 0);
  machine->write_port(0xF600, 0x00, 0);
  machine->write_port(0xF400, 0xFF, 0);
  // 0x80 is the write strobe. Register 1 keeps four bits, so 0xFF is stored as 0x0F.
  machine->write_port(0xF600, 0x80, 0);
  EXPECT_EQ(machine->ay.psg().registers[1], 0x0F);
  EXPECT_EQ(machine->ay.selected(), 1);
  // Bit set and reset on port C through the control port.
  machine->write_port(0xF700, 0x09, 0);
  // With bit 7 clear the control byte changes one bit of port C: 0x09 holds bit number 4 in bits 1
  // to 3 and the new value in bit 0.
  EXPECT_EQ(machine->ppi.latch_c & 0x10, 0x10);
  machine->write_port(0xF700, 0x08, 0);
  EXPECT_EQ(machine->ppi.latch_c & 0x10, 0);
}

TEST(CpcPorts, CrtcRegistersByType) {
  for (std::uint8_t type : {0, 1}) {
    auto machine = make_machine(Model::cpc464, type);
    machine->write_port(0xBC00, 0, 0);
    machine->write_port(0xBD00, 0, 0);
    // Type 0 turns a zero in register 0 into 1; type 1 stores it as given.
    EXPECT_EQ(machine->crtc.r[0], type == 0 ? 1 : 0) << int{type};
    machine->write_port(0xBC00, 4, 0);
    machine->write_port(0xBD00, 0xFF, 0);
    EXPECT_EQ(machine->crtc.r[4], 0x7F);
    machine->write_port(0xBC00, 16, 0);
    machine->write_port(0xBD00, 0x12, 0);
    EXPECT_EQ(machine->crtc.r[16], 0);
  }
  auto plus = make_machine(Model::plus6128);
  plus->write_port(0xBC00, 8, 0);
  plus->write_port(0xBD00, 0x30, 0);
  plus->write_port(0xBC00, 0, 0);
  EXPECT_EQ(plus->read_port(0xBF00, 0), 0x30);
  EXPECT_EQ(plus->read_port(0xBE00, 0), 0x30);
  auto type1 = make_machine(Model::cpc464, 1);
  // Rows 0 to 24 are displayed, so row 25 is past the picture and type 1 reports that as 0x20 at
  // 0xBE00.
  type1->crtc.r[6] = 25;
  type1->crtc.vcc = 25;
  EXPECT_EQ(type1->read_port(0xBE00, 0), 0x20);
  EXPECT_EQ(type1->read_port(0xBF00, 0), 0x00);
  auto type2 = make_machine(Model::cpc464, 2);
  EXPECT_EQ(type2->read_port(0xBE00, 0), 0xFF);
}

TEST(CpcPorts, GateArrayPensInksAndMode) {
  auto machine = make_machine(Model::cpc464);
  machine->write_port(0x7F00, 0x10, 0);
  EXPECT_EQ(machine->gate_array.pen, 16);
  machine->write_port(0x7F00, 0x4B, 0);
  EXPECT_EQ(machine->gate_array.ink[16], 11);
  EXPECT_EQ(machine->gate_array.colour[16], 0xFFFFFFu);
  machine->gate_array.line_counter = 40;
  machine->gate_array.interrupt_pending = true;
  // 0x9A is 10011010 in binary: mode 2 in bits 0 and 1, bit 2 clear keeps the lower ROM, bit 3 set
  // removes the upper one, and bit 4 clears the line counter and the pending interrupt.
  machine->write_port(0x7F00, 0x9A, 0);
  EXPECT_EQ(machine->gate_array.requested_mode, 2);
  EXPECT_FALSE(machine->gate_array.upper_rom_enabled);
  EXPECT_TRUE(machine->gate_array.lower_rom_enabled);
  EXPECT_EQ(machine->gate_array.line_counter, 0);
  EXPECT_FALSE(machine->gate_array.interrupt_pending);
}

TEST(CpcPorts, PlusInkAlsoSetsThePalette) {
  auto machine = make_machine(Model::plus6128);
  machine->write_port(0x7F00, 0x03, 0);
  machine->write_port(0x7F00, 0x4B, 0);
  // Each pen takes two bytes from 0x2400, so pen 3 is at 0x2406.
  EXPECT_EQ(machine->asic.page[0x2406], 0xFF);
  EXPECT_EQ(machine->asic.page[0x2407], 0x0F);
  EXPECT_EQ(machine->asic.palette_colour[3], 0xFFFFFFu);
}

}  // namespace
}  // namespace plena::cores::cpc
