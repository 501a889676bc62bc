#pragma once
// What the machine benchmarks share: timing a run of whole frames and printing frames per
// second and the multiple of real time (emulated T-states per wall second over the
// machine's clock).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace plena::bench {

struct FrameRun {
  std::uint64_t frames = 0;
  std::uint64_t tstates = 0;
  double seconds = 0;
};

// Runs `frames` frames through run_frame(), reading the machine's T-state count before and
// after with tstates().
template <class RunFrame, class TStates>
FrameRun time_frames(std::uint64_t frames, RunFrame&& run_frame, TStates&& tstates) {
  const std::uint64_t first = tstates();
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < frames; ++i) run_frame();
  FrameRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.frames = frames;
  run.tstates = tstates() - first;
  return run;
}

inline void print_frame_run(const char* machine, const std::string& rom, const FrameRun& run, double clock_hz) {
  const double per_second = static_cast<double>(run.frames) / run.seconds;
  const double real_time = static_cast<double>(run.tstates) / run.seconds / clock_hz;
  std::printf("%s (%s): %llu frames in %.3f s = %.0f frames/s, %.1fx real time\n", machine, rom.c_str(),
              static_cast<unsigned long long>(run.frames), run.seconds, per_second, real_time);
}

// A file of the test data folder (PLENUMBRA_TESTDATA, else the build's default), or none.
inline std::optional<std::vector<std::uint8_t>> read_testdata(const std::filesystem::path& relative) {
  const char* env = std::getenv("PLENUMBRA_TESTDATA");
  const std::filesystem::path path = std::filesystem::path(env != nullptr ? env : PLENA_TESTDATA_DEFAULT) / relative;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace plena::bench
