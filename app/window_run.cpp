/*
 * Runs the window application from the parsed options and turns its outcome into an exit code. The
 * capture names and the trace are dealt with first, so a fault there ends the run before the
 * window is entered. The trace is a local of this function and so outlives the window's run.
 */
#include "app/window_run.hpp"

#include <utility>

#include "app/attach_trace.hpp"
#include "app/exit_codes.hpp"
#include "app/messages.hpp"
#include "app/window_app.hpp"
#include "tools/capture.hpp"

namespace plena::cli {

int run_window(const Options& options, Logger& logger, Launcher& launcher, std::optional<SessionSetup> setup,
               const std::filesystem::path& data_root) {
  std::optional<TraceFile> trace;
  if (options.capturefinal) {
    if (auto named = check_capture_names(*options.capturefinal); !named) {
      logger.error("{}", named.error());
      return exit_window_failed;
    }
  }
  if (setup) {
    if (auto attached = attach_trace(options, trace, setup->config); !attached) {
      logger.error(msg::trace_not_created, attached.error());
      return exit_output_failed;
    }
  }
  frontend::WindowOptions window;
  window.product_name = std::string(msg::app_name);
  if (options.frames_given) window.frame_limit = options.frames;
  if (options.crt) window.crt_mode = static_cast<std::uint8_t>(*options.crt);
  window.frame_blend = options.frameblend;
  window.version = std::string(msg::version);
  window.capture_prefix = options.capturefinal;
  window.start_fullscreen = options.fullscreen;
  window.data_root = data_root;

  auto result = frontend::run_window_app(launcher, std::move(setup), window, logger);
  // The trace is closed before the window's result is looked at, so a lost trace decides the exit
  // code even when the window also failed.
  if (!finish_trace(trace, logger)) return exit_output_failed;
  if (result) return exit_success;
  const frontend::WindowError& error = result.error();
  if (!error.logged) logger.error("{}", error.message);
  // Lost output outranks an error kind, and that outranks the window's own kind.
  if (error.output_lost) return exit_output_failed;
  if (error.error_kind) return host_exit_code(static_cast<std::int64_t>(*error.error_kind));
  return error.kind == frontend::WindowErrorKind::window ? exit_window_failed : exit_internal;
}

}  // namespace plena::cli
