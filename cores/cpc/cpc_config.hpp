/*
 * Gathers the settings of one CPC as plain values with defaults. A definition is read into it
 * once; CpcCoreMachine then keeps it and builds its CpcMachine from it, and the input and boot
 * typing code goes on reading the kept copy.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "defs/keyboard_layout.hpp"
#include "devices/typed_text.hpp"
#include "sdk/input_map.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::cpc {

// What a CPC definition says, checked: the machine, the adapter and the instance take
// their settings from here and never look at the document again.
struct CpcConfig {
  bool has_asic = false;
  // Banks of 64 KiB beyond the first: 0 gives 64 KiB of RAM and 1 gives 128 KiB.
  std::uint64_t ram_extra_banks = 0;
  std::uint8_t crtc_type = 1;
  // Shifted up one bit into the fixed bits of port B: 7 gives 0x0E, or 0x1E with refresh_50hz on.
  std::uint8_t manufacturer = 7;
  bool refresh_50hz = true;
  std::uint32_t drive_b_sides = 0;
  std::uint32_t drive_b_cylinders = 0;
  bool drive_b_present = false;
  bool has_fdc = false;
  bool tape_supported = true;
  std::uint8_t ay_stereo = 1;
  const KeyboardLayout* keyboard_layout = nullptr;
  sdk::BankSources system_rom_sources;
  sdk::BankSources amsdos_rom_sources;
  sdk::BankSources cartridge_rom_sources;
  std::uint64_t cartridge_size = 0;
  double aspect_ratio = 1.0;
  std::vector<std::string> tape_extensions;
  std::vector<std::string> disk_extensions;
  std::vector<std::string> snapshot_extensions;
  std::vector<std::string> cartridge_extensions;
  std::vector<std::string> other_extensions;
  bool tape_fast_load = true;
  bool tape_auto_play = true;
  bool tape_sound = true;
  bool disk_fast_load = true;
  std::vector<KeyPress> tape_boot_keys;
  std::string disk_boot_text;
  std::vector<KeyPress> cpm_boot_keys;
  std::vector<KeyPress> menu_boot_keys;
  std::uint32_t menu_boot_frames = 0;
  sdk::InputMap input_map;
};

}  // namespace plena::cores::cpc
