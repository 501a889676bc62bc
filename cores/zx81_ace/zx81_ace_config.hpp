#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "defs/keyboard_layout.hpp"
#include "devices/typed_text.hpp"
#include "sdk/input_map.hpp"
#include "sdk/rom_images.hpp"

// The settings the two definition readers build; the session moves them, never copies.
namespace plena::cores::zx81_ace {

struct Zx81Config {
  std::uint64_t ram_size = 0x4000;  // bytes of RAM from 0x4000
  bool port_bit6 = true;            // bit 6 of the keyboard port; no definition sets it
  std::uint32_t border_left = 48;
  std::uint32_t border_right = 48;
  std::uint32_t border_top = 48;
  std::uint32_t border_bottom = 48;
  const KeyboardLayout* keyboard_layout = nullptr;
  sdk::BankSources rom_sources;
  double aspect_ratio = 1.0;  // width of a pixel over its height
  std::vector<std::string> tape_extensions;
  std::vector<std::string> other_extensions;
  bool fast_load = true;
  bool auto_play = true;
  bool tape_sound = true;
  std::vector<KeyPress> boot_tape_keys;
  sdk::InputMap input_map;
};

struct AceConfig {
  std::uint64_t pack_size = 0;  // RAM pack bytes above the built-in 1 KB
  std::uint32_t border_left = 48;
  std::uint32_t border_right = 48;
  std::uint32_t border_top = 48;
  std::uint32_t border_bottom = 48;
  const KeyboardLayout* keyboard_layout = nullptr;
  sdk::BankSources rom_sources;
  double aspect_ratio = 1.0;
  std::vector<std::string> tape_extensions;
  std::vector<std::string> ace_extensions;
  std::vector<std::string> other_extensions;
  bool fast_load = true;
  bool auto_play = true;
  bool tape_sound = true;
  std::string boot_tape_text;  // as written, its {name} token kept for the tape's name
  std::vector<KeyPress> boot_snapshot_keys;
  sdk::InputMap input_map;
};

}  // namespace plena::cores::zx81_ace
