#include <SDL3/SDL.h>

#include "frontend/window_app.hpp"

namespace plena::frontend {

void WindowApp::handle_input_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_EVENT_KEY_DOWN: handle_key_down(event.key); break;
    case SDL_EVENT_KEY_UP: handle_key_up(event.key); break;
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      pace_.end_turbo();
      machine_input_.handle_event(event, host_window_.window());
      break;
    default: machine_input_.handle_event(event, host_window_.window()); break;
  }
}

}  // namespace plena::frontend
