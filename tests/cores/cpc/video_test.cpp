/*
 * Drives the video by itself, with no CPU instructions, and checks frame length, sync, blanking,
 * border and interrupts. Time moves in steps of one microsecond, or 4 T-states, and a 64-column
 * line lasts 256 T-states. Tests change CRTC or gate array registers through the ports, let one or
 * more frames pass so the change has settled, then measure from frame ends or from single steps.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

// Runs the video alone for that many microseconds.
void run_video(CpcMachine& machine, std::uint64_t steps) {
  // catch_up_video includes the step due at the time it is given, hence the - 4: for one step the
  // target is next_video_time itself.
  machine.catch_up_video(machine.next_video_time + 4 * steps - 4);
}

// The T-states of the next `count` frame ends.
std::vector<std::uint64_t> frame_ends(CpcMachine& machine, unsigned count) {
  std::vector<std::uint64_t> ends;
  const std::uint64_t first = machine.frame_count;
  while (machine.frame_count < first + count) {
    // Single steps keep two frame ends from falling into one call, since only the latest
    // frame_start can be read.
    run_video(machine, 1);
    if (machine.frame_count > first + ends.size()) ends.push_back(machine.frame_start);
  }
  return ends;
}

void write_crtc(CpcMachine& machine, std::uint8_t reg, std::uint8_t value) {
  // The time is that of the last step already run, so the write does not bring a new video step
  // forward.
  machine.write_port(0xBC00, reg, machine.next_video_time - 4);
  machine.write_port(0xBD00, value, machine.next_video_time - 4);
}

TEST(CpcVideo, PowerOnFramesAre312Lines) {
  auto machine = make_machine(Model::cpc464);
  const auto ends = frame_ends(*machine, 3);
  // 312 lines of 256 T-states are 79,872. Differences are compared because the first frame starts
  // from the power-on state.
  EXPECT_EQ(ends[1] - ends[0], 79'872u);
  EXPECT_EQ(ends[2] - ends[1], 79'872u);
  EXPECT_EQ(machine->line, -36);
  // 36 lines are passed over, then 272 stored and 4 more before the next end.
  run_video(*machine, 36 * 64);
  EXPECT_EQ(machine->line, 0);
  EXPECT_EQ(frame_ends(*machine, 1)[0] - ends[2], 79'872u);
}

TEST(CpcVideo, VsyncEndsAFrameOnlyFromLine216) {
  auto machine = make_machine(Model::cpc464);
  frame_ends(*machine, 1);
  // 20 rows of 8 lines: a VSYNC every 160 lines, taken only every second time.
  write_crtc(*machine, 4, 19);
  // Drops the frame in which the register changed.
  frame_ends(*machine, 1);
  const auto ends = frame_ends(*machine, 2);
  EXPECT_EQ(ends[1] - ends[0], 320u * 256);
}

TEST(CpcVideo, WithoutVsyncAFrameEndsAfter352Lines) {
  auto machine = make_machine(Model::cpc464);
  write_crtc(*machine, 7, 0x7F);
  frame_ends(*machine, 1);
  const auto ends = frame_ends(*machine, 2);
  EXPECT_EQ(ends[1] - ends[0], 352u * 256);
}

TEST(CpcVideo, WithoutHsyncALineEvery64Columns) {
  auto machine = make_machine(Model::cpc464, 1);
  // The CRTC line becomes 101 characters long and the HSYNC width 0, which on type 1 means no
  // HSYNC. The monitor line must still advance every 64 columns. The loop below stops at the start
  // of a line so that 640 steps make exactly 10.
  write_crtc(*machine, 0, 100);
  write_crtc(*machine, 3, 0x80);
  const std::int32_t first = machine->line;
  while (machine->line == first) run_video(*machine, 1);
  const std::int32_t start = machine->line;
  run_video(*machine, 64 * 10);
  EXPECT_EQ(machine->line, start + 10);
}

TEST(CpcVideo, HsyncBlankingLastsSevenMicroseconds) {
  for (std::uint8_t type : {0, 1, 2, 3}) {
    SCOPED_TRACE(int{type});
    auto machine = make_machine(type == 3 ? Model::plus6128 : Model::cpc464, type);
    write_crtc(*machine, 2, 46);
    // Width 0 means no HSYNC on types 0 and 1, so nothing is blanked; on types 2 and 3 it means
    // the longest HSYNC, of which 7 microseconds are blanked.
    write_crtc(*machine, 3, 0x00);
    run_video(*machine, 64);
    unsigned blank = 0;
    for (unsigned i = 0; i < 64; ++i) {
      run_video(*machine, 1);
      blank += machine->hsync_blank != 0 ? 1 : 0;
    }
    EXPECT_EQ(blank, type >= 2 ? 7u : 0u);
  }
}

TEST(CpcVideo, ModeWrittenMidLineWaitsForTheHsyncBlanking) {
  auto machine = make_machine(Model::cpc464);
  run_video(*machine, 10);
  // 0x82 asks for mode 2. The mode must stay 0 through the rest of the line and the blanking, and
  // change only when the blanking ends.
  machine->write_port(0x7F00, 0x82, machine->next_video_time);
  EXPECT_EQ(machine->gate_array.mode, 0);
  while (!machine->crtc.hsync) run_video(*machine, 1);
  EXPECT_EQ(machine->gate_array.mode, 0);
  while (machine->hsync_blank != 0) {
    EXPECT_EQ(machine->gate_array.mode, 0);
    run_video(*machine, 1);
  }
  EXPECT_EQ(machine->gate_array.mode, 2);
}

TEST(CpcVideo, DisplayForcedOffShowsOnlyBorder) {
  struct Row {
    std::uint8_t type;
    std::uint8_t reg;
    std::uint8_t value;
  };
  // Type 1 is switched off with 0 rows in register 6, the others with 0x30 in register 8.
  const Row rows[] = {{1, 6, 0}, {0, 8, 0x30}, {2, 8, 0x30}, {3, 8, 0x30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int{row.type});
    auto machine = make_machine(row.type == 3 ? Model::plus6128 : Model::cpc464, row.type);
    // Register 12 set to 0x30 below puts the screen at 0xC000, so the whole picture is pen 15.
    std::fill_n(machine->ram().begin() + 0xC000, 0x4000, 0xFF);
    machine->write_port(0x7F00, 0x0F, 0);
    machine->write_port(0x7F00, 0x4B, 0);  // pen 15 white: byte 0xFF in mode 0
    machine->write_port(0x7F00, 0x10, 0);
    machine->write_port(0x7F00, 0x54, 0);  // border black
    for (const auto& [reg, value] :
         {std::pair<std::uint8_t, std::uint8_t>{1, 40}, {2, 46}, {6, 25}, {7, 30}, {12, 0x30}}) {
      write_crtc(*machine, reg, value);
    }
    frame_ends(*machine, 2);
    const auto lit = [&] { return std::count(machine->front_frame.begin(), machine->front_frame.end(), 0xFFFFFFu); };
    EXPECT_GT(lit(), 0);
    write_crtc(*machine, row.reg, row.value);
    // Two frame ends ensure that front_frame holds a frame drawn entirely after the write.
    frame_ends(*machine, 2);
    EXPECT_EQ(lit(), 0);
  }
}

// The firmware's CRTC set-up: 6 interrupts a frame, 52 lines apart.
std::unique_ptr<CpcMachine> firmware_screen() {
  auto machine = make_machine(Model::cpc464);
  // 39 rows of 8 lines are 312 lines, and 312 / 52 = 6 interrupts.
  for (const auto& [reg, value] :
       {std::pair<std::uint8_t, std::uint8_t>{0, 63}, {1, 40}, {2, 46}, {3, 0x8E}, {4, 38}, {6, 25}, {7, 30}, {9, 7}}) {
    write_crtc(*machine, reg, value);
  }
  frame_ends(*machine, 2);
  return machine;
}

TEST(CpcVideo, SixInterruptsAFrame) {
  // The set-up leaves the machine just after a frame end, which the VSYNC started.
  auto machine = firmware_screen();
  // A request left from the set-up; acknowledging it would also halve the counter.
  machine->gate_array.interrupt_pending = false;
  std::vector<std::uint64_t> times;
  std::vector<std::uint64_t> hsync_ends;
  const std::uint64_t end = machine->next_video_time + 79'872;
  while (machine->next_video_time < end) {
    const bool was_hsync = machine->crtc.hsync;
    // Read before the step, so HSYNC ends and interrupts found in the same step get the same time
    // and can be compared.
    const std::uint64_t now = machine->next_video_time;
    run_video(*machine, 1);
    if (was_hsync && !machine->crtc.hsync) hsync_ends.push_back(now);
    if (machine->gate_array.interrupt_pending) {
      times.push_back(now);
      machine->acknowledge_interrupt();
    }
  }
  ASSERT_EQ(times.size(), 6u);
  // 52 lines of 256 T-states are 13,312.
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 13'312u);
  ASSERT_GE(hsync_ends.size(), 2u);
  // The counter is reset at the second HSYNC end after the VSYNC begins, and the first request
  // comes with it.
  EXPECT_EQ(times[0], hsync_ends[1]);
}

TEST(CpcVideo, ALowCounterAtTheVsyncResetsWithoutInterrupt) {
  auto machine = firmware_screen();
  while (!machine->crtc.vsync) {
    run_video(*machine, 1);
    // Requests are dropped on the way, so one seen after the reset could only come from the reset
    // itself.
    machine->gate_array.interrupt_pending = false;
  }
  machine->gate_array.interrupt_pending = false;
  machine->gate_array.line_counter = 10;
  while (machine->gate_array.vsync_delay != 0) run_video(*machine, 1);
  EXPECT_FALSE(machine->gate_array.interrupt_pending);
  EXPECT_EQ(machine->gate_array.line_counter, 0);
}

TEST(CpcVideo, APendingInterruptWaitsForTheCpu) {
  auto machine = firmware_screen();
  while (!machine->gate_array.interrupt_pending) run_video(*machine, 1);
  // 60 lines exceed the 52-line period, so the request must outlive the point where the next one
  // falls due.
  run_video(*machine, 64 * 60);
  EXPECT_TRUE(machine->gate_array.interrupt_pending);
  // Bit 4 of 0x9C clears both the request and the line counter.
  machine->write_port(0x7F00, 0x9C, machine->next_video_time);
  EXPECT_FALSE(machine->gate_array.interrupt_pending);
  EXPECT_EQ(machine->gate_array.line_counter, 0);
}

}  // namespace
}  // namespace plena::cores::cpc
