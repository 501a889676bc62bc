/*
 * Plays small hand-made tapes through the deck and checks its pulse stream, its event times and
 * its position on the tape. The pulse tests pull next_pulse directly and see lengths in T-states
 * of the 3.5 MHz reference. The deck tests call set_blocks, then play, then catch_up with times
 * that do not go backwards, and read the public fields between calls. A pulse is a length followed
 * by what happens to the level at its end, so a change at the very start of a block has length 0.
 */
#include "devices/tape_player.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace plena {
namespace {

using namespace media;
using Pulse = std::pair<std::uint32_t, PulseCode>;
constexpr auto T = PulseCode::toggle;
constexpr auto L = PulseCode::low;
constexpr auto H = PulseCode::high;
constexpr auto K = PulseCode::keep;
constexpr auto S = PulseCode::stop;

// Pulls the pulses without play(), so the opening keep event is not in the list. The normal end is
// next_pulse returning false; the cap ends the loop if a block goes on giving pulses.
std::vector<Pulse> pulses_of(TapeBlock block, std::size_t max = 1000) {
  TapePlayer player;
  player.set_blocks({std::move(block)});
  std::vector<Pulse> out;
  std::uint32_t length = 0;
  PulseCode code{};
  while (out.size() < max && player.next_pulse(length, code)) out.emplace_back(length, code);
  return out;
}

// A data bit is two such toggles: with the lengths of pure_data a 1 bit is repeated(1710, 2) and a
// 0 bit repeated(855, 2).
std::vector<Pulse> repeated(std::uint32_t length, std::size_t count) { return std::vector<Pulse>(count, {length, T}); }

std::vector<Pulse> joined(std::initializer_list<std::vector<Pulse>> parts) {
  std::vector<Pulse> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The pilot and syncs keep the values of a new DataBlock, which play nothing. used_bits applies to
// the last byte only and counts from its top bit, so {0x80, 0x80} with one used bit plays 8 + 1
// bits.
DataBlock pure_data(std::vector<std::uint8_t> data, std::uint8_t used_bits, std::uint16_t pause_ms = 0) {
  DataBlock b;
  b.zero_pulse = 855;
  b.one_pulse = 1710;
  b.used_bits = used_bits;
  b.pause_ms = pause_ms;
  b.data = std::move(data);
  return b;
}

TEST(TapePulses, Kinds) {
  DataBlock full = pure_data({0x80}, 8, 2);
  full.pilot_pulse = 0;  // given as 1
  full.pilot_count = 2;
  full.sync1 = 667;
  full.sync2 = 735;

  GeneralBlock general;
  // Each symbol is a start flag and its pulse lengths: 0 toggles at the start, 2 forces low and 3
  // forces high. The stream 0x40 is read from the top bit, so it plays symbol 0, then symbol 1.
  // The 200 of symbol 0 has no edge of its own: it becomes the length before symbol 1 goes high,
  // hence {200, H}.
  general.data_symbols = {{0, {100, 200}}, {3, {300}}};
  general.symbol_count = 2;
  general.bits_per_symbol = 1;
  general.data_stream = {0x40};
  general.pause_ms = 1;

  GeneralBlock pilot_only;
  pilot_only.pilot_symbols = {{2, {50}}};
  // Symbol 0 played twice. Its forced low comes at the start of each repeat, at 0 and again after
  // 50, and a toggle closes the last pulse.
  pilot_only.pilot_stream = {{0, 2}};

  FramedDataBlock framed;
  framed.zero_pulse = 10;
  framed.one_pulse = 5;
  // A 0 bit and a 1 bit take the same 20 T-states here but differ in their number of pulses. Byte
  // 0x01 goes out low bit first, so its four short pulses come right after the start bit, followed
  // by 14 long ones for the seven zeros.
  framed.zero_pulses_per_bit = 2;
  framed.one_pulses_per_bit = 4;
  framed.leading_bits = 1;
  framed.leading_value = 0;
  framed.trailing_bits = 2;
  framed.trailing_value = 1;
  framed.pilot_pulse = 7;
  framed.pilot_count = 1;
  framed.data = {0x01};

  struct Case {
    const char* what;
    TapeBlock block;
    std::vector<Pulse> pulses;
  };
  const Case cases[] = {
      {"no pilot, no syncs: the first data pulse first", pure_data({0x80}, 8),
       joined({repeated(1710, 2), repeated(855, 14)})},
      {"used_bits 0 plays one bit", pure_data({0x80, 0x80}, 0),
       joined({repeated(1710, 2), repeated(855, 14), repeated(1710, 2)})},
      {"used_bits 9 plays eight", pure_data({0x00}, 9), repeated(855, 16)},
      {"used_bits 3", pure_data({0xA0}, 3), joined({repeated(1710, 2), repeated(855, 2), repeated(1710, 2)})},
      {"pilot, syncs, data, pause", full,
       joined({repeated(1, 2), {{667, T}, {735, T}}, repeated(1710, 2), repeated(855, 14), {{7000, L}}})},
      {"empty data block with a pause", pure_data({}, 8, 1), {{3500, L}}},
      {"tone", ToneBlock{0, 3}, repeated(1, 3)},
      {"pulses", PulsesBlock{{5, 0, 6}}, {{5, T}, {1, T}, {6, T}}},
      {"pause 0 stops", PauseBlock{0}, {{0, S}}},
      {"pause 1 ms", PauseBlock{1}, {{3500, L}}},
      {"stop", StopBlock{}, {{0, S}}},
      {"level high", LevelBlock{1}, {{0, H}}},
      {"level low", LevelBlock{0}, {{0, L}}},
      {"direct, one sample", DirectBlock{100, 2, 1, {0x80}}, {{0, H}, {100, K}, {7000, L}}},
      {"direct, three samples, no pause", DirectBlock{0, 0, 3, {0x40}}, {{0, L}, {1, H}, {1, L}, {1, K}}},
      {"direct, empty with a pause", DirectBlock{100, 1, 8, {}}, {{3500, L}}},
      {"general: the last pulse carried into the next symbol",
       general,
       {{0, T}, {100, T}, {200, H}, {300, T}, {3500, L}}},
      {"general: pilot runs", pilot_only, {{0, L}, {50, L}, {50, T}}},
      {"general with nothing", GeneralBlock{}, {}},
      {"framed: start bit, LSB first, stop bits", framed,
       joined({{{7, T}}, repeated(10, 2), repeated(5, 4), repeated(10, 14), repeated(5, 8)})},
  };
  // The expected lists are written at 3500 T-states per millisecond, so a 2 ms pause is {7000, L}.
  // In direct blocks the samples are levels, high bit first, and a keep event gives the last
  // sample its length without changing the level.
  for (const Case& c : cases) EXPECT_EQ(pulses_of(c.block), c.pulses) << c.what;
}

// next_pending_length tells which data pulse was just given: 2 for the length of a 1 bit, 1 for
// that of a 0 bit. The top two bits of 0x80 are 1 and 0, two pulses each, hence 2, 2, 1, 1. When
// both lengths are equal the pulse cannot tell the bits apart and the class is 0.
TEST(TapePulses, DataPulseLengthClass) {
  TapePlayer player;
  player.set_blocks({pure_data({0x80}, 2)});
  std::uint32_t length = 0;
  PulseCode code{};
  std::vector<std::uint8_t> classes;
  while (player.next_pulse(length, code)) classes.push_back(player.next_pending_length);
  EXPECT_EQ(classes, (std::vector<std::uint8_t>{2, 2, 1, 1}));
  DataBlock equal = pure_data({0x80}, 1);
  equal.one_pulse = equal.zero_pulse;
  player.set_blocks({equal});
  ASSERT_TRUE(player.next_pulse(length, code));
  EXPECT_EQ(player.next_pending_length, 0);
}

// A ROM trap records a block at the end of the tape: a tape at its end (a blank one, one
// played out) then stands after the new block; one wound back stays where it was.
TEST(TapePlayer, ARecordedBlockLeavesATapeAtItsEndAfterIt) {
  // With no blocks, index 0 is already the end, so each append moves the deck on: 0 to 1, then 1
  // to 2. The second deck stands at 0 of one block, which is not its end.
  TapePlayer blank;
  blank.set_blocks({});
  blank.append_block(pure_data({0x00}, 8));
  blank.append_block(pure_data({0xFF}, 8));
  EXPECT_EQ(blank.blocks.size(), 2u);
  EXPECT_EQ(blank.block, 2u);
  EXPECT_FALSE(blank.playing);

  TapePlayer wound_back;
  wound_back.set_blocks({pure_data({0x01}, 8)});
  wound_back.append_block(pure_data({0x02}, 8));
  EXPECT_EQ(wound_back.blocks.size(), 2u);
  EXPECT_EQ(wound_back.block, 0u);
}

TEST(TapePlayer, PlayStartsWithOneKeepEventAndNoEdge) {
  TapePlayer player;
  player.set_blocks({ToneBlock{100, 2}});
  // play() schedules a keep event at the given time instead of an edge. Applying it at 50 counts
  // as one event and fetches the first pulse, due at 50 + 100.
  player.play(50);
  EXPECT_TRUE(player.playing);
  EXPECT_EQ(player.next_edge, 50u);
  EXPECT_EQ(player.pending, K);
  player.catch_up(50);
  EXPECT_FALSE(player.level);
  EXPECT_EQ(player.natural_edges, 1u);
  EXPECT_EQ(player.next_edge, 150u);
  player.catch_up(250);
  EXPECT_FALSE(player.level);  // two toggles
  EXPECT_EQ(player.last_change, 250u);
  EXPECT_FALSE(player.playing);  // ran out
  EXPECT_EQ(player.block, 1u);
}

// 2168 × 3,546,900 / 3,500,000 is 2197 cycles with 179,200 left over. The remainder is added to
// the next pulse; without it the deck would fall one cycle behind by the 20th pulse, where 20 ×
// 179,200 first passes 3,500,000.
TEST(TapePlayer, ClockConversionKeepsTheRemainder) {
  TapePlayer player;
  player.clock_hz = 3'546'900;
  player.set_blocks({ToneBlock{2168, 2}});
  player.play(0);
  player.catch_up(0);
  EXPECT_EQ(player.next_edge, 2197u);
  EXPECT_EQ(player.remainder, 179'200u);
  player.catch_up(2197);
  EXPECT_EQ(player.next_edge, 2197u + 2197u);
  EXPECT_EQ(player.remainder, 358'400u);
}

// What an owner can read of the deck after a catch-up.
auto deck_of(const TapePlayer& p) {
  // The remainder and the pulse counters are compared along with the level: a fast path that got
  // them wrong could still match now and part from the yardstick some edges later.
  return std::tuple(p.playing, p.level, p.block, p.phase, p.counter, p.next_edge, p.pending, p.last_change, p.remainder,
                    p.pending_length, p.natural_edges, p.pulse);
}

// The catch-up as the deck is defined, one event at a time: the yardstick for the player's
// own loop, which may take a run of edges in one step.
void catch_up_edge_by_edge(TapePlayer& p, std::uint64_t now) {
  while (p.playing && now >= p.next_edge) {
    // last_change takes the time of the edge, not now, so a late catch-up still dates it
    // correctly. A forced level that the deck already has is no change and leaves last_change
    // alone.
    if (p.pending == T) {
      p.level = !p.level;
      p.last_change = p.next_edge;
    } else if ((p.pending == L || p.pending == H) && p.level != (p.pending == H)) {
      p.level = p.pending == H;
      p.last_change = p.next_edge;
    }
    // Counts every applied event, keep and stop included, whether or not the level moved.
    ++p.natural_edges;
    // A stop returns before advance(), so nothing is fetched beyond it until the deck is played
    // again. When the tape simply runs out, it is advance() that clears playing.
    if (p.pending == S) {
      p.playing = false;
      return;
    }
    p.advance();
  }
}

// Long runs of equal edges (zero lengths play as one T-state) read the same whether the
// deck is caught up often, seldom or once at the end.
TEST(TapePlayer, RunsOfEqualEdgesCatchUpAsEdgeByEdge) {
  DataBlock pilot = pure_data({0x5A, 0xC3}, 8);
  pilot.pilot_pulse = 0;
  pilot.pilot_count = 5001;
  // As long as a pilot pulse, which plays as 1, so the run of equal edges goes on across the
  // change from pilot to sync.
  pilot.sync1 = 1;
  // With equal bit lengths the data is one long run too: 399 × 8 + 3 bits, or 6390 pulses of one
  // T-state.
  DataBlock flat = pure_data(std::vector<std::uint8_t>(400, 0xA5), 3, 1);
  flat.zero_pulse = flat.one_pulse = 0;
  FramedDataBlock framed;
  framed.pilot_count = 4001;
  framed.zero_pulse = 7;
  framed.one_pulse = 9;
  framed.data = {0x81};
  const Tape tape = {ToneBlock{0, 65535}, ToneBlock{3, 999}, pilot, flat, framed, LevelBlock{1}, ToneBlock{2168, 3}};

  // Below 3.5 MHz a one T-state pulse can take no cycle at all: at 3.25 MHz the first gives 0
  // cycles and remainder 3,250,000, so several events may fall due at the same time.
  for (const std::uint64_t clock : {3'500'000u, 4'000'000u, 3'250'000u, 3'546'900u, 3'579'545u}) {
    TapePlayer yardstick, often, seldom, once;
    for (TapePlayer* p : {&yardstick, &often, &seldom, &once}) {
      p->clock_hz = clock;
      p->set_blocks(tape);
      p->play(0);
    }
    std::uint64_t now = 0;
    // The yardstick moves one cycle at a time and sets the end of the test. The others are
    // compared only at cycles where they have just been caught up, since between catch-ups their
    // fields are out of date.
    for (; yardstick.playing; ++now) {
      catch_up_edge_by_edge(yardstick, now);
      if (now % 16 == 0) {
        often.catch_up(now);
        ASSERT_EQ(deck_of(often), deck_of(yardstick)) << clock << " at " << now;
      }
      if (now % 7919 == 0) {
        seldom.catch_up(now);
        ASSERT_EQ(deck_of(seldom), deck_of(yardstick)) << clock << " at " << now;
      }
    }
    // now is here one past the cycle in which the yardstick stopped, so this catch-up covers the
    // whole tape, and for the deck named once it is the only one.
    for (TapePlayer* p : {&often, &seldom, &once}) {
      p->catch_up(now);
      EXPECT_EQ(deck_of(*p), deck_of(yardstick)) << clock;
    }
    EXPECT_EQ(yardstick.block, tape.size());
  }

  // On the reference clock each zero-length pulse lasts one cycle.
  TapePlayer tone;
  tone.set_blocks({ToneBlock{0, 65535}});
  tone.play(0);
  tone.catch_up(65534);
  EXPECT_EQ(tone.natural_edges, 65535u);  // the first event and 65534 edges
  EXPECT_FALSE(tone.level);
  EXPECT_EQ(tone.last_change, 65534u);
  EXPECT_EQ(tone.next_edge, 65535u);
  // The last pulse has already been fetched as pending, so the counter is one ahead of the edges
  // applied.
  EXPECT_EQ(tone.counter, 65535u);
}

TEST(TapePlayer, PausesHoldThenDropTheLevelAndZeroStops) {
  TapePlayer player;
  player.set_blocks({LevelBlock{1}, PauseBlock{1}, PauseBlock{0}, ToneBlock{10, 1}});
  player.play(0);
  // The high level starts at 0 and the pause holds it for 3500 T-states, so 3499 is the last time
  // it reads high. At 3500 the drop and the zero-length stop are both applied.
  player.catch_up(3499);
  EXPECT_TRUE(player.level);
  player.catch_up(3500);
  EXPECT_FALSE(player.level);
  EXPECT_EQ(player.last_change, 3500u);
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(player.block, 2u);
  // The deck still stands on the pause that stopped it. Playing again goes past it rather than
  // stopping there a second time, and the 10 T-state tone ends the tape at 4010.
  player.play(4000);
  player.catch_up(4010);
  EXPECT_EQ(player.block, 4u);
}

TEST(TapePlayer, RomBlocksStopOnlyWhenRunInto) {
  DataBlock rom = pure_data({0xFF}, 8);
  rom.rom_timing = true;
  TapePlayer player;
  player.stop_at_rom_blocks = true;
  player.set_blocks({rom, ToneBlock{10, 1}, rom});
  // The ROM block under the head plays although the stop is switched on; only the one reached
  // after the tone stops the deck, at its start, ready for a trap.
  player.play(0);
  player.catch_up(1'000'000);
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(player.block, 2u);
  EXPECT_EQ(player.phase, TapePhase::start);
  // A trap copies the block and moves on: the tape then runs out.
  player.finish_block(true);
  EXPECT_EQ(player.block, 3u);
}

TEST(TapePlayer, FinishBlockPlaysTheRomBlocksPause) {
  DataBlock rom = pure_data({0xFF}, 8, 1);
  rom.rom_timing = true;
  TapePlayer player;
  player.set_blocks({rom, ToneBlock{10, 1}});
  // With true the deck goes to the block's own pause and stays on block 0 while giving it; with
  // false it goes straight to the next block.
  player.finish_block(true);
  EXPECT_EQ(player.phase, TapePhase::pause);
  std::uint32_t length = 0;
  PulseCode code{};
  ASSERT_TRUE(player.next_pulse(length, code));
  EXPECT_EQ(std::make_pair(length, code), std::make_pair(3500u, L));
  player.finish_block(false);
  EXPECT_EQ(player.block, 1u);
  EXPECT_TRUE(player.boundary);
}

TEST(TapePlayer, MotorPauseResumesTheInterruptedPulse) {
  TapePlayer player;
  player.set_blocks({ToneBlock{100, 3}});
  player.play(0);
  player.catch_up(130);
  // The pulse that began at 100 is due at 200, so 70 T-states are left. Playing again at 1000
  // schedules the same toggle at 1070, with no new keep event in between.
  player.pause_at(130);
  EXPECT_TRUE(player.paused);
  EXPECT_EQ(player.paused_remaining, 70u);
  player.play(1000);
  EXPECT_EQ(player.next_edge, 1070u);
  EXPECT_EQ(player.pending, T);
}

TEST(TapePlayer, SeekAndEject) {
  TapePlayer player;
  player.set_blocks({ToneBlock{1, 1}, ToneBlock{1, 1}});
  // The index just past the last block is refused, although a deck that has run out stands there.
  EXPECT_FALSE(player.seek_block(2));
  EXPECT_TRUE(player.seek_block(1));
  EXPECT_EQ(player.block, 1u);
  player.eject();
  EXPECT_FALSE(player.inserted);
  EXPECT_TRUE(player.blocks.empty());
  player.play(0);
  EXPECT_FALSE(player.playing);
}

TEST(DescribeTapeBlock, Table) {
  DataBlock rom = pure_data({0xFF, 0x00}, 8, 1000);
  rom.rom_timing = true;
  rom.pilot_pulse = 2168;
  rom.pilot_count = 3223;
  rom.sync1 = 667;
  rom.sync2 = 735;
  DataBlock turbo = rom;
  turbo.rom_timing = false;
  DataBlock pure = pure_data({0xFF}, 4);
  FramedDataBlock framed;
  framed.pilot_pulse = 10;
  framed.pilot_count = 35;
  framed.zero_pulse = 100;
  framed.one_pulse = 50;
  framed.zero_pulses_per_bit = 2;
  framed.one_pulses_per_bit = 4;
  framed.leading_bits = 1;
  framed.trailing_bits = 2;
  framed.trailing_value = 1;
  framed.data = {0x0F};
  struct Case {
    TapeBlock block;
    std::string_view name;
    std::uint64_t bytes, ms;
  };
  // rom: 6,987,464 + 1402 + 3,500,000 + 2 × (8 × 1710 + 8 × 855) = 10,529,906 T.
  const Case cases[] = {
      {ToneBlock{2168, 3223}, "tone", 0, 1997},
      {ToneBlock{3500, 1}, "tone", 0, 1},
      {ToneBlock{3501, 1}, "tone", 0, 2},
      {rom, "data", 2, 3009},
      {turbo, "turbo", 2, 3009},
      {pure, "pure_data", 1, 4},
      {PulsesBlock{{3000, 501}}, "pulses", 0, 2},
      {DirectBlock{79, 1, 3, {0xFF, 0xFF}}, "direct", 2, 2},
      {PauseBlock{7}, "pause", 0, 7},
      {StopBlock{}, "stop", 0, 0},
      {LevelBlock{1}, "level", 0, 0},
      {GeneralBlock{1, {{0, {10}}}, {{0, 350}}, {{0, {1}}, {0, {2, 3}}}, 8, 1, {0x0F}}, "general", 1, 3},
      {framed, "data", 1, 1},
  };
  // Times are rounded up to whole milliseconds and include the pause. The direct block has 8 + 3
  // samples of 79, or 869, plus 3500 makes 4369 T-states: 2 ms. The general block has 3500 of
  // pilot, 4 × 1 + 4 × 5 of data and 3500 of pause: 7024, so 3 ms.
  for (const Case& c : cases) {
    const TapeBlockInfo info = describe_tape_block(c.block);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.bytes, c.bytes) << c.name;
    EXPECT_EQ(info.ms, c.ms) << c.name;
  }
}

}  // namespace
}  // namespace plena
