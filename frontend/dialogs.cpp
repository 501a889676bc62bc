#include "frontend/window_app.hpp"

namespace plena::frontend {

InputSettings WindowApp::input_settings() const {
  InputSettings settings;
  settings.layout = keyboard_port ? keyboard_layout : nullptr;
  settings.pad_keys = pad_key_sets;
  settings.game_profile = game_profile_active;
  return settings;
}

void WindowApp::open_input() {
  const std::size_t ports = std::min<std::size_t>(joystick_ports.size(), 4);
  if (chrome) {
    GamepadSampler sampler = [] { return std::span<const GamepadSample>(); };
    auto result = chrome->configure_inputs(preferences.input, preferences.pointer, preferences.shortcuts, ports,
                                           input_settings(), std::move(sampler));
    if (result) apply_machine_settings(*result);
  } else if (ui) {
    ui->input_state =
        InputEditor(preferences.input, preferences.pointer, ports, input_settings(), preferences.shortcuts);
  }
}

// The file dialogs, the list entries and the clipboard picture are not offered yet.
void WindowApp::open_file_dialog(FileDialogPurpose, std::uint64_t) {}

void WindowApp::insert_media(std::uint64_t) {}

void WindowApp::copy_image() {}

}  // namespace plena::frontend
