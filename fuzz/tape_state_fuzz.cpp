/*
 * Builds a short tape of many block kinds, loads fuzzed player state over it and steps the deck
 * from edge to edge. The tape goes in before the state, so a loaded position is played against
 * real blocks.
 */
#include <cstddef>
#include <cstdint>

#include "devices/tape_player.hpp"

namespace {

plena::media::Tape every_kind() {
  using namespace plena::media;
  GeneralBlock general;
  general.pilot_symbols = {{0, {100, 200}}};
  general.pilot_stream = {{0, 3}};
  general.data_symbols = {{1, {10}}, {3, {20, 30, 40}}, {2, {}}};
  general.symbol_count = 12;
  general.bits_per_symbol = 2;
  // Twelve symbols of 2 bits fill these three bytes; 0x1B holds the values 0, 1, 2 and 3, while
  // data_symbols has entries 0 to 2.
  general.data_stream = {0x1B, 0x6C, 0x90};
  general.pause_ms = 1;
  FramedDataBlock framed;
  framed.pilot_pulse = 3;
  framed.pilot_count = 4;
  framed.zero_pulses_per_bit = 2;
  framed.one_pulses_per_bit = 4;
  framed.leading_bits = 1;
  framed.trailing_bits = 2;
  framed.trailing_value = 1;
  framed.pause_ms = 1;
  framed.data = {0x5A, 0xA5};
  DataBlock data;
  data.pilot_pulse = 5;
  data.pilot_count = 3;
  data.sync1 = 2;
  data.sync2 = 3;
  data.zero_pulse = 4;
  data.one_pulse = 8;
  data.used_bits = 5;
  data.pause_ms = 1;
  data.data = {0xFF, 0x0F};
  data.rom_timing = true;
  return {data,
          ToneBlock{6, 5},
          PulsesBlock{{1, 2, 3}},
          DirectBlock{7, 1, 3, {0xA0, 0x40}},
          PauseBlock{1},
          LevelBlock{1},
          general,
          framed,
          StopBlock{},
          PauseBlock{0},
          data};
}

}  // namespace

// A deck holding a tape of every kind takes the input as its "tape" state, resumes and plays.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plena::TapePlayer player;
  player.clock_hz = 3'546'900;
  player.stop_at_rom_blocks = (size & 1) != 0;
  player.set_blocks(every_kind());
  plena::sdk::StateReader reader(std::span(data, size));
  player.load_state(reader);
  player.resume_after_load();
  std::uint64_t now = player.next_edge;
  for (int events = 0; events < 20'000; ++events) {
    if (!player.playing) player.play(now);
    if (!player.playing) break;
    // Time moves on by at least one tick per pass, even when a loaded next_edge is not later than
    // now: with both at 500, the deck catches up to 501.
    now = player.next_edge > now ? player.next_edge : now + 1;
    player.catch_up(now);
  }
  return 0;
}
