/*
 * Checks the traps that replace the Ace ROM's tape routines, which save or load a whole block at
 * once instead of pulse by pulse. Each trap is tied to a ROM address and to the routine's bytes
 * there, which ace_rom_source() supplies. The first test runs a small program into the save
 * routine; the others set the registers and call tape_traps() themselves. A trap that acts leaves
 * its results in the registers and PC at 0x1892, where the ROM's own ending takes over.
 */
#include <gtest/gtest.h>

#include "ace_test_machine.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

media::DataBlock ace_block(std::vector<std::uint8_t> bytes) {
  media::DataBlock block;
  block.pilot_pulse = 2166;
  // A first byte of 0 gets the long pilot. An empty block takes the short one, and testing for it
  // first keeps bytes[0] from being read.
  block.pilot_count = bytes.empty() || bytes[0] != 0 ? 1024 : 8192;
  block.sync1 = 647;
  block.sync2 = 852;
  block.zero_pulse = 863;
  block.one_pulse = 1713;
  block.pause_ms = 1000;
  block.data = std::move(bytes);
  block.rom_timing = true;
  return block;
}

TEST(AceSaveTrapTest, EachSaveAppendsOneStandardBlock) {
  auto m = ace_with_rom(assembled(ace_rom_source(save_twice)));
  for (std::uint8_t i = 0; i < 5; ++i) m->ram[0x80 + i] = static_cast<std::uint8_t>(0x10 << i | i);
  // 2,000 ticks are enough because no pulses are played: the long pilot alone, 8192 pulses of 2166
  // T-states, would take over 17 million.
  m->run_ticks(2000);
  EXPECT_EQ(m->cpu.pc, 0x001E);  // back in the caller's loop
  EXPECT_TRUE(m->tape.inserted);
  EXPECT_TRUE(m->tape_created);
  EXPECT_TRUE(m->tape_modified);
  ASSERT_EQ(m->tape.blocks.size(), 2U);
  ASSERT_EQ(m->recorded_blocks.size(), 2U);
  // A block is the value of C, the data, then the XOR of the data, here 0xF4. The first byte stays
  // out of the XOR, so both saves end in the same checksum.
  const std::vector<std::uint8_t> data = {0x00, 0x10, 0x21, 0x42, 0x83, 0x04, 0x10 ^ 0x21 ^ 0x42 ^ 0x83 ^ 0x04};
  EXPECT_EQ(m->recorded_blocks[0], ace_block(data));
  std::vector<std::uint8_t> second = data;
  second[0] = 0xFF;
  EXPECT_EQ(m->recorded_blocks[1], ace_block(second));
  EXPECT_EQ(std::get<media::DataBlock>(m->tape.blocks[1]).pilot_count, 1024);
  EXPECT_EQ(m->cpu.iy, 0x1234);  // the routine's end pops what the trap pushed
  EXPECT_EQ(m->cpu.sp, 0x4000);
}

TEST(AceSaveTrapTest, RegistersAtTheRoutinesEnd) {
  auto m = ace_with_rom(assembled(ace_rom_source("")), 0xC000);
  m->cpu.bc = 0x7701;
  m->cpu.de = 0x0200;
  m->cpu.hl = 0xFF00;  // wraps: 0xFF00-0xFFFF, then the ROM from 0x0000
  m->cpu.iy = 0xBEEF;
  m->cpu.ix = 0x1111;
  m->cpu.sp = 0x8000;
  m->cpu.iff1 = m->cpu.iff2 = true;
  for (unsigned i = 0; i < 0x100; ++i) m->ram[0xFF00 - 0x3C00 + i] = static_cast<std::uint8_t>(i);
  m->cpu.pc = 0x1820;
  m->tape_traps(0x1820);
  const auto& block = std::get<media::DataBlock>(m->tape.blocks.at(0));
  // 0x200 data bytes plus the first byte and the checksum make 0x202.
  ASSERT_EQ(block.data.size(), 0x202U);
  EXPECT_EQ(block.data[1], 0x00);
  EXPECT_EQ(block.data[0x100], 0xFF);
  EXPECT_EQ(block.data[0x101], m->rom[0]);
  std::uint8_t check = 0;
  for (std::size_t i = 1; i <= 0x200; ++i) check ^= block.data[i];
  EXPECT_EQ(block.data.back(), check);
  EXPECT_EQ(m->cpu.af, 0xFF6A);
  EXPECT_EQ(m->cpu.de, 0xFFFF);
  EXPECT_EQ(m->cpu.hl, check << 8);
  EXPECT_EQ(m->cpu.iy, 0x0100);  // HL + DE of the entry, wrapped
  EXPECT_EQ(m->cpu.bc, 0x7701);
  EXPECT_EQ(m->cpu.ix, 0x1111);
  EXPECT_EQ(m->cpu.pc, 0x1892);
  EXPECT_FALSE(m->cpu.iff1);
  EXPECT_FALSE(m->cpu.iff2);
  // The trap does the routine's PUSH IY itself, low byte at the lower address, because the ending
  // at 0x1892 pops IY again.
  EXPECT_EQ(m->cpu.sp, 0x7FFE);
  EXPECT_EQ(m->read_memory(0x7FFE), 0xEF);
  EXPECT_EQ(m->read_memory(0x7FFF), 0xBE);

  m->cpu.de = 0xFFFE;  // too long for the routine: nothing happens
  m->cpu.pc = 0x1820;
  m->tape_traps(0x1820);
  EXPECT_EQ(m->tape.blocks.size(), 1U);
  EXPECT_EQ(m->cpu.pc, 0x1820);
}

