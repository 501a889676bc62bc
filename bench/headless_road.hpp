#pragma once
// The headless road as the command line runs it, timed in wall and processor seconds: the
// session runs the machine on a thread of its own, so the process's processor time counts
// both it and the thread that waits for the frames.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <expected>
#include <utility>

#include "tools/headless_run.hpp"

namespace plena::bench {

inline double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct RoadRun {
  std::expected<cli::HeadlessResult, SessionError> result;
  double seconds = 0;
  double cpu = 0;
};

inline RoadRun time_headless_road(SessionConfig config, std::uint64_t frames) {
  const double cpu_start = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  auto result =
      cli::run_headless(std::move(config), cli::HeadlessRequest{frames, std::nullopt}, cli::headless_timeout_ms);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return RoadRun{std::move(result), seconds, process_cpu_seconds() - cpu_start};
}

}  // namespace plena::bench
