#pragma once
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/options.hpp"
#include "session/launcher.hpp"
#include "session/session_config.hpp"
#include "tools/headless_run.hpp"
#include "util/log.hpp"

namespace plena::cli {

// Seconds of the machine's time as frames, rounded to nearest with ties to even; 0 when
// the refresh rate is not positive.
std::uint64_t seconds_to_frames(std::uint64_t seconds, double refresh_hz);

// The capture's JSON record, members in this order; "stop" only when the run was told a
// stop point.
nlohmann::ordered_json capture_record(std::string_view machine_id, const HeadlessResult& result, bool with_stop);

// Runs the frames of the setup's machine without a window and writes the capture.
// Returns the exit code. The launcher names another machine for a content the machine
// refuses.
int run_headless_road(const Options& options, Logger& logger, SessionSetup setup, const Launcher& launcher);

}  // namespace plena::cli
