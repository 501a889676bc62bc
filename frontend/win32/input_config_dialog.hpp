#pragma once
// The native input configuration: joystick maps of the keyboard sets and gamepads, the
// pointer settings and the program keys, edited on copies in an InputEditor; and the key
// capture box it opens to change a row.
#ifdef _WIN32
#include <windows.h>

#include <optional>

#include "config/input_editor.hpp"
#include "ui/native_chrome.hpp"

namespace plena::frontend {

// Runs the dialog to its end; empty after Cancel.
std::optional<config::InputEditorResult> configure_inputs_dialog(HWND owner, const config::JoystickMappings& mappings,
                                                                 const config::PointerSettings& pointer,
                                                                 const config::InputBindings& bindings,
                                                                 std::size_t port_count,
                                                                 const config::InputSettings& settings,
                                                                 const GamepadSampler* sampler);

// Waits in a small modal box, owned by `parent`, for the key, chord or gamepad control of
// the editor's capture row; it always ends with the capture over.
void run_key_capture(HWND parent, config::InputEditor& editor, const GamepadSampler* sampler);

}  // namespace plena::frontend
#endif
