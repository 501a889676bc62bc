#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/ui_preferences.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend {

// Every action the menus, the toolbar and the volume control offer. A command travels as
// (kind, index); the index says which slot, drive, device, entry or value is meant.
enum class MenuCommand : std::uint8_t {
  open = 0,
  open_recent = 1,
  save_state = 2,
  load_state = 3,
  select_slot = 4,
  save_state_as = 5,
  load_state_from = 6,
  screenshot = 7,
  exit = 8,
  toggle_toolbar = 9,
  toggle_status_bar = 10,
  toggle_fullscreen = 11,
  set_border = 12,
  set_aspect = 13,
  set_fit = 14,
  picture_settings = 15,
  set_scale = 16,
  toggle_scanlines = 17,
  toggle_smoothing = 18,
  toggle_rounded_corners = 19,
  toggle_vsync = 20,
  toggle_show_fps = 21,
  toggle_frame_blend = 22,
  toggle_indicators = 23,
  copy_image = 24,
  paste_text = 25,
  paste_text_file = 26,
  load_basic_file = 27,
  stop_typing = 28,
  save_basic_text = 29,
  copy_listing = 30,
  pause = 31,
  reset = 32,
  power_cycle = 33,
  set_speed = 34,
  set_port_device = 35,
  configure_inputs = 36,
  toggle_mute = 37,
  volume_up = 38,
  volume_down = 39,
  set_volume = 40,
  set_sound_output = 41,
  toggle_pause_in_background = 42,
  step_back = 43,
  choose_step_back = 44,
  toggle_rewind = 45,
  advance_frame = 46,
  swap_ports = 47,
  set_keyboard_mode = 48,
  toggle_machine_keyboard = 49,
  hardware = 50,
  cheats = 51,
  insert_tape = 52,
  tape_play = 53,
  tape_stop = 54,
  tape_pause = 55,
  tape_next_block = 56,
  tape_rewind = 57,
  eject_tape = 58,
  toggle_rewind_tape_on_power = 59,
  new_tape = 60,
  tape_recorder = 61,
  save_tape_as = 62,
  insert_disk = 63,
  eject_disk = 64,
  flip_disk = 65,
  new_disk = 66,
  toggle_write_protect = 67,
  save_disk_as = 68,
  insert_cartridge = 69,
  eject_cartridge = 70,
  list_entry = 71,
  list_next = 72,
  list_previous = 73,
  reindex_bios = 74,
  reset_settings = 75,
  set_language = 76,
  keys_help = 77,
  about = 78,
};

inline constexpr std::size_t menu_command_count = 79;

// The speed multipliers offered, by menu index; 0 is unlimited.
inline constexpr std::array<std::uint32_t, 9> speed_table = {1, 2, 4, 6, 8, 10, 15, 20, 0};

inline constexpr std::uint32_t tape_control_play = 1;
inline constexpr std::uint32_t tape_control_stop = 2;
inline constexpr std::uint32_t tape_control_rewind = 3;

struct PortDeviceRequest {
  std::uint64_t port = 0;
  std::string device_id;

  bool operator==(const PortDeviceRequest&) const = default;
};

// What the interface asks the window application to do in one frame. A new record asks
// for nothing.
struct UiRequests {
  bool toggle_pause = false;
  bool advance_frame = false;
  bool swap_ports = false;
  std::optional<bool> keyboard_by_character;
  bool toggle_machine_keyboard = false;
  bool reset = false;
  bool power_cycle = false;
  bool paste_text = false;
  bool paste_text_file = false;
  bool copy_image = false;
  bool load_basic_file = false;
  bool stop_typing = false;
  bool save_basic_text = false;
  bool copy_listing = false;
  bool step_back = false;
  bool choose_step_back = false;
  bool open_file = false;
  std::optional<std::string> open_recent;
  bool toggle_fullscreen = false;
  std::optional<config::UiPreferences> preferences;  // complete, to apply and save
  std::optional<std::uint8_t> sound_output;
  std::optional<PortDeviceRequest> port_device;
  std::optional<std::uint32_t> state_slot;
  bool save_state = false;
  bool load_state = false;
  bool save_state_as = false;
  bool load_state_from = false;
  bool screenshot = false;
  std::optional<std::uint32_t> speed;
  bool show_hardware = false;
  bool configure_inputs = false;
  bool show_cheats = false;
  bool insert_tape = false;
  bool eject_tape = false;
  std::optional<std::uint32_t> tape_seek_block;
  std::optional<std::uint32_t> tape_control;  // tape_control_play, _stop or _rewind
  bool tape_pause = false;                    // the accompanying stop is a pause
  bool new_tape = false;
  bool show_tape_recorder = false;
  bool save_tape_as = false;
  bool show_picture_settings = false;
  std::optional<std::uint64_t> insert_disk;
  std::optional<std::uint64_t> eject_disk;
  std::optional<std::uint64_t> flip_disk;
  std::optional<std::uint64_t> new_disk;
  std::optional<std::uint64_t> toggle_write_protect;
  std::optional<std::uint64_t> save_disk_as;
  std::optional<std::uint64_t> insert_cartridge;
  std::optional<std::uint64_t> eject_cartridge;
  std::optional<std::uint64_t> list_entry;
  std::optional<std::int32_t> list_step;
  bool reindex_bios = false;
  bool reset_settings = false;
  bool show_keys = false;
  bool show_about = false;
  bool quit = false;

  // Folds a newer record of the same frame into this one: flags add up, a newer value
  // replaces an older one, and a pause flag only travels with its tape order.
  void merge(const UiRequests& newer);

  bool operator==(const UiRequests&) const = default;
};

// The request a command asks for against the frame's model; empty when the kind is
// unknown, the index out of range or the command does not apply.
UiRequests request_for_command(std::uint8_t kind, std::uint32_t index, const UiModel& model);

inline UiRequests request_for_command(MenuCommand kind, std::uint32_t index, const UiModel& model) {
  return request_for_command(static_cast<std::uint8_t>(kind), index, model);
}

// Native menu ids carry the index in 8 bits: commands whose index may reach 256 cannot
// travel through them.
inline constexpr std::uint32_t first_native_menu_id = 1000;
inline constexpr std::uint32_t last_native_menu_id = first_native_menu_id + menu_command_count * 256 - 1;

struct MenuCommandId {
  std::uint8_t kind = 0;
  std::uint32_t index = 0;

  bool operator==(const MenuCommandId&) const = default;
};

std::uint32_t encode_native_menu_id(std::uint8_t kind, std::uint32_t index) noexcept;
std::optional<MenuCommandId> decode_native_menu_id(std::uint32_t id) noexcept;

// The drawn interface's id of an item: the label, then what keeps two equal labels apart.
std::string drawn_menu_id(std::string_view label, std::uint8_t kind, std::uint32_t index);

}  // namespace plena::frontend
