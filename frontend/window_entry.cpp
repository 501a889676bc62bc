/*
 * Runs the window application for the length of one call, and shows modal error boxes that need no
 * parent window.
 */
#include "frontend/window_entry.hpp"

#include <SDL3/SDL.h>

#include <string>
#include <utility>

#include "frontend/file_dialogs.hpp"
#include "frontend/terminate_request.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

std::expected<void, WindowError> run_window_app(Launcher& launcher, std::optional<SessionSetup> setup,
                                                const WindowOptions& options, Logger& logger) {
  WindowApp app(launcher, std::move(setup), options, logger);
  return app.run();
}

void show_error_box(std::string_view title, std::string_view message) {
  // Once an end has been requested, a box waiting for a click would hold it up.
  if (TerminateRequests::requested()) return;
  const std::string title_text(title);
  const std::string message_text = wrap_box_text(message);
  // Both scopes last until the box is closed.
  const ModalBoxScope box;
  const MessageBoxScope surroundings;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_text.c_str(), message_text.c_str(), nullptr);
}

}  // namespace plena::frontend