struct LoadCase {
  const char* what;
  std::vector<std::uint8_t> block;
  std::uint16_t entry_af;  // carry set: load, clear: verify
  std::uint16_t de;
  std::uint16_t a_f;  // A and F after the trap
  std::uint16_t de_after;
  std::uint16_t iy_after;
};

// A block of the first byte 0x00 and three data bytes at 0x3D00 that memory already holds
// (for the verify cases) as 1, 2, 3.
TEST(AceLoadTrapTest, LoadAndVerifyResults) {
  // The three bytes XOR to 0, so the right checksum is 0, and the one with bit 0 flipped leaves 1
  // in A.
  const std::uint8_t sum = 0x11 ^ 0x22 ^ 0x33;
  // Carry in F means success: 0x93 has it, 0x42 and 0xBE do not. On a mismatch A holds the
  // difference, 0x20 ^ 0x00 for the first byte and 0x07 ^ 0x02 = 0x05 for the verify. DE is the
  // count still to do and IY the address reached, so stopping at the second of three bytes gives 2
  // and 0x3D01.
  const LoadCase cases[] = {
      {"good load", {0x00, 0x11, 0x22, 0x33, sum}, 0x55FF, 3, 0x0093, 0, 0x3D03},
      {"checksum off by one bit",
       {0x00, 0x11, 0x22, 0x33, static_cast<std::uint8_t>(sum ^ 1)},
       0x55FF,
       3,
       0x0142,
       0,
       0x3D03},
      {"first byte differs", {0x20, 0x11, 0x22, 0x33, sum}, 0x55FF, 3, 0x20BE, 3, 0x3D00},
      {"verify mismatch at 1", {0x00, 0x01, 0x07, 0x03, sum}, 0x55FE, 3, 0x05BE, 2, 0x3D01},
      {"empty data", {0x00, 0x00}, 0x55FF, 0, 0x0093, 0, 0x3D00},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = ace_with_rom(assembled(ace_rom_source("")));
    m->ram[0x100] = 1;
    m->ram[0x101] = 2;
    m->ram[0x102] = 3;
    // Another standard block follows, so the tape waits at it without playing. Memory at 0x3D00 is
    // ram[0x100].
    m->insert_tape({ace_block(c.block), ace_block({0xFF, 1, 2})});
    m->cpu.af = c.entry_af;
    m->cpu.bc = 0x4200;
    m->cpu.de = c.de;
    m->cpu.hl = 0x3D00;
    m->cpu.iy = 0x2222;
    m->cpu.ix = 0x3333;
    m->cpu.sp = 0x3F00;
    m->cpu.af2 = 0x0000;
    m->cpu.iff1 = m->cpu.iff2 = true;
    m->tape_traps(0x18A7);
    EXPECT_EQ(m->cpu.af, c.a_f);
    EXPECT_EQ(m->cpu.de, c.de_after);
    EXPECT_EQ(m->cpu.iy, c.iy_after);
    EXPECT_EQ(m->cpu.af2, c.entry_af);
    EXPECT_EQ(m->cpu.bc, 0x4200);
    EXPECT_EQ(m->cpu.ix, 0x3333);
    EXPECT_EQ(m->cpu.pc, 0x1892);
    EXPECT_EQ(m->cpu.sp, 0x3EFE);
    EXPECT_EQ(m->read_memory(0x3EFE), 0x22);
    EXPECT_FALSE(m->cpu.iff1);
    EXPECT_EQ(m->tape.block, 1U);  // past the block whatever the outcome
    EXPECT_FALSE(m->tape.playing);
  }
}

