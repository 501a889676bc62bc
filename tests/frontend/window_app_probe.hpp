#pragma once

#include "frontend/window_app.hpp"

namespace plena::frontend {

// The owners of a window application, open to change: tests set up through it states a
// person reaches only in many steps (a game profile, a machine's ports, a status message
// six seconds old). What the application itself does goes through its requests.
struct WindowAppProbe {
  WindowApp& app;

  ContentRun& content() { return app.content_run; }
  HostWindow& host_window() { return app.host_window_; }
  MachineInput& machine_input() { return app.machine_input_; }
  StatusLine& status() { return app.status_line; }
  WindowSettings& settings() { return app.window_settings; }
  MachinePace& pace() { return app.pace_; }
  StateSlots& slots() { return app.slots_; }
  DialogAnswers& dialog_answers() { return app.answers; }
  AudioOutput& audio_output() { return app.audio; }
  MachineSettings& machine_settings() { return app.machine_settings_; }
  MachineSwitcher& switcher() { return app.switcher_; }
};

inline WindowAppProbe inside(WindowApp& app) { return WindowAppProbe{app}; }

}  // namespace plena::frontend
