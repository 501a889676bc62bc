#include <algorithm>

#include <SDL3/SDL.h>

#include "defs/ui_language.hpp"
#include "frontend/host_input.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint32_t media_kind_tape = 1;
constexpr std::uint32_t tape_order_rewind_code = 3;
constexpr std::uint8_t tape_play_command = 53;
constexpr std::uint8_t tape_stop_command = 54;
constexpr float volume_step = 0.1f;

std::string text_of(UiText id) { return std::string(current_ui_text(id)); }

}  // namespace

void WindowApp::handle_key_down(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;
  // The input editor reads the keyboard state itself while it picks a key.
  if (ui && ui->input_state.capturing) return;
  const std::uint16_t scancode = static_cast<std::uint16_t>(key.scancode);
  if (scancode == config::focus_key_scancode(window_settings.preferences().shortcuts.focus_key)) {
    machine_input_.toggle_keyboard();
    host_window_.update_title(title_text());
    return;
  }
  const bool joystick_only = machine_input_.has_keyboard_map() && machine_input_.keyboard_focus();
  if (const auto action = match_hotkey(window_settings.preferences().shortcuts, scancode, key.mod, joystick_only)) {
    run_hotkey(*action);
    host_window_.update_title(title_text());
    return;
  }
  if (!machine_input_.has_keyboard_map()) {
    run_fixed_key(fixed_key(key.key, hotkey_modifiers(key.mod).ctrl));
    return;
  }
  machine_input_.key_down(key);
}

void WindowApp::handle_key_up(const SDL_KeyboardEvent& key) {
  machine_input_.key_up(static_cast<std::uint16_t>(key.scancode));
  const auto turbo =
      window_settings.preferences().shortcuts.chords[static_cast<std::size_t>(config::HotkeyAction::turbo)];
  if (pace_.turbo_held() && key.scancode == turbo.scancode) pace_.end_turbo();
}

void WindowApp::run_fixed_key(FixedKey key) {
  // The effective scale: the preference within what the screen allows.
  const int scale = host_window_.allowed_scale(window_settings.preferences().scale);
  switch (key) {
    case FixedKey::none: return;
    case FixedKey::scale_up: change_scale(scale + 1); break;
    case FixedKey::scale_down: change_scale(scale - 1); break;
    case FixedKey::volume_up: apply_preferences(window_settings.volume_changed(volume_step)); break;
    case FixedKey::volume_down: apply_preferences(window_settings.volume_changed(-volume_step)); break;
    case FixedKey::mute: apply_preferences(window_settings.mute_toggled()); break;
    case FixedKey::open: open_file_dialog(FileDialogPurpose::OpenContent, 0); break;
    case FixedKey::pause: run_hotkey(config::HotkeyAction::pause); break;
    case FixedKey::reset: reset_machine(0); break;
  }
  host_window_.update_title(title_text());
}

void WindowApp::run_hotkey(config::HotkeyAction action) {
  switch (action) {
    case config::HotkeyAction::toggle_menu: host_window_.toggle_fullscreen_menu(); return;
    case config::HotkeyAction::save_state: save_state_slot(); return;
    case config::HotkeyAction::open: open_file_dialog(FileDialogPurpose::OpenContent, 0); return;
    case config::HotkeyAction::load_state: load_state_slot(); return;
    case config::HotkeyAction::reset: reset_machine(0); return;
    case config::HotkeyAction::power_cycle: reset_machine(1); return;
    case config::HotkeyAction::pause:
      post(pace_.paused() ? SessionCommand{commands::Resume{}} : SessionCommand{commands::Pause{}});
      return;
    case config::HotkeyAction::frame_advance:
      if (options.frame_limit) return;
      post(pace_.paused() ? SessionCommand{commands::RunFrames{1, true, std::nullopt}}
                          : SessionCommand{commands::Pause{}});
      return;
    case config::HotkeyAction::rewind: rewind_step(); return;
    case config::HotkeyAction::playlist_next: playlist_step(1); return;
    case config::HotkeyAction::playlist_previous: playlist_step(-1); return;
    case config::HotkeyAction::screenshot: take_screenshot(); return;
    case config::HotkeyAction::joystick_1: cycle_joystick(0); return;
    case config::HotkeyAction::joystick_2: cycle_joystick(1); return;
    case config::HotkeyAction::swap_ports: swap_ports(); return;
    case config::HotkeyAction::fullscreen: host_window_.toggle_fullscreen(window_settings.preferences()); return;
    case config::HotkeyAction::paste_text:
      if (machine_input_.has_keyboard_map()) paste_clipboard();
      return;
    case config::HotkeyAction::turbo: pace_.start_turbo(); return;
    case config::HotkeyAction::mute: apply_preferences(window_settings.mute_toggled()); return;
    case config::HotkeyAction::volume_up: apply_preferences(window_settings.volume_changed(volume_step)); return;
    case config::HotkeyAction::volume_down: apply_preferences(window_settings.volume_changed(-volume_step)); return;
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

// The session's answer reports a save or load it took; one it never took is reported here.
void WindowApp::save_state_slot() {
  if (!post(commands::SaveState{slots_.path(content_run.current().content_name, slots_.chosen())})) {
    show_status(text_of(UiText::not_sent));
  }
}

void WindowApp::load_state_slot() {
  // The same test that greys the menu item, made afresh: the file may have come or gone
  // since the last scan.
  slots_.scan(content_run.current().content_name);
  const int slot = slots_.chosen();
  if (!slots_.used()[static_cast<std::size_t>(slot - 1)]) {
    show_error(format_text(current_ui_text(UiText::slot_empty), slot));
    return;
  }
  if (!post(commands::LoadState{slots_.path(content_run.current().content_name, slot)})) {
    show_status(text_of(UiText::not_sent));
  }
}

void WindowApp::reset_machine(std::uint32_t kind) {
  const bool sent = post(commands::Reset{kind});
  if (kind != 0 && window_settings.preferences().rewind_tape_on_power) {
    const std::vector<std::uint32_t> tapes = drive_indices(session.get(), media_kind_tape);
    if (!tapes.empty()) post(commands::MediaControl{tapes.front(), tape_order_rewind_code});
  }
  // A reset that never reached the machine must not be reported as done.
  show_status(text_of(!sent ? UiText::not_sent : kind == 0 ? UiText::machine_reset : UiText::power_cycled));
}

void WindowApp::rewind_step() {
  if (window_settings.preferences().rewind) {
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
  if (machine_input_.has_device_port(port)) {
    if (const auto next = machine_input_.next_device(port)) {
      apply_port_device(fmt::format("joystick{}", port + 1), nlohmann::json(*next));
    }
    return;
  }
  show_error(format_text(current_ui_text(UiText::no_joystick_port), port + 1));
}

void WindowApp::swap_ports() {
  if (!content_run.current().definition || !machine_input_.swap_ports()) {
    show_error(format_text(current_ui_text(UiText::no_joystick_port), 2));
    return;
  }
  save_machine_input(window_settings.game_profile_active() ? ConfigScope::game : ConfigScope::system,
                     nlohmann::json{{"swap_ports", machine_input_.ports_swapped()}});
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

}  // namespace plena::frontend
