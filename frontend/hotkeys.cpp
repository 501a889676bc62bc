#include <algorithm>
#include <array>

#include <SDL3/SDL.h>

#include "defs/ui_language.hpp"
#include "frontend/host_input.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

namespace {

constexpr std::array<UiText, config::focus_key_count> focus_key_texts = {
    UiText::keys_scroll_lock, UiText::keys_print_screen, UiText::keys_menu, UiText::keys_pause, UiText::keys_end};
constexpr std::uint32_t media_kind_tape = 1;
constexpr std::uint32_t tape_order_rewind_code = 3;
constexpr std::uint8_t tape_play_command = 53;
constexpr std::uint8_t tape_stop_command = 54;
constexpr float volume_step = 0.1f;

std::string text_of(UiText id) { return std::string(current_ui_text(id)); }

std::string focus_key_name(config::FocusKey key) {
  const auto index = static_cast<std::size_t>(key);
  return text_of(focus_key_texts[index < focus_key_texts.size() ? index : 0]);
}

}  // namespace

void WindowApp::handle_key_down(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;
  // The input editor reads the keyboard state itself while it picks a key.
  if (ui && ui->input_state.capturing) return;
  const std::uint16_t scancode = static_cast<std::uint16_t>(key.scancode);
  if (scancode == config::focus_key_scancode(preferences.shortcuts.focus_key)) {
    toggle_machine_keyboard();
    update_title();
    return;
  }
  const bool joystick_only = host_keyboard_map.has_value() && input.keyboard_focus();
  if (const auto action = match_hotkey(preferences.shortcuts, scancode, key.mod, joystick_only)) {
    run_hotkey(*action);
    update_title();
    return;
  }
  if (!host_keyboard_map) {
    run_fixed_key(fixed_key(key.key, hotkey_modifiers(key.mod).ctrl));
    return;
  }
  // Position mode reads the keyboard state in the input pass; character mode remembers
  // what the key typed. Either way the press is kept for the machine until it has had a
  // frame, since the state alone misses a key that is up again before the next pass.
  if (keyboard_by_character) {
    host_keyboard_map->key_event(scancode, typed_character(key.scancode, key.mod), control_combination(key.mod));
  }
  if (keyboard_port) input.key_pressed(scancode, held_modifier_keys(key.mod));
}

void WindowApp::handle_key_up(const SDL_KeyboardEvent& key) {
  const auto scancode = static_cast<std::uint16_t>(key.scancode);
  if (host_keyboard_map && !input.key_released(scancode)) host_keyboard_map->key_released(scancode);
  const auto turbo = preferences.shortcuts.chords[static_cast<std::size_t>(config::HotkeyAction::turbo)];
  if (speed_before_fast_forward && key.scancode == turbo.scancode) end_turbo();
}

void WindowApp::end_turbo() {
  if (!speed_before_fast_forward) return;
  const std::uint32_t restored = *speed_before_fast_forward;
  speed_before_fast_forward.reset();
  if (post(commands::SetSpeed{restored})) speed = restored;
}

void WindowApp::run_fixed_key(FixedKey key) {
  // The effective scale: the preference within what the screen allows.
  const int scale = max_scale < preferences.scale ? max_scale : std::max(preferences.scale, 1);
  switch (key) {
    case FixedKey::none: return;
    case FixedKey::scale_up: change_scale(scale + 1); break;
    case FixedKey::scale_down: change_scale(scale - 1); break;
    case FixedKey::volume_up: change_volume(preferences.volume + volume_step); break;
    case FixedKey::volume_down: change_volume(preferences.volume - volume_step); break;
    case FixedKey::mute: toggle_mute(); break;
    case FixedKey::open: open_file_dialog(FileDialogPurpose::OpenContent, 0); break;
    case FixedKey::pause: run_hotkey(config::HotkeyAction::pause); break;
    case FixedKey::reset: reset_machine(0); break;
  }
  update_title();
}

void WindowApp::run_hotkey(config::HotkeyAction action) {
  switch (action) {
    case config::HotkeyAction::toggle_menu:
      if (!fullscreen) return;
      fullscreen_menu_shown = !fullscreen_menu_shown;
      if (chrome) chrome->set_menu_visible(fullscreen_menu_shown);
      return;
    case config::HotkeyAction::save_state: save_state_slot(); return;
    case config::HotkeyAction::open: open_file_dialog(FileDialogPurpose::OpenContent, 0); return;
    case config::HotkeyAction::load_state: load_state_slot(); return;
    case config::HotkeyAction::reset: reset_machine(0); return;
    case config::HotkeyAction::power_cycle: reset_machine(1); return;
    case config::HotkeyAction::pause:
      post(paused ? SessionCommand{commands::Resume{}} : SessionCommand{commands::Pause{}});
      return;
    case config::HotkeyAction::frame_advance:
      if (options.frame_limit) return;
      post(paused ? SessionCommand{commands::RunFrames{1, true, std::nullopt}} : SessionCommand{commands::Pause{}});
      return;
    case config::HotkeyAction::rewind: rewind_step(); return;
    case config::HotkeyAction::playlist_next: playlist_step(1); return;
    case config::HotkeyAction::playlist_previous: playlist_step(-1); return;
    case config::HotkeyAction::screenshot: take_screenshot(); return;
    case config::HotkeyAction::joystick_1: cycle_joystick(0); return;
    case config::HotkeyAction::joystick_2: cycle_joystick(1); return;
    case config::HotkeyAction::swap_ports: swap_ports(); return;
    case config::HotkeyAction::fullscreen: toggle_fullscreen(); return;
    case config::HotkeyAction::paste_text:
      if (host_keyboard_map) paste_clipboard();
      return;
    case config::HotkeyAction::turbo:
      if (speed_before_fast_forward) return;
      speed_before_fast_forward = speed;
      if (post(commands::SetSpeed{0})) speed = 0;
      return;
    case config::HotkeyAction::mute: toggle_mute(); return;
    case config::HotkeyAction::volume_up: change_volume(preferences.volume + volume_step); return;
    case config::HotkeyAction::volume_down: change_volume(preferences.volume - volume_step); return;
    case config::HotkeyAction::tape_play_stop: {
      const UiModel model = build_ui_model();
      if (!model.tape) {
        show_error(text_of(UiText::no_tape_recorder));
        return;
      }
      apply_ui_requests(request_for_command(model.tape->playing ? tape_stop_command : tape_play_command, 0, model));
      return;
    }
    case config::HotkeyAction::copy_image: copy_image(); return;
  }
}

