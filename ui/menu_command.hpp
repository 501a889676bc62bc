#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "config/ui_preferences.hpp"
#include "sdk/plena_core.h"
#include "ui/ui_model.hpp"
#include "ui/window_actions.hpp"

namespace plena::frontend {

// The speed multipliers offered, by menu index; 0 is unlimited.
inline constexpr std::array<std::uint32_t, 9> speed_table = {1, 2, 4, 6, 8, 10, 15, 20, 0};

struct PortDeviceRequest {
  std::uint64_t port = 0;
  std::string device_id;

  bool operator==(const PortDeviceRequest&) const = default;
};

// What the interface asks the window application to do in one frame. A new record asks
// for nothing.
struct UiRequests {
  // The requests that carry nothing but their command (ui_request::Command), by command.
  std::bitset<menu_command_count> commands;
  std::optional<bool> keyboard_by_character;
  std::optional<std::string> open_recent;
  std::optional<config::UiPreferences> preferences;  // complete, to apply and save
  std::optional<std::uint8_t> sound_output;
  std::optional<PortDeviceRequest> port_device;
  std::optional<std::uint32_t> state_slot;
  std::optional<std::uint32_t> speed;
  bool eject_tape = false;
  std::optional<std::uint32_t> tape_seek_block;
  std::optional<std::uint32_t> tape_control;  // PLENA_MEDIA_PLAY, _STOP or _REWIND
  bool tape_pause = false;                    // the accompanying stop is a pause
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

  // Folds a newer record of the same frame into this one: flags add up, a newer value
  // replaces an older one, and a pause flag only travels with its tape order.
  void merge(const UiRequests& newer);

  void ask(MenuCommand command) { commands.set(std::to_underlying(command)); }
  bool asks(MenuCommand command) const { return commands.test(std::to_underlying(command)); }

  bool operator==(const UiRequests&) const = default;
};

// The request a command asks for against the frame's model; empty when the kind is
// unknown, the index out of range or the command does not apply.
UiRequests request_for_command(std::uint8_t kind, std::uint32_t index, const UiModel& model);

inline UiRequests request_for_command(MenuCommand kind, std::uint32_t index, const UiModel& model) {
  return request_for_command(static_cast<std::uint8_t>(kind), index, model);
}

// The request a program key asks for with its command. A key cannot be greyed as a menu
// item is: a request that carries nothing but its command is asked for as it is, and its
// owner says why it cannot act; any other is built as the menu builds it.
UiRequests request_for_key(MenuCommand command, const UiModel& model);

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
