#include <functional>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "media/zx81_tape.hpp"
#include "zx81_test_machine.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

// A program block in the form the .p reader stores: two one-bit symbols, eight per byte.
media::GeneralBlock program(std::vector<std::uint8_t> bytes) {
  media::GeneralBlock block;
  block.pause_ms = 0;
  block.data_symbols = {media::TapeSymbol{0, {530, 520}}, media::TapeSymbol{0, {530, 520, 530, 520}}};
  block.bits_per_symbol = 1;
  block.symbol_count = bytes.size() * 8;
  block.data_stream = std::move(bytes);
  return block;
}

// The ROM's byte routine at 0x034C in its own bytes, and a caller that stores what the
// routine returns in C from 0x4100 on.
std::string loader_rom(unsigned count) {
  return fmt::format(R"(
        org 0
        di
        ld sp, 0x8000
        ld hl, 0x4100
        ld d, {}
next:   call 0x034C
        ld (hl), c
        inc hl
        dec d
        jr nz, next
done:   jr done
        org 0x034C
        ld c, 1
        ld b, 0
        ld a, 0x7F
        in a, (0xFE)
        out (0xFF), a
        rra
        ld c, 0xEE
        ret
)",
                     count);
}

TEST(Zx81TrapTest, FastLoadHandsEveryProgramByteToTheRom) {
  // A .p file read as the media library reads it: a pause, then the name and the program.
  const std::vector<std::uint8_t> p_file = {0x00, 0x0A, 0x26, 0x80, 0xFF, 0x3C, 0x76, 0x12};
  auto tape = media::read_zx81_program(p_file, "ab.p");
  ASSERT_TRUE(tape);
  const auto bytes = std::get<media::GeneralBlock>(tape->back()).data_stream;
  ASSERT_GT(bytes.size(), p_file.size());
  EXPECT_TRUE(std::equal(p_file.begin(), p_file.end(), bytes.end() - static_cast<std::ptrdiff_t>(p_file.size())));
  auto m = zx81_with_rom(assembled(loader_rom(static_cast<unsigned>(bytes.size()))));
  m->tape.set_blocks(std::move(*tape));
  m->run_ticks(20'000);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), m->ram.begin() + 0x100));
  EXPECT_FALSE(m->tape.playing);
  EXPECT_EQ(m->tape.block, 1U);  // the last block: the tape stays on it
  EXPECT_EQ(m->trap_offset, 0U);

  auto slow = zx81_with_rom(assembled(loader_rom(2)));
  slow->fast_load = false;
  slow->auto_play = false;
  slow->tape.set_blocks({program(bytes)});
  slow->run_ticks(20'000);
  EXPECT_EQ(slow->ram[0x100], 0xEE);
  EXPECT_EQ(slow->ram[0x101], 0xEE);
}

// Machine state at the byte routine's RRA with the return address 0x4000 (a NOP) on the
// stack.
std::unique_ptr<Zx81Machine> at_byte_trap() {
  auto m = zx81_with_rom(assembled(loader_rom(1)));
  m->tape.set_blocks({program({0x41, 0x42, 0x43}), program({0x51})});
  m->cpu.sp = 0x7F00;
  m->ram[0x3F00] = 0x00;
  m->ram[0x3F01] = 0x40;
  m->cpu.pc = 0x0356;
  m->cpu.bc = 0x0001;
  m->cpu.im = 1;
  return m;
}

TEST(Zx81TrapTest, ByteTrapOnlyBeforeAPlainInstructionAtItsSignature) {
  struct Case {
    const char* what;
    std::function<void(Zx81Machine&)> setup;
    bool trapped;
  };
  const Case cases[] = {
      {"plain", [](Zx81Machine&) {}, true},
      {"index prefix pending", [](Zx81Machine& m) { m.cpu.prefix = 0xDD; }, false},
      {"interrupt due", [](Zx81Machine& m) { m.cpu.int_line = m.cpu.iff1 = true; }, false},
      {"another ROM", [](Zx81Machine& m) { m.rom[0x0354] = 0x00; }, false},
      {"fast load off", [](Zx81Machine& m) { m.fast_load = false; }, false},
      {"no program block", [](Zx81Machine& m) { m.tape.set_blocks({media::PauseBlock{10}}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = at_byte_trap();
    c.setup(*m);
    m->run_ticks(1);
    EXPECT_EQ(m->trap_offset, c.trapped ? 1U : 0U);
    EXPECT_EQ(m->cpu.bc & 0xFF, c.trapped ? 0x41 : 0x01);
    if (c.trapped) {
      EXPECT_EQ(m->cpu.sp, 0x7F02);
    }
  }
}

TEST(Zx81TrapTest, ReturnToTheNameLoopMovesToTheNextBlock) {
  auto m = at_byte_trap();
  m->ram[0x3F00] = 0x4A;
  m->ram[0x3F01] = 0x03;
  m->tape_trap(0x0356);
  EXPECT_EQ(m->tape.block, 0U);  // nothing read of this block yet
  EXPECT_EQ(m->cpu.pc, 0x0356);

  m->trap_offset = 2;
  m->tape_trap(0x0356);
  EXPECT_EQ(m->tape.block, 1U);
  EXPECT_EQ(m->trap_offset, 0U);
  EXPECT_EQ(m->cpu.pc, 0x0356);
  EXPECT_EQ(m->cpu.sp, 0x7F00);
}

// The ROM calls its byte routine over and over while a tape of pauses plays past: the
// search for the program block must not start again from the tape's position each time.
TEST(Zx81TrapTest, SearchingATapeOfManyPausesStaysLinear) {
  constexpr std::uint64_t pauses = 20'000;
  auto m = at_byte_trap();
  m->tape.set_blocks(media::Tape(pauses, media::PauseBlock{1}));
  for (std::uint64_t block = 0; block < pauses; block += 7) {
    ASSERT_TRUE(m->tape.seek_block(block));
    for (int call = 0; call < 5; ++call) m->tape_trap(0x0356);
    m->tape_trap(0x034C);
  }
  EXPECT_EQ(m->trap_offset, 0U);
  EXPECT_LE(m->blocks_examined(), 2 * pauses);

  // A block added to the tape, or another tape, is seen at once.
  m->tape.append_block(program({0x61}));
  m->tape_trap(0x0356);
  EXPECT_EQ(m->cpu.bc & 0xFF, 0x61);
  EXPECT_EQ(m->tape.block, pauses);
  m->cpu.sp = 0x7F00;
  m->tape.set_blocks({media::PauseBlock{1}, program({0x62})});
  m->tape_trap(0x0356);
  EXPECT_EQ(m->cpu.bc & 0xFF, 0x62);
}

TEST(Zx81TrapTest, TapeStartsAndStopsAroundTheLoader) {
  auto m = at_byte_trap();
  m->rom[0x0207] = 0x21;
  m->tape.set_blocks({media::PauseBlock{100}});
  m->tape_trap(0x034C);  // no program to hand over: the tape plays
  EXPECT_TRUE(m->tape.playing);
  m->tape_trap(0x0207);
  EXPECT_FALSE(m->tape.playing);

  m->tape.set_blocks({program({1})});
  m->tape_trap(0x034C);  // fast loading will hand the bytes over
  EXPECT_FALSE(m->tape.playing);
  m->rom[0x034D] = 0x02;
  m->tape_trap(0x034C);
  EXPECT_FALSE(m->tape.playing);
}

TEST(Zx81TrapTest, KeyWaitIsNotedForOneFrame) {
  auto m = zx81_with_rom({});
  m->tape_trap(0x04CF);
  EXPECT_FALSE(m->key_wait);
  m->rom[0x04CF] = 0xCB;
  m->rom[0x04D0] = 0x46;
  m->rom[0x04D1] = 0x28;
  m->rom[0x04D2] = 0xFC;
  m->tape_trap(0x04CF);
  EXPECT_TRUE(m->key_wait);
  m->end_frame(1000);
  EXPECT_TRUE(m->key_wait_last);
  EXPECT_FALSE(m->key_wait);
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
