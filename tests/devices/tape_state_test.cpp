/*
 * Saves a deck in mid-tape, loads the bytes into a second one and checks that both go on alike,
 * then changes single bytes to see what a load refuses and what it rewinds. The blocks are not
 * restored from the state, so each copy gets the same tape first. The order is load_state, the
 * reader's finish, then resume_after_load, which leaves the position consistent with the tape.
 */
#include <gtest/gtest.h>

#include "devices/tape_player.hpp"

namespace plena {
namespace {

using namespace media;

// 0x55 alternates the two symbols. Both have two pulses, so a pulse index of 1 is inside either
// symbol and 2 is already outside.
GeneralBlock two_pulse_symbols() {
  GeneralBlock g;
  g.data_symbols = {{0, {100, 200}}, {0, {300, 400}}};
  g.symbol_count = 8;
  g.bits_per_symbol = 1;
  g.data_stream = {0x55};
  return g;
}

// Nine blocks, and the tests rely on their places: the general block is at index 7, and 9 is the
// end of the tape.
Tape every_kind() {
  FramedDataBlock framed;
  framed.zero_pulses_per_bit = 2;
  framed.one_pulses_per_bit = 4;
  framed.data = {1, 2};
  return {DataBlock{},   ToneBlock{10, 4}, PulsesBlock{{1, 2}}, DirectBlock{5, 0, 8, {0xF0}},
          PauseBlock{1}, StopBlock{},      LevelBlock{1},       two_pulse_symbols(),
          framed};
}

std::vector<std::uint8_t> saved(TapePlayer& player) {
  sdk::StateWriter writer;
  player.save_state(writer);
  return *writer.finish();
}

// Replaces one payload byte of a saved "tape" block (after its 11-byte header).
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> state, std::size_t payload_offset, std::uint8_t value) {
  // at() throws if an offset lies outside the state, so a wrong offset cannot pass unnoticed.
  state.at(11 + payload_offset) = value;
  return state;
}

TEST(TapeState, RoundTripsIn71Bytes) {
  TapePlayer player;
  player.clock_hz = 3'546'900;
  player.set_blocks(every_kind());
  player.play(0);
  player.catch_up(3'000);
  const auto state = saved(player);
  ASSERT_EQ(state.size(), 1u + 4 + 2 + 4 + 71);

  TapePlayer copy;
  copy.clock_hz = 3'546'900;
  copy.set_blocks(every_kind());
  sdk::StateReader reader(state);
  copy.load_state(reader);
  ASSERT_TRUE(reader.finish());
  copy.resume_after_load();
  EXPECT_EQ(saved(copy), state);
  EXPECT_EQ(copy.block, player.block);
  EXPECT_EQ(copy.phase, player.phase);
  // Both decks go on alike.
  player.catch_up(50'000);
  copy.catch_up(50'000);
  EXPECT_EQ(saved(copy), saved(player));
}

TEST(TapeState, InconsistentPositionsRewind) {
  TapePlayer player;
  player.set_blocks(every_kind());
  player.seek_block(7);
  player.play(0);
  player.catch_up(0);
  // The catch-up at 0 applied the keep event and the symbol's zero-length start edge. This one
  // applies the edge at 100, and the 200 left over is carried into the second symbol.
  player.catch_up(player.next_edge);  // inside the second data symbol: "pulse" 1
  ASSERT_EQ(player.block, 7u);
  const auto state = saved(player);
  // Offsets of the first byte of each field in the payload. Numbers have their low byte first, so
  // writing 9 at block gives block 9.
  constexpr std::size_t phase = 10, pending = 23, pending_length = 41, pulse = 54, block = 2;
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    bool rewinds;
  };
  const Case cases[] = {
      {"unchanged", phase, 4, false},
      {"phase 9", phase, 9, true},
      {"pending 5", pending, 5, true},
      {"pending_length 3", pending_length, 3, true},
      {"block past the end", block, 10, true},
      {"block at the end", block, 9, false},
      {"pulse at the symbol's count", pulse, 2, true},
      {"pulse past the symbol", pulse, 200, true},
      {"pulse inside the symbol", pulse, 1, false},
  };
  for (const Case& c : cases) {
    TapePlayer copy;
    copy.set_blocks(every_kind());
    const auto bytes = patched(state, c.offset, c.value);
    sdk::StateReader reader(bytes);
    copy.load_state(reader);
    const auto outcome = reader.finish();
    // A position that does not fit the tape is no read error: finish succeeds, and the deck is
    // found rewound after resume_after_load.
    ASSERT_TRUE(outcome) << c.what << ": " << outcome.error();
    copy.resume_after_load();
    if (c.rewinds) {
      EXPECT_EQ(copy.block, 0u) << c.what;
      EXPECT_EQ(copy.phase, TapePhase::start) << c.what;
      EXPECT_FALSE(copy.playing) << c.what;
      EXPECT_EQ(copy.pending, PulseCode::keep) << c.what;
    } else {
      EXPECT_EQ(copy.block, c.offset == block ? c.value : 7u) << c.what;
      // The end of the tape is a valid position and is kept, but there is nothing left to play
      // there.
      EXPECT_EQ(copy.playing, copy.block < 9) << c.what;
    }
  }
}

TEST(TapeState, BadFlagsAndShortDataLeaveTheDeckAlone) {
  TapePlayer player;
  player.set_blocks(every_kind());
  player.play(0);
  const auto state = saved(player);
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  auto short_state = state;
  short_state.resize(short_state.size() - 8);
  // Byte 7 is the low byte of the length in the header, after 1 + 4 + 2 bytes. 71 - 8 leaves 63
  // bytes, which end right after the paused flag at offset 62, so the next field is the one
  // reported.
  short_state[7] = 63;  // the block says 63 bytes
  const Case cases[] = {
      {patched(state, 0, 2), "estado incompleto: bloque 'tape', campo 'playing'"},
      {patched(state, 62, 7), "estado incompleto: bloque 'tape', campo 'paused'"},
      {short_state, "estado incompleto: bloque 'tape', campo 'paused_remaining'"},
  };
  for (const Case& c : cases) {
    TapePlayer copy;
    copy.set_blocks(every_kind());
    // Block 3 and stopped differ from the saved deck, which plays at block 0, so a load that
    // stored some fields before failing would show.
    copy.seek_block(3);
    sdk::StateReader reader(c.bytes);
    copy.load_state(reader);
    const auto outcome = reader.finish();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), c.message);
    EXPECT_EQ(copy.block, 3u);
    EXPECT_FALSE(copy.playing);
  }
}

}  // namespace
}  // namespace plena
