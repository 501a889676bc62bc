#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "session/launcher.hpp"
#include "session/session_config.hpp"
#include "session/session_error.hpp"
#include "util/log.hpp"

// What the run dispatcher hands the window application and what it gets back. Builds
// without a window link a stand-in that only reports so.
namespace plena::frontend {

// The settings the command line hands to the window application.
struct WindowOptions {
  std::string product_name;
  std::optional<std::uint64_t> frame_limit;
  std::optional<std::uint8_t> crt_mode;  // 0 off, 1 fallback, 2 full
  bool frame_blend = false;
  std::string version;
  std::optional<std::filesystem::path> capture_prefix;
  bool start_fullscreen = false;
  // Where the program's folders are; the about box links to the reference found there.
  std::filesystem::path data_root;
};

enum class WindowErrorKind : std::uint32_t { window = 0, session = 1 };

// The error that ends a window run.
struct WindowError {
  WindowErrorKind kind = WindowErrorKind::window;
  std::optional<ErrorKind> error_kind;  // present for session errors
  std::string message;                  // complete, in Spanish
  std::string detail;                   // for wrong_machine: the machine the content needs
  bool logged = false;                  // the session has logged it already
  // Something the machine or the settings wrote could not be saved and is lost; the run
  // ends as the headless run does when its output is not written.
  bool output_lost = false;
};

// The window application failed itself.
inline WindowError window_error(std::string message) {
  return WindowError{WindowErrorKind::window, std::nullopt, std::move(message), {}};
}
// An error the session or the core host reported.
inline WindowError window_error_from_event(const SessionError& error) {
  return WindowError{WindowErrorKind::session, error.kind, error.message, error.detail, error.logged};
}

std::expected<void, WindowError> run_window_app(Launcher& launcher, std::optional<SessionSetup> setup,
                                                const WindowOptions& options, Logger& logger);

// A modal error box without a parent window; failures are ignored.
void show_error_box(std::string_view title, std::string_view message);

}  // namespace plena::frontend
