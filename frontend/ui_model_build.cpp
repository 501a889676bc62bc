/*
 * Fills the interface's model from the app's own fields, reading the clock once to decide whether
 * the status message still counts as fresh. Without a machine definition the machine name keeps
 * its default.
 */
#include <chrono>

#include "defs/display_name.hpp"
#include "defs/ui_language.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint64_t about_text_id = 115;
// Six seconds, in the nanoseconds that `status_time_ns` is compared in.
constexpr std::int64_t status_fresh_ns = 6'000'000'000;

}  // namespace

UiModel WindowApp::build_ui_model() const {
  UiModel model;
  model.preferences = preferences;
  model.paused = paused;
  model.fullscreen = fullscreen;
  model.max_scale = max_scale;
  model.speed = speed;
  model.fast_loading = unthrottled;
  if (current_run.definition) model.machine_name = machine_display_name(*current_run.definition);
  model.content_name = current_run.content_name;
  model.status_message = status_text;
  // The age below is meaningful only if `status_time_ns` was taken from this same steady clock.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  // A message 5.9 seconds old is fresh, one exactly 6 seconds old is not, and an empty one is not
  // at any age.
  model.status_message_fresh = !status_text.empty() && now - status_time_ns < status_fresh_ns;
  model.status_bar_visible = preferences.status_bar && !fullscreen;
  if (audio.sounding()) model.sound_output = audio.sound_output_tv ? 1 : 0;
  model.port_selection = joystick_device_ids;
  model.port_count = joystick_ports.size();
  model.machine_keyboard = keyboard_focus;
  model.can_type = host_keyboard_map.has_value();
  model.recent_files = recent_files;
  model.state_slot = static_cast<std::uint32_t>(state_slot);
  model.slot_used = state_slot_used;
  model.about_text = format_text(current_ui_text(about_text_id), options.version);
  return model;
}

}  // namespace plena::frontend
