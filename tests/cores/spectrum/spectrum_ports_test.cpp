/*
 * Drives the port decoding of several Spectrum models, one timed access at a time. Tests build
 * fresh machines, write or read ports at chosen T-states and check the value returned, the wait
 * added or the field changed. A write stays in effect for later reads on the same machine, so the
 * order of the accesses matters. Some tests repeat the same accesses on two models, since the
 * answer depends on how each decodes the address.
 */
#include <gtest/gtest.h>

#include "cores/spectrum/machine_fixture.hpp"

namespace plena::cores::spectrum {
namespace {

using test::make_machine;

TEST(SpectrumPorts, EarBitOfTheKeyboardRead) {
  auto machine = make_machine("zx-spectrum-48k");
  machine->write_port(0x00FE, 0x00, 100);
  EXPECT_EQ(machine->read_port(0x7FFE, 200).value, 0xBF);
  machine->write_port(0x00FE, 0x10, 300);
  EXPECT_EQ(machine->read_port(0x7FFE, 400).value, 0xFF);
  // Any even port is the ULA's.
  machine->write_port(0x1234, 0x02, 500);
  EXPECT_EQ(machine->ula.border, 2);
  machine->rows[7] = 0x01;  // space
  // 0x7FFE has A15 low, so half-row 7 answers and the held key clears bit 0. Bit 6 stays clear
  // because the last write, 0x02, had bit 4 off. 0xFEFE selects half-row 0, where nothing is held.
  EXPECT_EQ(machine->read_port(0x7FFE, 600).value, 0xBE);
  EXPECT_EQ(machine->read_port(0xFEFE, 700).value, 0xBF);
}

TEST(SpectrumPorts, IoContentionOnThe48K) {
  auto machine = make_machine("zx-spectrum-48k");
  const SpectrumBus& bus = machine->bus;
  // Four one-T-state cycles in a row: each delay pushes the next cycle later, so the delays must
  // be looked up one after another.
  const auto four = [&](std::uint64_t t) {
    std::uint32_t total = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t d = bus.delay_at(t);
      total += d;
      t += d + 1;
    }
    return total;
  };
  for (std::uint64_t t : {14330u, 14335u, 14336u, 14340u, 14342u, 14463u, 20000u}) {
    SCOPED_TRACE(t);
    const std::uint32_t d = bus.delay_at(t);
    // The high byte decides whether the address is contended and bit 0 whether the ULA answers:
    // 0x40FE waits twice, 0x40FF on each of four cycles, 0x80FE once after the first T-state,
    // 0x80FF not at all.
    EXPECT_EQ(machine->write_port(0x40FE, 0, t), d + bus.delay_at(t + d + 1));
    EXPECT_EQ(machine->read_port(0x40FF, t).wait, four(t));
    EXPECT_EQ(machine->write_port(0x80FE, 0, t), bus.delay_at(t + 1));
    EXPECT_EQ(machine->read_port(0x80FF, t).wait, 0u);
  }
  // Without a real wait here, the comparisons above would also hold on a bus that delays nothing.
  EXPECT_GT(four(14335), 0u);
}

TEST(SpectrumPorts, SoundChipRegisterReadback) {
  for (auto [id, answers] : {std::pair<const char*, bool>{"zx-spectrum-plus2a", true}, {"zx-spectrum-128k", false}}) {
    SCOPED_TRACE(id);
    auto machine = make_machine(id);
    machine->write_port(0xFFFD, 8, 0);
    machine->write_port(0xBFFD, 0x0C, 10);
    EXPECT_EQ(machine->read_port(0xFFFD, 20).value, 0x0C);
    EXPECT_EQ(machine->read_port(0xBFFD, 30).value, answers ? 0x0C : 0xFF);
  }
}

TEST(SpectrumPorts, PentagonDecodesLowBytes) {
  auto machine = make_machine("pentagon-128k");
  machine->ram_bank(5)[0] = 0x5A;
  // The first screen byte floats on the bus at 17990; a port read samples 3 T-states in.
  EXPECT_EQ(machine->read_port(0x00FF, 17987).value, 0x5A);
  EXPECT_EQ(machine->read_port(0x00FD, 17987).value, 0xFF);
  machine->rows[0] = 0x01;
  EXPECT_EQ(machine->read_port(0x00FE, 100).value & 0x1F, 0x1E);
  EXPECT_EQ(machine->read_port(0x00FC, 100).value, 0xFF);
}

TEST(SpectrumPorts, KempstonOnItsPorts) {
  for (auto [id, any_port] : {std::pair<const char*, bool>{"zx-spectrum-48k", true}, {"pentagon-128k", false}}) {
    SCOPED_TRACE(id);
    auto machine = make_machine(id);
    const bool pentagon = !any_port;
    // Mask, match and value: 0x001F & 0x00E0 is 0 and matches, 0x003F leaves 0x20 and does not.
    // The Pentagon compares the whole low byte, which also turns 0x001D away.
    machine->port_inputs[0] = PortInput{static_cast<std::uint16_t>(pentagon ? 0x00FF : 0x00E0),
                                        static_cast<std::uint16_t>(pentagon ? 0x001F : 0x0000), 0x18};
    machine->port_input_count = 1;
    EXPECT_EQ(machine->read_port(0x001F, 0).value, 0x18);
    EXPECT_EQ(machine->read_port(0x011F, 0).value, 0x18);
    EXPECT_EQ(machine->read_port(0x001D, 0).value, any_port ? 0x18 : 0xFF);
    EXPECT_EQ(machine->read_port(0x003F, 0).value, 0xFF);
  }
}

}  // namespace
}  // namespace plena::cores::spectrum

namespace plena::cores::spectrum {
namespace {

TEST(SpectrumPorts, Plus3DiskControllerPorts) {
  auto machine = test::make_machine("zx-spectrum-plus3");
  ASSERT_NE(machine->fdc, nullptr);
  // Idle, the controller's main status asks for a command byte.
  EXPECT_EQ(machine->read_port(0x2FFD, 100).value & 0xC0, 0x80);
  EXPECT_TRUE(machine->fdc->accessed);
  machine->write_port(0x1FFD, 0x08, 200);
  EXPECT_EQ(machine->paging2, 0x08);
  machine->write_port(0x3FFD, 0x08, 300);  // SENSE INTERRUPT STATUS
  EXPECT_EQ(machine->read_port(0x2FFD, 400).value & 0xC0, 0xC0);
  auto plus2a = test::make_machine("zx-spectrum-plus2a");
  EXPECT_EQ(plus2a->fdc, nullptr);
  EXPECT_EQ(plus2a->read_port(0x2FFD, 100).value, 0xFF);
}

}  // namespace
}  // namespace plena::cores::spectrum
