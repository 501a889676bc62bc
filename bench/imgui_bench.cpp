// Time of one drawn-interface frame with everything of the chrome shown, rendered by the
// software renderer into a 1024x768 window of the offscreen driver.
#include <benchmark/benchmark.h>

#include "support/imgui_driver.hpp"

namespace {

using plena::frontend::UiModel;
using plena::test::ImGuiDriver;

void imgui_full_frame(benchmark::State& state) {
  ImGuiDriver driver;
  if (!driver.ok()) {
    state.SkipWithError(driver.error().c_str());
    return;
  }
  UiModel model;
  model.machine_name = "ZX Spectrum 48K";
  model.content_name = "juego.tzx";
  model.fps = 50;
  model.paused = true;
  model.status_bar_visible = true;
  model.about_text = "Plenumbra 0.1.0\nEmulador de computadoras y consolas.";
  driver.ui().keys_open = true;
  driver.ui().about_open = true;
  for (auto _ : state) benchmark::DoNotOptimize(driver.frame(model));
}
BENCHMARK(imgui_full_frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