void WindowApp::toggle_machine_keyboard() {
  if (!host_keyboard_map) return;
  input.set_keyboard_focus(!input.keyboard_focus());
  input.forget_keyboard();
  show_status(format_text(current_ui_text(input.keyboard_focus() ? UiText::machine_keyboard_on : UiText::shortcuts_on),
                          focus_key_name(preferences.shortcuts.focus_key)));
}

// The session's answer reports a save or load it took; one it never took is reported here.
void WindowApp::save_state_slot() {
  if (!post(commands::SaveState{slots.path(content_run.current().content_name, slots.chosen())})) {
    show_status(text_of(UiText::not_sent));
  }
}

void WindowApp::load_state_slot() {
  // The same test that greys the menu item, made afresh: the file may have come or gone
  // since the last scan.
  scan_state_slots();
  const int slot = slots.chosen();
  if (!slots.used()[static_cast<std::size_t>(slot - 1)]) {
    show_error(format_text(current_ui_text(UiText::slot_empty), slot));
    return;
  }
  if (!post(commands::LoadState{slots.path(content_run.current().content_name, slot)})) {
    show_status(text_of(UiText::not_sent));
  }
}

void WindowApp::reset_machine(std::uint32_t kind) {
  const bool sent = post(commands::Reset{kind});
  if (kind != 0 && preferences.rewind_tape_on_power) {
    const std::vector<std::uint32_t> tapes = drive_indices(media_kind_tape);
    if (!tapes.empty()) post(commands::MediaControl{tapes.front(), tape_order_rewind_code});
  }
  // A reset that never reached the machine must not be reported as done.
  show_status(text_of(!sent ? UiText::not_sent : kind == 0 ? UiText::machine_reset : UiText::power_cycled));
}

void WindowApp::rewind_step() {
  if (preferences.rewind) {
    post(commands::RewindTo{});
  } else {
    show_error(text_of(UiText::step_back_off));
  }
}

void WindowApp::playlist_step(std::int32_t step) {
  if (!content_run.current().playlist) {
    show_error(text_of(UiText::no_list));
    return;
  }
  const std::uint64_t count = content_run.current().playlist->entries.size();
  if (count == 0) return;
  insert_media(playlist_target(content_run.current().playlist_index, count, step));
}

void WindowApp::cycle_joystick(std::uint32_t port) {
  if (joystick_table && port < joystick_device_ids.size() && port < joystick_device_overrides.size()) {
    const auto& override_id = joystick_device_overrides[port];
    const std::string& current = override_id ? *override_id : joystick_device_ids[port];
    if (port < port_device_ids.size()) {
      if (const auto next = step_in_list(port_device_ids[port], current, 1)) {
        apply_port_device(fmt::format("joystick{}", port + 1), nlohmann::json(*next));
      }
    }
    return;
  }
  show_error(format_text(current_ui_text(UiText::no_joystick_port), port + 1));
}

void WindowApp::swap_ports() {
  if (joystick_ports.size() < 2 || !content_run.current().definition) {
    show_error(format_text(current_ui_text(UiText::no_joystick_port), 2));
    return;
  }
  input.set_ports_swapped(!input.ports_swapped());
  input.forget_joysticks();
  show_status(text_of(input.ports_swapped() ? UiText::ports_swapped : UiText::ports_unswapped));
  save_machine_input(game_profile_active ? ConfigScope::game : ConfigScope::system,
                     nlohmann::json{{"swap_ports", input.ports_swapped()}});
}

void WindowApp::paste_clipboard() {
  std::string text;
  if (SDL_HasClipboardText()) {
    if (char* clipboard = SDL_GetClipboardText(); clipboard != nullptr) {
      text = clipboard;
      SDL_free(clipboard);
    }
  }
  paste_text(std::move(text), UiText::clipboard_empty);
}

void WindowApp::toggle_mute() {
  config::UiPreferences next = preferences;
  next.muted = !next.muted;
  apply_preferences(std::move(next));
}

void WindowApp::change_volume(float volume) {
  config::UiPreferences next = preferences;
  next.volume = std::clamp(volume, 0.0f, 1.0f);
  apply_preferences(std::move(next));
}

}  // namespace plena::frontend
