/*
 * Carries out a run without a window, from checked output names to the written capture and the
 * exit code. The names and the trace file are settled first, then the configuration is moved into
 * run_headless, the trace is closed, and only then is the result or its error looked at. What is
 * needed after the run is therefore copied out of the configuration before the move. Failures end
 * in an exit code, and success writes the picture with the JSON record built by capture_record.
 */
#include "app/headless_road.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "app/attach_trace.hpp"
#include "app/exit_codes.hpp"
#include "app/messages.hpp"
#include "tools/capture.hpp"
#include "util/path_text.hpp"

namespace plena::cli {

std::uint64_t seconds_to_frames(std::uint64_t seconds, double refresh_hz) {
  // Written as a negated comparison so that a NaN rate also gives 0.
  if (!(refresh_hz > 0.0)) return 0;
  // In the default rounding mode, 3 seconds at 50.08 Hz make 150.24 and so 150 frames; 1 second at
  // 50.5 Hz is a tie and gives 50.
  const double frames = std::nearbyint(static_cast<double>(seconds) * refresh_hz);
  // A rate too large for any machine must not overflow the conversion.
  if (!(frames < 18446744073709551616.0)) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(frames);
}

nlohmann::ordered_json capture_record(std::string_view machine_id, const HeadlessResult& result, bool with_stop) {
  nlohmann::ordered_json record;
  record["machine"] = machine_id;
  record["frames"] = result.frames;
  record["width"] = result.frame.width;
  record["height"] = result.frame.height;
  // Checksums are stored as text of eight hex digits with leading zeros, so 0x1a2b becomes
  // "00001a2b".
  record["video_crc32"] = fmt::format("{:08x}", result.video_crc32);
  record["audio_crc32"] = fmt::format("{:08x}", result.audio_crc32);
  record["audio_samples"] = result.audio_samples;
  record["sample_rate"] = result.sample_rate;
  record["channels"] = result.channels;
  if (with_stop) record["stop"] = result.load_end ? "load_end" : "frames";
  return record;
}

namespace {

// A content the machine refuses and that is meant for another one: the cores of other
// families cannot know that, the launcher can.
std::optional<std::string> other_machine_for(const SessionError& error, const SessionSetup& setup,
                                             const MachineDefinition* definition, const Launcher& launcher) {
  // A detail that came with the error is taken as the machine to suggest, whatever the error's
  // kind; the launcher is not asked.
  if (!error.detail.empty()) return error.detail;
  if (definition == nullptr || !setup.content_path) return std::nullopt;
  switch (error.kind) {
    case sdk::ErrorKind::content_unrecognized:
    case sdk::ErrorKind::media_unsupported:
    case sdk::ErrorKind::wrong_machine: return launcher.suggest_machine(*setup.content_path, *definition);
    default: return std::nullopt;
  }
}

}  // namespace

int run_headless_road(const Options& options, Logger& logger, SessionSetup setup, const Launcher& launcher) {
  if (auto named = check_capture_names(options.output); !named) {
    logger.error("{}", named.error());
    return exit_output_failed;
  }
  // Only the configuration is moved out; setup.content_path stays valid for other_machine_for
  // after a failed run.
  SessionConfig config = std::move(setup.config);
  const MachineDefinition* definition = config.definition;
  // Declared outside the run because the configuration's trace sink points at it; it must outlive
  // run_headless.
  std::optional<TraceFile> trace;
  if (auto attached = attach_trace(options, trace, config); !attached) {
    logger.error(msg::trace_not_created, attached.error());
    return exit_output_failed;
  }
  const std::string machine_id = config.definition != nullptr ? config.definition->id : std::string();
  const double refresh_hz = config.definition != nullptr ? config.definition->refresh_hz : 0.0;

  HeadlessLimits limits;
  limits.frames = options.frames;
  // At 50 Hz, 2 seconds become 100 frames; without a definition the rate is 0 and so is the limit.
  if (options.stop_after_load) limits.stop_after_load = seconds_to_frames(*options.stop_after_load, refresh_hz);
  auto result = run_headless(std::move(config), limits, headless_timeout_ms);

  // Comes before the result is examined, so a trace that fails to finish decides the exit code
  // whether or not the run succeeded.
  if (!finish_trace(trace, logger)) return exit_output_failed;
  if (!result) {
    const SessionError& error = result.error();
    // The session logs what it reports; an error is printed once.
    if (!error.logged && error.file_unusable) {
      logger.error("{}", error.message);
    } else if (!error.logged) {
      logger.error(msg::run_failed, error.message, error_kind_name(static_cast<std::uint32_t>(error.kind)));
    }
    if (const auto other = other_machine_for(error, setup, definition, launcher)) {
      logger.error(msg::run_suggestion, *other, *other);
    }
    // An unusable file outranks the error's kind, which is mapped only when this flag is not set.
    if (error.file_unusable) return exit_file_unusable;
    return host_exit_code(static_cast<std::int64_t>(error.kind));
  }
  const auto record = capture_record(machine_id, *result, options.stop_after_load.has_value());
  if (auto written = write_capture(options.output, result->frame, record); !written) {
    logger.error("{}", written.error());
    return exit_output_failed;
  }
  // Appended, not swapped for an extension: the prefix a.b gives a.b.json.
  std::filesystem::path json_path = options.output;
  json_path += ".json";
  logger.info(msg::headless_done, result->frames, machine_id, result->video_crc32, result->audio_crc32,
              path_message_text(json_path));
  // What the machine wrote and could not be saved was logged as it happened, and so was a
  // start-up text or program the frames did not reach the end of.
  if (result->output_lost) return exit_output_failed;
  if (const auto& unfinished = result->start_up_unfinished) {
    return host_exit_code(static_cast<std::int64_t>(unfinished->kind));
  }
  return exit_success;
}

}  // namespace plena::cli
