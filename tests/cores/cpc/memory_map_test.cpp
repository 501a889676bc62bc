/*
 * Checks which memory each 16 KB page of the address space shows as the gate array, ROM select and
 * ASIC ports are written. Distinct fill values make this visible: RAM banks are marked from 0x80
 * up, ROM images hold 0x10, 0x20 and 0x30, and cartridge bank b holds b, so one peek names its
 * source. Later tests turn to loading: how short cartridges repeat, which images load_rom refuses,
 * and what survives a reset but not a power-on.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

// Marks every 16 KB RAM bank with its number at its first byte.
void mark_banks(CpcMachine& machine) {
  // Bounded by ram_size(), so the same helper marks 4 banks on a 64 KB machine and 8 on a 128 KB
  // one.
  for (std::uint64_t bank = 0; bank < machine.ram_size() / 0x4000; ++bank) {
    machine.ram()[bank * 0x4000] = static_cast<std::uint8_t>(0x80 + bank);
  }
}

// Reads through the current mapping, so pages 0 and 3 give ROM bytes unless both ROMs have been
// switched off first.
std::array<std::uint8_t, 4> seen(const CpcMachine& machine) {
  return {machine.peek(0x0000), machine.peek(0x4000), machine.peek(0x8000), machine.peek(0xC000)};
}

// Row c of the table lists the bank in each page for configuration c: with c = 1, page 3 shows
// bank 7 and the marks read 0x80, 0x81, 0x82, 0x87.
TEST(CpcMemoryMap, TheEightRamConfigurations) {
  const std::array<std::array<std::uint8_t, 4>, 8> table = {{
      {0, 1, 2, 3},
      {0, 1, 2, 7},
      {4, 5, 6, 7},
      {0, 3, 2, 7},
      {0, 4, 2, 3},
      {0, 5, 2, 3},
      {0, 6, 2, 3},
      {0, 7, 2, 3},
  }};
  auto machine = make_machine(Model::cpc6128);
  mark_banks(*machine);
  // With the ROMs left on, the peeks at 0x0000 and 0xC000 would return ROM fill instead of the
  // bank marks.
  machine->write_port(0x7F00, 0x8C, 0);  // both ROMs off
  for (std::uint8_t c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    machine->write_port(0x7F00, static_cast<std::uint8_t>(0xC0 | c), 0);
    const std::array<std::uint8_t, 4> expected{
        static_cast<std::uint8_t>(0x80 + table[c][0]), static_cast<std::uint8_t>(0x80 + table[c][1]),
        static_cast<std::uint8_t>(0x80 + table[c][2]), static_cast<std::uint8_t>(0x80 + table[c][3])};
    EXPECT_EQ(seen(*machine), expected);
    // Writes follow the same table.
    machine->write_memory(0x4001, c, 0);
    // Offset 1 leaves the marks at offset 0 intact for the next rounds. For c = 2, page 1 is bank
    // 5, so the byte lands at 0x14001.
    EXPECT_EQ(machine->ram()[table[c][1] * 0x4000 + 1], c);
  }
}

// 0x3F00 has A14 clear and 0x7F00 has it set; the RAM configuration is taken at both.
TEST(CpcMemoryMap, RamConfigurationAtAnyGateArrayAddress) {
  auto machine = make_machine(Model::cpc6128);
  mark_banks(*machine);
  machine->write_port(0x3F00, 0xC4, 0);
  EXPECT_EQ(machine->peek(0x4000), 0x84);
  EXPECT_EQ(machine->ram_config, 4);
  // Back to configuration 0 first, so that the 0x84 read next can only come from the second 0xC4
  // write.
  machine->write_port(0x7F00, 0xC0, 0);
  machine->write_port(0x7F00, 0xC4, 0);
  EXPECT_EQ(machine->peek(0x4000), 0x84);
  // A mode and ROM write needs A14 set.
  machine->write_port(0x3F00, 0x8D, 0);
  // Had 0x8D been taken, the mode would be 1 and both ROMs off.
  EXPECT_EQ(machine->gate_array.requested_mode, 0);
  EXPECT_TRUE(machine->gate_array.lower_rom_enabled);
  EXPECT_TRUE(machine->gate_array.upper_rom_enabled);
}

// On a machine with extra RAM, 0xC1 would put bank 7 in page 3; here the page still reads 0x83.
TEST(CpcMemoryMap, A64KMachineKeepsConfigurationZero) {
  auto machine = make_machine(Model::cpc464);
  mark_banks(*machine);
  machine->write_port(0x7F00, 0x8C, 0);
  machine->write_port(0x7F00, 0xC1, 0);
  EXPECT_EQ(seen(*machine), (std::array<std::uint8_t, 4>{0x80, 0x81, 0x82, 0x83}));
}

// Both machines are given the AMSDOS image, but only the 6128's configuration has a disc
// controller. ROM 7 therefore shows 0x30 there and BASIC on the 464, and a number with no ROM,
// such as 3, also falls back to BASIC.
TEST(CpcMemoryMap, UpperRomSelection) {
  auto cpc6128 = make_machine(Model::cpc6128);
  auto cpc464 = make_machine(Model::cpc464);
  EXPECT_EQ(cpc6128->peek(0x0000), 0x10);
  EXPECT_EQ(cpc6128->peek(0xC000), 0x20);
  cpc6128->write_port(0xDF00, 7, 0);
  cpc464->write_port(0xDF00, 7, 0);
  EXPECT_EQ(cpc6128->peek(0xC000), 0x30);
  EXPECT_EQ(cpc464->peek(0xC000), 0x20);
  cpc6128->write_port(0xDF00, 3, 0);
  EXPECT_EQ(cpc6128->peek(0xC000), 0x20);
}

TEST(CpcMemoryMap, PlusCartridgeBanks) {
  auto machine = make_machine(Model::plus6128);
  // With bit 7 set the low five bits name the bank directly: 0x83 gives 3 and 0x9F gives 31.
  // Without it, 7 gives bank 3 and 0 gives bank 1.
  const std::array<std::pair<std::uint8_t, std::uint8_t>, 4> rows{{{0x83, 3}, {7, 3}, {0, 1}, {0x9F, 31}}};
  for (const auto& [select, bank] : rows) {
    SCOPED_TRACE(select);
    machine->write_port(0xDF00, select, 0);
    EXPECT_EQ(machine->peek(0xC000), bank);
  }
  EXPECT_EQ(machine->peek(0x0000), 0);
}

TEST(CpcMemoryMap, Rmr2WhileUnlocked) {
  auto machine = make_machine(Model::plus6128);
  machine->asic.unlocked = true;
  machine->asic.page[0x2805] = 0x5A;
  // The low five bits of 0xB8 are stored as 0x18, which maps the register page at 0x4000; address
  // 0x6805 is then page offset 0x2805.
  machine->write_port(0x7F00, 0xB8, 0);
  EXPECT_EQ(machine->asic.rmr2, 0x18);
  EXPECT_TRUE(machine->asic_page_mapped);
  EXPECT_EQ(machine->peek(0x6805), 0x5A);
  EXPECT_EQ(machine->peek(0x0000), 0);
  machine->write_memory(0x4000, 0x07, 0);
  EXPECT_EQ(machine->asic.page[0], 0x07);
  // 0xAA carries 0x0A: cartridge bank 2 moves to 0x4000, taking the place of the register page,
  // and page 0 shows RAM.
  machine->write_port(0x7F00, 0xAA, 0);
  EXPECT_FALSE(machine->asic_page_mapped);
  EXPECT_EQ(machine->peek(0x4000), 2);
  EXPECT_EQ(machine->peek(0x0000), machine->ram()[0]);
}

// make_machine has already loaded 32 banks holding 0 to 31, so a bank the new image failed to
// replace would show its old number.
TEST(CpcMemoryMap, CartridgesRepeatBySize) {
  auto machine = make_machine(Model::plus6128);
  std::vector<std::uint8_t> small(0x4000, 0x42);
  ASSERT_TRUE(machine->load_rom(small));
  for (std::uint64_t bank = 0; bank < 32; ++bank) {
    EXPECT_EQ(machine->memory[machine->lower_rom_offset + bank * 0x4000], 0x42) << bank;
  }
  std::vector<std::uint8_t> odd;
  for (std::uint8_t b = 0; b < 6; ++b) odd.insert(odd.end(), 0x4000, static_cast<std::uint8_t>(0x50 + b));
  ASSERT_TRUE(machine->load_rom(odd));
  // Six banks are padded to eight, the next power of two, with 0xFF, and that group of eight
  // repeats four times.
  const std::array<std::uint8_t, 8> period{0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0xFF, 0xFF};
  for (std::uint64_t bank = 0; bank < 32; ++bank) {
    EXPECT_EQ(machine->memory[machine->lower_rom_offset + bank * 0x4000], period[bank % 8]) << bank;
  }
}

TEST(CpcMemoryMap, ImagesOutsideTheRulesChangeNothing) {
  auto plus = make_machine(Model::plus6128);
  const std::vector<std::uint8_t> before = plus->memory;
  // 0x4001 is not a whole number of 16 KB banks, 0x84000 is 33 banks where 32 is the limit, and a
  // Plus takes one cartridge, not three images.
  EXPECT_FALSE(plus->load_rom(std::vector<std::uint8_t>(0x4001, 0)));
  EXPECT_FALSE(plus->load_rom(std::vector<std::uint8_t>(0x84000, 0)));
  EXPECT_FALSE(plus->load_rom(std::vector<std::uint8_t>(0x4000), std::vector<std::uint8_t>(0x4000),
                              std::vector<std::uint8_t>(0x4000)));
  EXPECT_EQ(plus->memory, before);

  auto cpc = make_machine(Model::cpc6128);
  const std::vector<std::uint8_t> rom_before = cpc->memory;
  EXPECT_FALSE(cpc->load_rom(std::vector<std::uint8_t>(0x4000)));
  EXPECT_FALSE(cpc->load_rom(std::vector<std::uint8_t>(0x4001), {}, std::vector<std::uint8_t>(0x4000)));
  EXPECT_FALSE(cpc->load_rom(std::vector<std::uint8_t>(0x4000), std::vector<std::uint8_t>(0x4000), {}));
  EXPECT_EQ(cpc->memory, rom_before);
}

TEST(CpcMemoryMap, PowerOnAndResetOfAPlus) {
  auto machine = make_machine(Model::plus6128);
  EXPECT_EQ(machine->cpu.sp, 0xC000);
  EXPECT_EQ(machine->cpu.im, 1);
  EXPECT_EQ(machine->ay.psg().registers[7], 0x3F);
  EXPECT_EQ(machine->asic.page[0x2805], 1);
  EXPECT_EQ(machine->asic.page[0x2808], 0x3F);
  EXPECT_EQ(machine->asic.page[0x280D], 0);
  machine->ram()[0x100] = 0x77;
  machine->cpu.pc = 0x1234;
  machine->crtc.r[12] = 0x30;
  machine->reset();
  EXPECT_EQ(machine->cpu.pc, 0);
  EXPECT_EQ(machine->ram()[0x100], 0x77);
  // The start address is rebuilt from the CRTC registers, which reset() keeps: 0x30 in register 12
  // gives 0x30 << 8.
  EXPECT_EQ(machine->crtc.ma, 0x3000);
  machine->power_on();
  EXPECT_EQ(machine->ram()[0x100], 0);
}

}  // namespace
}  // namespace plena::cores::cpc
