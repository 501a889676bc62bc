#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/options.hpp"
#include "session/launcher.hpp"
#include "session/session_error.hpp"
#include "util/log.hpp"

// What the run dispatcher needs of the window application. This build has none: the
// application below only reports so.
namespace plena::frontend {

// The settings the command line hands to the window application.
struct WindowOptions {
  std::string app_name;
  std::optional<std::uint64_t> frame_limit;
  std::optional<cli::CrtMode> crt;
  bool frameblend = false;
  std::string version;
  std::optional<std::filesystem::path> capture_final;
  bool fullscreen = false;
};

struct WindowError {
  int kind = 0;  // 0 the application could not start, 1 an error the session reported
  std::optional<ErrorKind> host_kind;
  std::string message;
  std::string detail;
};

std::expected<void, WindowError> run_window_app(Launcher& launcher, std::optional<SessionSetup> setup,
                                                const WindowOptions& options, Logger& logger);

// A modal error box without a parent window; failures are ignored.
void show_error_box(std::string_view title, std::string_view message);

}  // namespace plena::frontend
