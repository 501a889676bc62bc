#include <set>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "zx81_test_machine.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

// Line generator on, an NMI handler that only returns, no port access after the first.
constexpr std::string_view generator_on = R"(
        org 0
        di
        ld sp, 0x8000
        out (0xFE), a
idle:   jr idle
        org 0x66
        retn
)";

// The keyboard read with the generator off starts a sync that nothing ends.
constexpr std::string_view sync_held = R"(
        org 0
        di
        ld sp, 0x8000
        in a, (0xFE)
idle:   jr idle
)";

TEST(Zx81TimingTest, EachLinePulseBeginsALineAndLine320EndsTheFrame) {
  auto m = zx81_with_rom(assembled(generator_on));
  for (std::uint64_t frame = 1; frame <= 3; ++frame) {
    m->run_frame();
    EXPECT_EQ(m->frame, frame);
    EXPECT_EQ(m->frame_start, frame * 320 * 207);
    EXPECT_EQ(m->tv_line, 0U);
    // 66,240 T-states at 3.25 MHz are 898.8 samples at 44.1 kHz.
    EXPECT_GE(m->samples().size(), 898U);
    EXPECT_LE(m->samples().size(), 899U);
  }
}

TEST(Zx81TimingTest, AHeldSyncEndsTheFrameAtTheFirstStepPastTheLimit) {
  auto m = zx81_with_rom(assembled(sync_held));
  m->run_frame();
  EXPECT_TRUE(m->vsync);
  EXPECT_GT(m->frame_start, Zx81Machine::longest_frame);
  EXPECT_LE(m->frame_start, Zx81Machine::longest_frame + 12);  // JR is the longest step here
  EXPECT_EQ(m->frame_start, m->cpu.tstates);

  auto ticking = zx81_with_rom(assembled(sync_held));
  // Short of the 320 lines of 208 T-states that a held sync runs to.
  ticking->run_ticks(66'500);
  EXPECT_EQ(ticking->frame, 0U);
  EXPECT_FALSE(ticking->frame_done);
  EXPECT_GE(ticking->cpu.tstates, 66'500U);
}

TEST(Zx81TimingTest, OnlyALongSyncLateInTheFrameEndsIt) {
  struct Case {
    std::uint64_t length;
    std::uint64_t end;
    bool ends_frame;
  };
  for (const Case c :
       {Case{999, 60'000, false}, Case{1000, 51'999, false}, Case{1000, 52'000, true}, Case{5000, 66'000, true}}) {
    SCOPED_TRACE(testing::Message() << c.length << " ending at " << c.end);
    auto m = zx81_with_rom({});
    // In the middle of TV line 100, 205 T-states in, with no line pulse due.
    m->tv_line = 100;
    m->line_start = c.end - 205;
    m->next_hsync = c.end + 100;
    m->vsync = true;
    m->vsync_start = c.end - c.length;
    m->line_counter = 5;
    m->write_port(0xFFFF, c.end);
    EXPECT_FALSE(m->vsync);
    EXPECT_EQ(m->line_counter, 0U);
    EXPECT_EQ(m->next_hsync, c.end + 207);
    EXPECT_EQ(m->frame, c.ends_frame ? 1U : 0U);
    EXPECT_EQ(m->line_start, c.end);
    EXPECT_EQ(m->tv_line, c.ends_frame ? 0U : 101U);
    if (c.ends_frame) {
      EXPECT_EQ(m->frame_start, c.end);
    }
  }

  // Less than 203 T-states into a line the sync's end starts none.
  auto m = zx81_with_rom({});
  m->line_start = 10'000;
  m->next_hsync = 10'300;
  m->vsync = true;
  m->vsync_start = 9'000;
  m->write_port(0xFFFF, 10'202);
  EXPECT_EQ(m->line_start, 10'000U);
}

TEST(Zx81TimingTest, HaltedAcknowledgeLinesUpWithTheLinePulse) {
  // The handler's length sets where the halt cycles fall against the pulses: padding of
  // 0, 7, 6 and 13 T-states meets them in all four phases.
  std::set<std::uint64_t> waits;
  for (const char* padding : {"", "ld a, 0", "inc hl", "ld a, 0\n inc hl"}) {
    SCOPED_TRACE(padding);
    auto m = zx81_with_rom(assembled(fmt::format(R"(
        org 0
        di
        ld sp, 0x8000
        out (0xFE), a
wait:   halt
        jr wait
        org 0x66
        {}
        retn
)",
                                                 padding)));
    int acknowledged = 0;
    while (m->cpu.tstates < 100'000) {
      const std::uint64_t t = m->cpu.tstates;
      const bool halted = m->cpu.halted;
      m->run_ticks(1);
      if (!halted || m->cpu.pc != 0x66) continue;
      const std::uint64_t pulse = m->next_hsync - 207;
      const std::uint64_t wait = pulse + 4 - t;
      EXPECT_GE(wait, 1U);
      EXPECT_LE(wait, 4U);
      EXPECT_EQ(m->cpu.tstates, pulse + 15);
      waits.insert(wait);
      ++acknowledged;
    }
    EXPECT_GT(acknowledged, 400);
  }
  EXPECT_EQ(waits.size(), 4U);
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test

namespace plena::cores::zx81_ace::test {
namespace {

TEST(Zx81StateTest, AfterLoadBringsTheLineTimesWithinReach) {
  struct Case {
    const char* what;
    std::uint64_t t;
    std::uint64_t next_hsync, frame_start, line_start;
    std::uint32_t tv_line, nmi_wait;
    std::uint64_t want_hsync, want_frame_start, want_line_start;
    std::uint32_t want_tv_line, want_wait;
  };
  const Case cases[] = {
      {"in reach", 100'000, 100'100, 60'000, 99'950, 200, 3, 100'100, 60'000, 99'950, 200, 3},
      {"small t", 10, 300, 0, 5, 0, 4, 217, 0, 5, 0, 4},
      {"times ahead of t", 10, 500, 20, 30, 7, 9, 217, 10, 10, 0, 0},
      {"too far behind", 200'000, 100'000, 100'000, 150'000, 319, 1, 200'207, 200'000, 200'000, 0, 1},
      {"line 320", 100'000, 100'050, 60'000, 99'950, 320, 0, 100'050, 60'000, 100'000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = zx81_with_rom({});
    m->cpu.tstates = c.t;
    m->next_hsync = c.next_hsync;
    m->frame_start = c.frame_start;
    m->line_start = c.line_start;
    m->tv_line = c.tv_line;
    m->nmi_wait = c.nmi_wait;
    m->line_counter = 13;
    m->int_line = true;
    m->after_load();
    EXPECT_EQ(m->next_hsync, c.want_hsync);
    EXPECT_EQ(m->frame_start, c.want_frame_start);
    EXPECT_EQ(m->line_start, c.want_line_start);
    EXPECT_EQ(m->tv_line, c.want_tv_line);
    EXPECT_EQ(m->nmi_wait, c.want_wait);
    EXPECT_EQ(m->line_counter, 5U);
    EXPECT_EQ(m->line_pixels, std::min<std::uint64_t>(c.t - m->line_start, 208) * 2);
    EXPECT_TRUE(m->cpu.int_line);
  }
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
