#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/ui_preferences.hpp"

namespace plena::frontend {

// A device that may be plugged into one emulated port.
struct PortDevice {
  std::string id;  // as the machine and the configuration name it
  std::string display_name;

  bool operator==(const PortDevice&) const = default;
};

struct TapeView {
  bool loaded = false;
  bool playing = false;
  std::uint64_t block = 0;
  std::uint64_t block_count = 0;
  bool can_create = false;  // a blank tape can be made
  bool paused = false;
  std::optional<std::uint32_t> next_block;

  bool operator==(const TapeView&) const = default;
};

struct DriveView {
  std::string label;
  bool loaded = false;
  std::string medium_name;
  bool side_b = false;
  bool spinning = false;
  bool write_protected = false;
  bool can_create = false;  // a blank disk can be made

  bool operator==(const DriveView&) const = default;
};

struct CartridgeSlotView {
  bool loaded = false;
  std::string medium_name;

  bool operator==(const CartridgeSlotView&) const = default;
};

// The open .m3u list.
struct ListView {
  std::vector<std::string> entries;
  std::uint64_t current = 0;
  std::optional<std::uint64_t> drive;  // the disk drive holding the list's medium; none: the tape

  bool operator==(const ListView&) const = default;
};

// One row of the machine keyboard's legends: the PC key and the machine key it gives.
struct KeyLegendText {
  std::string pc_key;
  std::string machine_key;

  bool operator==(const KeyLegendText&) const = default;
};

inline constexpr std::size_t state_slot_count = 9;

// Everything the interface sees of the application in one frame. The window application
// fills a fresh one each time; menus, toolbar, status texts and requests only read it.
struct UiModel {
  config::UiPreferences preferences;
  bool paused = false;
  bool fullscreen = false;
  std::int32_t max_scale = 1;  // the largest zoom that fits the screen
  std::uint32_t speed = 1;     // 1 normal, 0 unlimited
  bool fast_loading = false;
  // At normal speed, the frames the machine really ran as a share of its own rate (1 keeps
  // it, 0 when nothing ran); none while not measured.
  std::optional<double> speed_share;
  std::string machine_name;  // empty without a machine
  std::string content_name;
  std::string status_message;
  bool status_message_fresh = false;
  bool status_bar_visible = false;
  std::optional<std::uint8_t> sound_output;  // 0 unfiltered, 1 TV speaker; none while no audio runs
  std::vector<std::vector<PortDevice>> port_devices;
  std::vector<std::string> port_selection;  // the device id plugged into each port
  std::uint64_t port_count = 0;
  bool pointer_device_offered = false;
  bool ports_swapped = false;
  bool keyboard_by_character = false;
  bool can_type = false;
  bool has_basic = false;
  bool typing_active = false;
  // Characters typed in the character mode that the machine has not yet typed.
  std::uint64_t typing_queued = 0;
  bool machine_keyboard = false;
  std::vector<KeyLegendText> key_legends;
  std::uint32_t state_slot = 1;
  std::array<bool, state_slot_count> slot_used{};  // slots 1..9
  std::vector<std::string> recent_files;
  double fps = 0;
  std::string about_text;
  std::string about_link;  // empty: the about boxes show no link
  std::optional<TapeView> tape;
  std::vector<DriveView> drives;
  std::vector<CartridgeSlotView> cartridge_slots;
  std::optional<ListView> list;

  bool operator==(const UiModel&) const = default;
};

}  // namespace plena::frontend
