#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "config/hotkey_bindings.hpp"
#include "data/ui_text.hpp"

namespace plena::frontend {

// Every action the menus, the toolbar and the volume control offer. A command travels as
// (kind, index); the index says which slot, drive, device, entry or value is meant. Each
// command has its row in window_actions, in this order.
enum class MenuCommand : std::uint8_t {
  open,
  open_recent,
  save_state,
  load_state,
  select_slot,
  save_state_as,
  load_state_from,
  screenshot,
  exit,
  toggle_toolbar,
  toggle_status_bar,
  toggle_fullscreen,
  set_border,
  set_aspect,
  set_fit,
  picture_settings,
  set_scale,
  toggle_scanlines,
  toggle_smoothing,
  toggle_rounded_corners,
  toggle_vsync,
  toggle_show_fps,
  toggle_frame_blend,
  toggle_indicators,
  copy_image,
  paste_text,
  paste_text_file,
  load_basic_file,
  stop_typing,
  save_basic_text,
  copy_listing,
  pause,
  reset,
  power_cycle,
  set_speed,
  set_port_device,
  configure_inputs,
  toggle_mute,
  volume_up,
  volume_down,
  set_volume,
  set_sound_output,
  toggle_pause_in_background,
  step_back,
  choose_step_back,
  toggle_rewind,
  advance_frame,
  swap_ports,
  set_keyboard_mode,
  toggle_machine_keyboard,
  hardware,
  cheats,
  insert_tape,
  tape_play,
  tape_stop,
  tape_pause,
  tape_next_block,
  tape_rewind,
  eject_tape,
  toggle_rewind_tape_on_power,
  new_tape,
  tape_recorder,
  save_tape_as,
  insert_disk,
  eject_disk,
  flip_disk,
  new_disk,
  toggle_write_protect,
  save_disk_as,
  insert_cartridge,
  eject_cartridge,
  list_entry,
  list_next,
  list_previous,
  reindex_bios,
  reset_settings,
  set_language,
  keys_help,
  about,
  // Not a command: the first value past them, which the table must reach.
  past_last,
};

// What the window shows of a command wherever it offers it.
struct WindowAction {
  MenuCommand command;
  // The menu item's label; none where the items are labelled one by one (a slot, a file,
  // a device) or where no menu item carries the command.
  std::optional<UiText> text;
  // The program key whose chord the command's menu item and toolbar button show.
  std::optional<config::HotkeyAction> hotkey;
};

inline constexpr auto window_actions = [] {
  using C = MenuCommand;
  using T = UiText;
  using A = config::HotkeyAction;
  constexpr auto none = std::nullopt;
  return std::to_array<WindowAction>({
      {C::open, T::open_ellipsis, A::open},
      {C::open_recent, none, none},
      {C::save_state, T::save_state, A::save_state},
      {C::load_state, T::load_state, A::load_state},
      {C::select_slot, none, none},
      {C::save_state_as, T::save_state_as, none},
      {C::load_state_from, T::load_state_from, none},
      {C::screenshot, T::screenshot, A::screenshot},
      {C::exit, T::exit, none},
      {C::toggle_toolbar, T::toolbar, none},
      {C::toggle_status_bar, T::status_bar, none},
      {C::toggle_fullscreen, T::full_screen, A::fullscreen},
      {C::set_border, none, none},
      {C::set_aspect, none, none},
      {C::set_fit, none, none},
      {C::picture_settings, T::picture_settings_ellipsis, none},
      {C::set_scale, none, none},
      {C::toggle_scanlines, T::scanlines, none},
      {C::toggle_smoothing, T::smoothing, none},
      {C::toggle_rounded_corners, T::rounded_corners_full_screen, none},
      {C::toggle_vsync, T::vertical_sync, none},
      {C::toggle_show_fps, T::show_frames_per_second, none},
      {C::toggle_frame_blend, T::frame_blending_against_flicker, none},
      {C::toggle_indicators, T::indicators_full_screen, none},
      {C::copy_image, T::copy_image, A::copy_image},
      {C::paste_text, T::paste_text, A::paste_text},
      {C::paste_text_file, T::paste_text_file, none},
      {C::load_basic_file, T::basic_program_file, none},
      {C::stop_typing, T::stop_typing, none},
      {C::save_basic_text, T::save_basic_program_text, none},
      {C::copy_listing, T::copy_listing, none},
      {C::pause, T::pause, A::pause},
      {C::reset, T::reset, A::reset},
      {C::power_cycle, T::power_cycle, A::power_cycle},
      {C::set_speed, none, none},
      {C::set_port_device, none, none},
      {C::configure_inputs, T::configure_inputs, none},
      {C::toggle_mute, none, A::mute},
      {C::volume_up, none, A::volume_up},
      {C::volume_down, none, A::volume_down},
      {C::set_volume, none, none},
      {C::set_sound_output, none, none},
      {C::toggle_pause_in_background, T::pause_when_window_inactive, none},
      {C::step_back, T::step_back_few_seconds, A::rewind},
      {C::choose_step_back, T::choose_moment_go_back, none},
      {C::toggle_rewind, T::step_back_enabled, none},
      {C::advance_frame, T::advance_frame, A::frame_advance},
      {C::swap_ports, T::swap_ports, A::swap_ports},
      {C::set_keyboard_mode, none, none},
      {C::toggle_machine_keyboard, T::machine_keyboard, none},
      {C::hardware, T::hardware_ellipsis, none},
      {C::cheats, T::cheats_ellipsis, none},
      {C::insert_tape, T::insert_tape, none},
      {C::tape_play, T::play, none},
      {C::tape_stop, T::stop, none},
      {C::tape_pause, T::tape_pause, none},
      {C::tape_next_block, T::tape_next_block, none},
      {C::tape_rewind, T::rewind, none},
      {C::eject_tape, T::eject_tape, none},
      {C::toggle_rewind_tape_on_power, T::rewind_on_power_cycle, none},
      {C::new_tape, T::new_tape, none},
      {C::tape_recorder, T::tape_recorder_ellipsis, none},
      {C::save_tape_as, T::save_as, none},
      {C::insert_disk, T::insert_disk, none},
      {C::eject_disk, T::eject_disk, none},
      {C::flip_disk, T::flip_disk, none},
      {C::new_disk, T::new_disk, none},
      {C::toggle_write_protect, T::write_protect, none},
      {C::save_disk_as, T::save_as, none},
      {C::insert_cartridge, T::insert_cartridge, none},
      {C::eject_cartridge, T::eject_cartridge, none},
      {C::list_entry, none, none},
      {C::list_next, T::next_in_list, A::playlist_next},
      {C::list_previous, T::previous_in_list, A::playlist_previous},
      {C::reindex_bios, T::reindex_bios, none},
      {C::reset_settings, T::reset_settings_ellipsis, none},
      {C::set_language, none, none},
      {C::keys_help, T::keys_ellipsis, none},
      {C::about, T::about, none},
  });
}();

inline constexpr std::size_t menu_command_count = window_actions.size();

static_assert(menu_command_count == std::to_underlying(MenuCommand::past_last), "a command lacks its row");
static_assert(
    [] {
      for (std::size_t i = 0; i < window_actions.size(); ++i) {
        if (std::to_underlying(window_actions[i].command) != i) return false;
      }
      return true;
    }(),
    "the rows follow the commands' order");
// A key press runs one command, so no program key may serve two.
static_assert(
    [] {
      for (std::size_t i = 0; i < window_actions.size(); ++i) {
        for (std::size_t j = i + 1; j < window_actions.size(); ++j) {
          if (window_actions[i].hotkey && window_actions[i].hotkey == window_actions[j].hotkey) return false;
        }
      }
      return true;
    }(),
    "two commands share a program key");

constexpr const WindowAction& window_action(MenuCommand command) { return window_actions[std::to_underlying(command)]; }

// The command whose chord `hotkey` is; none for the keys that run no menu command (the
// menu bar in full screen, the joysticks, turbo, the tape's play/stop toggle).
constexpr std::optional<MenuCommand> command_for_hotkey(config::HotkeyAction hotkey) {
  for (const auto& row : window_actions) {
    if (row.hotkey == hotkey) return row.command;
  }
  return std::nullopt;
}

}  // namespace plena::frontend
