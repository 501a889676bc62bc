// Time of the native chrome's refresh decision for a model that changed nothing: the menus,
// toolbar and status parts built and compared with the last ones (target under 1 ms). On
// Windows the refresh adds only two reads of the volume slider to this.
#include <benchmark/benchmark.h>

#include "frontend/win32/chrome_plan.hpp"

namespace {

using plena::frontend::UiModel;
using plena::frontend::win32::ChromeBars;

void chrome_refresh_unchanged(benchmark::State& state) {
  UiModel model;
  model.machine_name = "ZX Spectrum 48K";
  model.content_name = "juego.tzx";
  model.recent_files = {"uno.tap", "dos.tzx", "tres.z80", "cuatro.sna", "cinco.dsk"};
  model.fps = 50;
  ChromeBars bars;
  bars.refresh(model, 96);
  for (auto _ : state) {
    const auto plan = bars.refresh(model, 96);
    benchmark::DoNotOptimize(plan.volume);
    if (plan.menu || plan.toolbar || plan.status_changed) state.SkipWithError("an unchanged model rebuilt a bar");
  }
}
BENCHMARK(chrome_refresh_unchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