TEST(AceLoadTrapTest, LoadedBytesAndWhatFollows) {
  auto m = ace_with_rom(assembled(ace_rom_source("")));
  // The pause in front is passed over to reach the data block.
  m->insert_tape({media::PauseBlock{500}, ace_block({0x00, 0xAB, 0xCD, 0xAB ^ 0xCD}), media::PauseBlock{1000}});
  m->cpu.af = 0x00FF;
  m->cpu.bc = 0x0000;
  m->cpu.de = 2;
  // 0x2010 is a second address of the screen memory, so the bytes land from video[0x10] on.
  m->cpu.hl = 0x2010;
  m->cpu.sp = 0x4000;
  m->tape_traps(0x18A7);
  EXPECT_EQ(m->video[0x10], 0xAB);
  EXPECT_EQ(m->video[0x11], 0xCD);
  EXPECT_EQ(m->cpu.af >> 8, 0x00);
  // No standard block follows: the block's pause and the rest play in real time.
  EXPECT_TRUE(m->tape.playing);
  EXPECT_EQ(m->tape.block, 1U);
  EXPECT_EQ(m->tape.phase, TapePhase::pause);

  // A length of 0xFFFE never matches an empty block, and a ROM without the routine
  // traps nothing.
  auto empty = ace_with_rom(assembled(ace_rom_source("")));
  empty->auto_play = false;
  empty->insert_tape({ace_block({})});
  // 0xFFFE plus the first byte and the checksum is 0x10000, which is 0 in 16 bits and would equal
  // the size of an empty block.
  empty->cpu.de = 0xFFFE;
  empty->tape_traps(0x18A7);
  EXPECT_NE(empty->cpu.pc, 0x1892);
  auto other = ace_with_rom({});
  other->insert_tape({ace_block({0x00, 0x00})});
  other->cpu.de = 0;
  other->tape_traps(0x18A7);
  EXPECT_NE(other->cpu.pc, 0x1892);
  EXPECT_EQ(other->tape.block, 0U);
}

TEST(AceLoadTrapTest, WrapsAtSixteenBitsAndNeverWritesTheRom) {
  auto m = ace_with_rom(assembled(ace_rom_source("")), 0xC000);
  std::vector<std::uint8_t> bytes = {0x00};
  std::uint8_t sum = 0;
  for (unsigned i = 0; i < 0x200; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i * 3 + 1));
    sum ^= bytes.back();
  }
  bytes.push_back(sum);
  const auto rom_before = m->rom;
  m->insert_tape({ace_block(bytes)});
  m->cpu.af = 0x00FF;
  m->cpu.bc = 0;
  m->cpu.de = 0x200;
  m->cpu.hl = 0xFF00;
  m->cpu.sp = 0x8000;
  m->tape_traps(0x18A7);
  EXPECT_EQ(m->cpu.af, 0x0093);
  EXPECT_EQ(m->read_memory(0xFF00), 1);
  EXPECT_EQ(m->read_memory(0xFFFF), static_cast<std::uint8_t>(0xFF * 3 + 1));
  // The second half of the data falls on 0x0000 to 0x00FF. The ROM keeps its bytes, yet that half
  // still counts in the checksum and in IY, so the load ends in success.
  EXPECT_EQ(m->rom, rom_before);
  EXPECT_EQ(m->cpu.iy, 0x0100);
}

TEST(AceTrapTest, EndOfLoadStopsThePlayingTapeAndKeyWaitIsNoted) {
  auto m = ace_with_rom(assembled(ace_rom_source("")));
  m->insert_tape({media::PauseBlock{1000}});
  m->tape.play(0);
  // Save and load share the ending at 0x1892, and reaching it stops a tape that is playing.
  m->tape_traps(0x1892);
  EXPECT_FALSE(m->tape.playing);
  m->tape_traps(0x059B);
  EXPECT_TRUE(m->key_wait);
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
