// Time of the native tape recorder's status update when the deck reports what it reported
// last frame, on a tape of 1,000 blocks (target under 50 µs). The window refreshes only
// when the model says the status changed; should it, the list plan and the display content
// say what the refresh would touch, and an unchanged status must touch neither.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/win32/tape_window_plan.hpp"

namespace {

using namespace plena::frontend;
using namespace plena::frontend::win32;

std::vector<plena::MediaBlockInfo> thousand_blocks() {
  std::vector<plena::MediaBlockInfo> blocks;
  for (std::uint64_t i = 0; i < 1000; ++i) {
    const bool header = i % 2 == 0;
    blocks.push_back({header ? plena::MediaBlockKind::header : plena::MediaBlockKind::data,
                      header ? std::optional<std::uint8_t>(3) : std::nullopt, "bloque " + std::to_string(i / 2),
                      header ? 19u : 6912u, header ? 1000u : 15000u});
  }
  return blocks;
}

TapeStatus playing_status() {
  TapeStatus status;
  status.has_recorder = true;
  status.has_tape = true;
  status.name = "cinta larga.tzx";
  status.playing = true;
  status.current_block = 500;
  status.block_count = 1000;
  status.options = {true, false, true, false, std::nullopt};
  return status;
}

void tape_status_unchanged(benchmark::State& state) {
  TapeRecorderModel model;
  model.clear();
  model.set_blocks(thousand_blocks());
  const TapeStatus status = playing_status();
  model.set_status(status);
  const std::vector<std::uint64_t> shown_rows = model.rows;
  const std::optional<std::uint64_t> prefixed_row = model.current_row();
  const TapeDisplayContent shown_display = tape_display_content(model);
  for (auto _ : state) {
    if (!model.set_status(status)) continue;
    const TapeListPlan plan = plan_tape_list(false, shown_rows, model.rows, prefixed_row, model.current_row());
    if (plan.refill || !plan.rewrite.empty() || tape_display_content(model) != shown_display) {
      state.SkipWithError("an unchanged status touched the list or the display");
      break;
    }
  }
}
BENCHMARK(tape_status_unchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
