/*
 * Keeps the mouse, focus and port swap state between passes and adds it to the sources each time
 * the machine is fed.
 */
#include "frontend/input_router.hpp"

namespace plena::frontend {

std::span<const config::GamepadSample> InputRouter::sample_gamepads() {
  gamepads_.sample(machine_.gamepad_samples);
  return machine_.gamepad_samples;
}

std::span<const config::GamepadSample> InputRouter::poll_gamepads() {
  gamepads_.poll(machine_.gamepad_samples);
  return machine_.gamepad_samples;
}

void InputRouter::set_mouse_captured(bool on) noexcept {
  mouse_captured_ = on;
  mouse_motion_ = {};
}

void InputRouter::add_mouse_motion(float dx, float dy) noexcept {
  if (!mouse_captured_) return;
  mouse_motion_[0] += dx;
  mouse_motion_[1] += dy;
}

void InputRouter::pass(InputPassSources sources, InputBlock& block, std::mutex& mutex,
                       config::HostKeyboardMap* keyboard_map) {
  sources.mouse.captured = mouse_captured_;
  sources.mouse.motion_x = mouse_motion_[0];
  sources.mouse.motion_y = mouse_motion_[1];
  sources.keyboard_focus = keyboard_focus_;
  sources.swap_ports = ports_swapped_;
  // Spent once copied, so the next pass carries only newer motion.
  mouse_motion_ = {};
  machine_.pass(sources, block, mutex);
  // The map lets a tapped key go only after the pass reports the tap finished; clearing the list
  // then keeps it from being released twice.
  for (const std::uint16_t scancode : machine_.finished_taps) {
    if (keyboard_map != nullptr) keyboard_map->key_released(scancode);
  }
  machine_.finished_taps.clear();
}

}  // namespace plena::frontend
