/*
 * Checks the Ace machine's frame timing, sound, picture, memory map and ports, then what a reset
 * or a tape change keeps and clears. Most tests set the machine's fields or write through its bus,
 * advance time with run_frame(), run_ticks() or catch_up_video(), and read back samples(),
 * picture() or the fields. Times are T-states, with 208 to a line and 312 lines to a frame. The
 * reset test covers the ZX81 machine as well.
 */
#include <gtest/gtest.h>

#include "ace_test_machine.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

constexpr std::string_view idle_rom = R"(
        org 0
        di
idle:   jr idle
        org 0x38
        ei
        ret
)";

TEST(AceFrameTest, FramesFollowTheClockAndInterruptWindow) {
  auto m = ace_with_rom(assembled(idle_rom));
  for (std::uint64_t frame = 1; frame <= 3; ++frame) {
    m->run_frame();
    // 64,896 T-states are 312 lines of 208. A frame does not hold a whole number of samples, so
    // 880 and 881 are both right.
    EXPECT_EQ(m->frame_start, frame * 64'896);
    EXPECT_GE(m->samples().size(), 880U);
    EXPECT_LE(m->samples().size(), 881U);
  }
  // Frame T-states 51,584 to 53,247 hold the INT line.
  for (const auto& [at, taken] : {std::pair{51'583, false}, {51'584, true}, {53'247, true}, {53'248, false}}) {
    auto ei = ace_with_rom(assembled(idle_rom));
    ei->cpu.iff1 = ei->cpu.iff2 = true;
    ei->cpu.im = 1;
    ei->cpu.sp = 0x4000;
    ei->cpu.tstates = 64'896 + static_cast<std::uint64_t>(at);
    ei->catch_up_video(64'896);
    ei->run_ticks(1);
    EXPECT_EQ(ei->cpu.pc == 0x38, taken) << at;
  }
}

TEST(AceFrameTest, SpeakerAndTapeSoundAddUp) {
  auto m = ace_with_rom(assembled(idle_rom));
  m->speaker = true;
  m->tape.playing = true;
  m->tape.level = true;
  // With no edge due the tape level stays put, so a sample is the plain sum of 8,192 for the
  // speaker and 4,096 for the tape.
  m->tape.next_edge = ~0ULL;
  m->run_frame();
  m->run_frame();
  ASSERT_FALSE(m->samples().empty());
  EXPECT_TRUE(std::all_of(m->samples().begin(), m->samples().end(), [](std::int16_t s) { return s == 12'288; }));
  m->set_tape_sound(false);
  m->run_frame();
  m->run_frame();
  EXPECT_TRUE(std::all_of(m->samples().begin(), m->samples().end(), [](std::int16_t s) { return s == 8192; }));
}

TEST(AcePictureTest, LinesShowTheMemoryAsItWasWhenTheyBegan) {
  auto m = ace_with_rom(assembled(idle_rom));
  // Each line of the glyph gets its own byte, 0x81 to 0x8F, so the checks can tell which line was
  // drawn.
  for (unsigned line = 0; line < 8; ++line) m->charset[0x41 * 8 + line] = static_cast<std::uint8_t>(0x81 + line * 2);
  std::fill(m->video.begin(), m->video.end(), 0x20);  // blank cells show charset 0x20: all zero, black
  // Line 100 is row 5, line 4 of its character row.
  const std::uint64_t during_line_100 = 100 * 208 + 50;
  m->catch_up_video(during_line_100);
  m->bus.write_memory(0x2000 + 5 * 32 + 3, 0x41, during_line_100);
  m->bus.write_memory(0x2000 + 5 * 32 + 4, 0xC1, during_line_100);
  m->catch_up_video(64'896);

  const auto pixels = m->picture();
  auto cell = [&](std::uint32_t line, unsigned column) {
    std::uint8_t bits = 0;
    for (unsigned x = 0; x < 8; ++x) {
      const std::uint32_t p = pixels[(line - m->first_line) * m->width + 48 + column * 8 + x];
      bits = static_cast<std::uint8_t>(bits << 1 | (p == AceMachine::white ? 1 : 0));
    }
    return bits;
  };
  EXPECT_EQ(cell(100, 3), 0x00);
  EXPECT_EQ(cell(100, 4), 0x00);
  EXPECT_EQ(cell(101, 3), m->charset[0x41 * 8 + 5]);
  // Code 0xC1 is 0x41 with bit 7 set, which shows the same glyph inverted: 0x8B becomes 0x74.
  EXPECT_EQ(cell(101, 4), static_cast<std::uint8_t>(~m->charset[0x41 * 8 + 5]));
  EXPECT_EQ(cell(103, 3), m->charset[0x41 * 8 + 7]);
  // Outside lines 56 to 247 and in the borders everything is black.
  for (const std::uint32_t line : {8U, 55U, 248U, 295U}) {
    const auto* row = pixels.data() + (line - m->first_line) * m->width;
    EXPECT_TRUE(std::all_of(row, row + m->width, [](std::uint32_t p) { return p == 0; })) << line;
  }
}

TEST(AceBusTest, MemoryMapAndRamPacks) {
  auto m = ace_with_rom({});
  AceBus& bus = m->bus;
  bus.write_memory(0x2000, 0x12, 0);
  EXPECT_EQ(bus.read_memory(0x2400, 0).value, 0x12);
  bus.write_memory(0x2800 + 9, 0x34, 0);
  EXPECT_EQ(m->charset[9], 0x34);
  // The character RAM takes writes, but reads give 0xFF at both of its addresses.
  EXPECT_EQ(bus.read_memory(0x2800 + 9, 0).value, 0xFF);
  EXPECT_EQ(bus.read_memory(0x2C00 + 9, 0).value, 0xFF);
  bus.write_memory(0x3000, 0x56, 0);
  EXPECT_EQ(bus.read_memory(0x3C00, 0).value, 0x56);
  EXPECT_EQ(bus.read_memory(0x3400, 0).value, 0x56);
  bus.write_memory(0x4000, 0x78, 0);
  EXPECT_EQ(bus.read_memory(0x4000, 0).value, 0xFF);
  bus.write_memory(0x1000, 0x78, 0);
  EXPECT_EQ(bus.read_memory(0x1000, 0).value, 0xFF);

  auto packed = ace_with_rom({}, 0x4000);
  packed->bus.write_memory(0x7FFF, 0x9A, 0);
  EXPECT_EQ(packed->bus.read_memory(0x7FFF, 0).value, 0x9A);
  // ram holds the built-in 1 KB and the pack in one run, so with a 16 KB pack its last byte is
  // address 0x7FFF.
  EXPECT_EQ(packed->ram.back(), 0x9A);
  packed->bus.write_memory(0x8000, 0x9A, 0);
  EXPECT_EQ(packed->bus.read_memory(0x8000, 0).value, 0xFF);
}

TEST(AceBusTest, KeyboardPortAndSpeaker) {
  auto m = ace_with_rom({});
  AceBus& bus = m->bus;
  EXPECT_EQ(bus.read_port(0xFEFE, 10).value, 0xFF);
  // A set bit in rows is a pressed key and reads as 0. A clear bit in the port's high byte picks
  // the row: 0xFE reads row 0, 0x7F does not.
  m->rows[0] = 0x02;
  EXPECT_EQ(bus.read_port(0xFEFE, 20).value, 0xFD);
  EXPECT_EQ(bus.read_port(0x7FFE, 30).value, 0xFF);
  m->rows[0] = 0;
  m->tape.level = true;
  EXPECT_EQ(bus.read_port(0xFEFE, 40).value, 0xDF);

  bus.write_port(0x00FF, 0, 50);
  EXPECT_FALSE(m->speaker);
  // With bit 0 of the port clear, a write raises the speaker and a read lowers it, so reading the
  // keyboard also acts on the sound.
  bus.write_port(0x00FE, 0, 60);
  EXPECT_TRUE(m->speaker);
  EXPECT_EQ(bus.read_port(0x00FF, 70).value, 0xFF);
  EXPECT_TRUE(m->speaker);
  bus.read_port(0x00FE, 80);
  EXPECT_FALSE(m->speaker);
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test

namespace plena::cores::zx81_ace::test {
namespace {

TEST(ResetTest, PowerOnStateKeepsRomTapeAndShownPicture) {
  auto zx = zx81_with_rom({0x3E});
  zx->ram[5] = 9;
  zx->shown_buffer[0] = 7;
  zx->draw_buffer[0] = 7;
  zx->cpu.pc = 0x1234;
  zx->cpu.tstates = 5000;
  zx->nmi_generator = zx->vsync = zx->ear = true;
  zx->next_hsync = 999;
  zx->tape.set_blocks({media::PauseBlock{10}, media::PauseBlock{20}});
  zx->tape.seek_block(1);
  zx->tape.playing = true;
  // The picture on show survives while the one being drawn is cleared. The tape stops but keeps
  // its blocks and its position.
  zx->reset();
  EXPECT_EQ(zx->ram[5], 0);
  EXPECT_EQ(zx->rom[0], 0x3E);
  EXPECT_EQ(zx->shown_buffer[0], 7U);
  EXPECT_EQ(zx->draw_buffer[0], 0U);
  EXPECT_EQ(zx->cpu.pc, 0);
  EXPECT_EQ(zx->cpu.tstates, 0U);
  EXPECT_FALSE(zx->nmi_generator || zx->vsync || zx->ear);
  EXPECT_EQ(zx->next_hsync, 207U);
  EXPECT_FALSE(zx->tape.playing);
  EXPECT_EQ(zx->tape.block, 1U);
  EXPECT_EQ(zx->tape.blocks.size(), 2U);

  auto ace = ace_with_rom({0x3E}, 0x4000);
  ace->ram[5] = ace->video[5] = ace->charset[5] = 9;
  ace->speaker = true;
  ace->next_line = 100;
  ace->recorded_blocks.push_back({});
  ace->tape_modified = true;
  ace->reset();
  EXPECT_EQ(ace->ram[5] | ace->video[5] | ace->charset[5], 0);
  EXPECT_FALSE(ace->speaker);
  EXPECT_EQ(ace->next_line, 0U);
  // Recordings and their modified mark outlast a reset; inserting another tape is what clears
  // them.
  EXPECT_EQ(ace->recorded_blocks.size(), 1U);
  EXPECT_TRUE(ace->tape_modified);
  EXPECT_EQ(ace->rom[0], 0x3E);
}

TEST(AceTapeControlsTest, InsertEjectAndStop) {
  auto m = ace_with_rom({});
  m->recorded_blocks.push_back({});
  m->tape_modified = true;
  m->insert_tape({media::PauseBlock{10}});
  EXPECT_TRUE(m->tape.inserted);
  EXPECT_TRUE(m->recorded_blocks.empty());
  EXPECT_FALSE(m->tape_modified);
  EXPECT_TRUE(m->tape.stop_at_rom_blocks);
  // insert_tape() sets stop_at_rom_blocks from auto_play, so the new value shows at the next
  // insert.
  m->auto_play = false;
  m->insert_tape({});
  EXPECT_FALSE(m->tape.stop_at_rom_blocks);
  m->tape.set_blocks({media::PauseBlock{10}});
  m->tape.play(0);
  m->stop_tape();
  EXPECT_FALSE(m->tape.playing);
  m->eject_tape();
  EXPECT_FALSE(m->tape.inserted);
  EXPECT_TRUE(m->tape.blocks.empty());
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
