#include <cstddef>
#include <cstdint>

#include "devices/tape_player.hpp"
#include "media/tzx_file.hpp"

// A tape that reads must also play: every block through a deck at 3.5 MHz, for a bounded
// number of events.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto tape = plena::media::read_tzx(std::span(data, size), "fuzz.tzx");
  if (!tape) return 0;
  for (const auto& block : *tape) (void)plena::describe_tape_block(block);
  plena::TapePlayer player;
  player.set_blocks(std::move(*tape));
  std::uint64_t now = 0;
  for (int events = 0; events < 200'000 && player.block < player.blocks.size(); ++events) {
    if (!player.playing) player.play(now);
    if (!player.playing) break;
    now = player.next_edge;
    player.catch_up(now);
  }
  return 0;
}
