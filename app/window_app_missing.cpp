#include "app/window_app.hpp"

namespace plena::frontend {

namespace {
constexpr std::string_view no_window = "esta compilacion no tiene ventana: use -headless o los comandos de listado";
}

std::expected<void, WindowError> run_window_app(Launcher&, std::optional<SessionSetup>, const WindowOptions&, Logger&) {
  return std::unexpected(window_error(std::string(no_window)));
}

// Without a window system there is nobody to show a box to; the message has been logged.
void show_error_box(std::string_view, std::string_view) {}

}  // namespace plena::frontend
