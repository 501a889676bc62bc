#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cores/spectrum/machine_fixture.hpp"
#include "media/peer_tools.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum {
namespace {

using test::make_machine;

media::DataBlock standard_block(std::vector<std::uint8_t> bytes) {
  media::DataBlock block;
  block.data = std::move(bytes);
  block.rom_timing = true;
  block.pilot_pulse = 2168;
  block.pilot_count = 3223;
  return block;
}

std::vector<std::uint8_t> with_checksum(std::vector<std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum ^= b;
  bytes.push_back(sum);
  return bytes;
}

struct TrapFixture {
  TrapFixture() : machine(make_machine("zx-spectrum-48k")) {
    machine->rom_bank(0)[0x04D0] = 0x08;
    machine->rom_bank(0)[0x056B] = 0xC0;
    machine->rom_bank(0)[0x05E2] = 0x00;
  }
  void tape(std::vector<std::uint8_t> bytes) { machine->load_tape_blocks({standard_block(std::move(bytes))}); }
  void call_load(std::uint8_t flag, bool load, std::uint16_t length, std::uint16_t at) {
    auto& cpu = machine->cpu;
    cpu.pc = 0x056B;
    cpu.de = length;
    cpu.ix = at;
    cpu.af2 = static_cast<std::uint16_t>(flag << 8 | (load ? 0x01 : 0x00));
    machine->load_trap();
  }
  std::unique_ptr<SpectrumMachine> machine;
};

TEST(SpectrumTraps, LoadTrapCopiesAStandardBlock) {
  for (bool good_sum : {true, false}) {
    SCOPED_TRACE(good_sum);
    TrapFixture f;
    auto bytes = with_checksum({0xFF, 1, 2, 3});
    if (!good_sum) bytes.back() ^= 0x40;
    f.tape(bytes);
    f.call_load(0xFF, true, 3, 0x8000);
    const auto& cpu = f.machine->cpu;
    EXPECT_EQ(cpu.bc, 0xB001);
    EXPECT_EQ(cpu.de, 0);
    EXPECT_EQ(cpu.ix, 0x8003);
    EXPECT_EQ(cpu.af2, 0x0145);
    EXPECT_EQ(cpu.pc, 0x05E2);
    EXPECT_EQ((cpu.af & 0x01) != 0, good_sum);
    EXPECT_EQ(f.machine->peek(0x8000), 1);
    EXPECT_EQ(f.machine->peek(0x8002), 3);
    EXPECT_EQ(f.machine->tape.block, 1u);
    EXPECT_FALSE(f.machine->tape.playing);
  }
}

TEST(SpectrumTraps, LoadTrapWithTheWrongFlag) {
  TrapFixture f;
  f.tape(with_checksum({0x00, 1, 2, 3}));
  f.machine->cpu.bc = 0x1234;
  f.call_load(0xFF, true, 3, 0x8000);
  const auto& cpu = f.machine->cpu;
  EXPECT_EQ(cpu.af >> 8, 0);
  EXPECT_EQ(cpu.af & 0x01, 0);
  EXPECT_EQ(cpu.bc, 0x1201);
  EXPECT_EQ(cpu.de, 3);
  EXPECT_EQ(cpu.ix, 0x8000);
  EXPECT_EQ(cpu.af2, 0x0145);
}

TEST(SpectrumTraps, VerifyStopsAtTheFirstDifference) {
  TrapFixture f;
  f.tape(with_checksum({0xFF, 1, 2, 3}));
  f.machine->write_memory(0x8000, 1, 0);
  f.machine->write_memory(0x8001, 9, 0);
  f.call_load(0xFF, false, 3, 0x8000);
  const auto& cpu = f.machine->cpu;
  EXPECT_EQ(cpu.af & 0x01, 0);
  EXPECT_EQ(cpu.de, 2);
  EXPECT_EQ(cpu.ix, 0x8001);
  EXPECT_EQ(cpu.hl & 0xFF, 2);  // the differing tape byte
  EXPECT_EQ(f.machine->peek(0x8001), 9);
}

TEST(SpectrumTraps, SaveWithoutATapeRecordsStandardBlocks) {
  TrapFixture f;
  auto& cpu = f.machine->cpu;
  for (auto [flag, pilots] : {std::pair<std::uint8_t, std::uint16_t>{0x00, 8063}, {0xFF, 3223}}) {
    cpu.pc = 0x04D0;
    cpu.af = static_cast<std::uint16_t>(flag << 8);
    cpu.ix = 0x8000;
    cpu.de = 2;
    f.machine->save_trap();
    EXPECT_EQ(cpu.pc, 0x053E);
    const auto& block = f.machine->recorded_blocks.back().block;
    EXPECT_EQ(block.pilot_count, pilots);
    EXPECT_EQ(block.data, (std::vector<std::uint8_t>{flag, 0, 0, flag}));
  }
  EXPECT_TRUE(f.machine->tape_created);
  EXPECT_TRUE(f.machine->tape_written);
  EXPECT_EQ(f.machine->tape.blocks.size(), 2u);
}

// The 48K ROM's own SA-BYTES, copied to 0x84C2 with its absolute jumps moved along, runs
// there with no trap, through the whole leader, bytes and delays: what it leaves in every
// register (R apart, which counts the routine's own instructions) is what a trapped save
// must leave, for a header and a data block, whatever the caller's carry and registers.
TEST(SpectrumTraps, ATrappedSaveLeavesWhatTheRomsOwnRoutineLeaves) {
  PLENA_REQUIRE_TESTDATA(rom_file, "roms/spectrum.rom");
  const std::vector<std::uint8_t> rom = plena::test::read_bytes(rom_file);
  ASSERT_EQ(rom.size(), 0x4000u);
  constexpr std::uint16_t copy_offset = 0x8000;
  constexpr std::uint16_t routine = 0x04C2;
  constexpr std::uint16_t routine_end = 0x0556;
  // The operands of LD HL,SA/LD-RET and of the JP and JP cc in the routine.
  constexpr std::array<std::uint16_t, 6> absolute_operands{0x04C3, 0x04E6, 0x04FC, 0x050C, 0x0528, 0x0538};
  // Where the caller's CALL returns to: JR -2.
  constexpr std::uint16_t caller_return = 0x9000;
  struct Block {
    std::uint8_t flag;
    std::uint16_t length;
  };
  // What the caller finds: AF, BC, DE, HL, IX, IY, SP, the second set, IFF1 and IFF2, and the
  // blocks the trap recorded.
  struct Exit {
    std::array<std::uint16_t, 13> registers;
    std::size_t blocks;
  };
  const auto save = [&](const Block& block, std::uint16_t entry) {
    auto machine = make_machine("zx-spectrum-48k");
    std::copy(rom.begin(), rom.end(), machine->rom_bank(0).begin());
    for (std::uint16_t at = routine; at < routine_end; ++at) {
      machine->write_memory(static_cast<std::uint16_t>(at + copy_offset), rom[at], 0);
    }
    for (const std::uint16_t operand : absolute_operands) {
      machine->write_memory(static_cast<std::uint16_t>(operand + copy_offset + 1), rom[operand + 1] + 0x80, 0);
    }
    machine->write_memory(caller_return, 0x18, 0);
    machine->write_memory(caller_return + 1, 0xFE, 0);
    for (std::uint16_t i = 0; i < block.length; ++i) {
      machine->write_memory(static_cast<std::uint16_t>(0xA000 + i), static_cast<std::uint8_t>(i * 7 + 3), 0);
    }
    auto& cpu = machine->cpu;
    machine->write_memory(0xFEFE, caller_return & 0xFF, 0);
    machine->write_memory(0xFEFF, caller_return >> 8, 0);
    cpu.sp = 0xFEFE;
    cpu.af = static_cast<std::uint16_t>(block.flag << 8 | 0x00);  // carry clear
    cpu.bc = 0x1234;
    cpu.de = block.length;
    cpu.hl = 0x5678;
    cpu.ix = 0xA000;
    cpu.iy = 0x5C3A;
    cpu.af2 = 0x9ABC;
    cpu.bc2 = 0x1111;
    cpu.de2 = 0x2222;
    cpu.hl2 = 0x3333;
    cpu.iff1 = cpu.iff2 = false;
    cpu.im = 1;
    cpu.pc = entry;
    // Far past the longest of these blocks on tape (about 7 s).
    const std::uint64_t frames = 1000;
    while (cpu.pc != caller_return && machine->frame < frames) {
      machine->step(std::min<std::uint64_t>(cpu.tstates + 1, machine->frame_length()));
    }
    EXPECT_EQ(cpu.pc, caller_return);
    return Exit{{cpu.af, cpu.bc, cpu.de, cpu.hl, cpu.ix, cpu.iy, cpu.sp, cpu.af2, cpu.bc2, cpu.de2, cpu.hl2, cpu.iff1,
                 cpu.iff2},
                machine->recorded_blocks.size()};
  };
  for (const Block& block : {Block{0x00, 17}, Block{0xFF, 100}, Block{0xFF, 0}}) {
    SCOPED_TRACE(fmt::format("flag {:02X}, {} bytes", block.flag, block.length));
    const Exit real = save(block, routine + copy_offset);
    const Exit trapped = save(block, routine);
    EXPECT_EQ(real.blocks, 0u);
    EXPECT_EQ(trapped.blocks, 1u);
    EXPECT_EQ(real.registers[0] & 0x01, 0x01) << "no carry from the ROM";
    for (std::size_t i = 0; i < real.registers.size(); ++i) {
      EXPECT_EQ(trapped.registers[i], real.registers[i])
          << fmt::format("register {}: {:04X} for {:04X}", i, trapped.registers[i], real.registers[i]);
    }
  }
}

TEST(SpectrumTraps, NoTrapWithACartridge) {
  for (bool cartridge : {false, true}) {
    TrapFixture f;
    f.tape(with_checksum({0xFF, 1}));
    f.machine->cartridge = cartridge;
    f.machine->apply_paging();
    f.machine->cartridge_page()[0x056B] = 0xC0;
    auto& cpu = f.machine->cpu;
    cpu.pc = 0x056B;
    cpu.de = 1;
    cpu.af2 = 0xFF01;
    cpu.tstates = 1000;
    f.machine->step(1001);
    EXPECT_EQ(cpu.pc == 0x05E3, !cartridge);
  }
}

// TR-DOS pages in before an instruction in 0x3D00-0x3DFF and out before one at 0x4000 or
// above, only while the 48K ROM is the one selected; the step follows every way the paging
// or the interface's flag changes: a port write, the machine's own paging and a state load.
TEST(SpectrumTrdosPaging, OnlyFromTheTapeRomAndAfterEveryChange) {
  const auto config = read_definition(test::shipped_definition("pentagon-128k"));
  ASSERT_TRUE(config.has_value());
  SpectrumMachine m(*config);
  ASSERT_TRUE(m.beta.has_value());
  for (std::uint32_t bank = 0; bank < 2; ++bank) m.rom_bank(bank)[0x3D00] = 0x00;
  m.trdos_page()[0x3D00] = 0x00;
  m.trdos_page()[0x3DFF] = 0x00;
  m.ram_bank(2)[0] = 0x00;  // 0x8000
  const auto step_at = [&](std::uint16_t pc) {
    m.cpu.pc = pc;
    m.cpu.tstates = 1000;
    m.step(1001);
    return m.beta->paged;
  };
  struct Case {
    std::uint8_t port_7ffd;
    bool paged;
    std::uint16_t pc;
    bool paged_after;
  };
  const Case cases[] = {
      {0x00, false, 0x3D00, false}, {0x10, false, 0x3D00, true}, {0x10, true, 0x3DFF, true},
      {0x10, true, 0x8000, false},  {0x00, true, 0x8000, true},  {0x10, false, 0x8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "7FFD " << int{c.port_7ffd} << ", paged " << c.paged << ", pc " << c.pc);
    m.reset();
    m.write_port(0x7FFD, c.port_7ffd, m.cpu.tstates);
    m.beta->paged = c.paged;
    m.apply_paging();
    EXPECT_EQ(step_at(c.pc), c.paged_after);
  }
  // A state holding TR-DOS paged in.
  m.reset();
  m.write_port(0x7FFD, 0x10, m.cpu.tstates);
  m.beta->paged = true;
  m.after_load();
  EXPECT_FALSE(step_at(0x8000));
  EXPECT_TRUE(step_at(0x3D00));
}

TEST(SpectrumLoaderDetection, NonLoaderReadsStopTheTape) {
  TrapFixture f;
  f.tape(with_checksum({0xFF, 1}));
  auto& tape = f.machine->tape;
  tape.playing = true;
  tape.next_edge = UINT64_MAX;
  for (int read = 1; read <= 10; ++read) {
    f.machine->cpu.bc = static_cast<std::uint16_t>(read * 0x0500);
    f.machine->read_port(0x7FFE, static_cast<std::uint64_t>(read) * 2000);
    EXPECT_EQ(tape.playing, read < 10) << read;
  }
}

TEST(SpectrumLoaderDetection, TheRomSamplingLoopStartsTheTape) {
  TrapFixture f;
  f.tape(with_checksum({0xFF, 1}));
  const std::vector<std::uint8_t> loop{0x14, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0x00, 0xAB, 0xE6, 0x20, 0x28, 0xF3};
  for (std::size_t i = 0; i < loop.size(); ++i) {
    f.machine->write_memory(static_cast<std::uint16_t>(0x9000 - 6 + i), loop[i], 0);
  }
  f.machine->cpu.pc = 0x9000;
  for (int read = 1; read <= 128; ++read) {
    f.machine->read_port(0x7FFE, static_cast<std::uint64_t>(read) * 400);
    EXPECT_EQ(f.machine->tape.playing, read == 128) << read;
  }
}

TEST(SpectrumLoaderDetection, TenReadsInARecognisedLoopStartTheTape) {
  TrapFixture f;
  f.tape(with_checksum({0xFF, 1}));
  // INC B; RET Z; IN A,(0xFE); ADD A,A; JP P back to the INC B: a loader loop that is not
  // the ROM's, read far apart so only its shape counts.
  const std::vector<std::uint8_t> loop{0x04, 0xC8, 0xDB, 0xFE, 0x87, 0xF2, 0xFC, 0x8F};
  for (std::size_t i = 0; i < loop.size(); ++i) {
    f.machine->write_memory(static_cast<std::uint16_t>(0x9000 - 4 + i), loop[i], 0);
  }
  f.machine->cpu.pc = 0x9000;
  for (int read = 1; read <= 10; ++read) {
    f.machine->read_port(0x7FFE, static_cast<std::uint64_t>(read) * 2000);
    EXPECT_EQ(f.machine->tape.playing, read == 10) << read;
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
