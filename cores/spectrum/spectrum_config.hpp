/*
 * Holds the settings a Spectrum machine is built from, as plain data with defaults.
 * SpectrumFamily::create gets one from the definition, chooses the ROM images by it, then moves it
 * into SpectrumCoreMachine, whose constructor takes the extension lists, boot keys and input map
 * out of it. An add-on is present when its bool is true or its optional is set.
 */
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "defs/keyboard_layout.hpp"
#include "devices/typed_text.hpp"
#include "sdk/input_map.hpp"

namespace plena::cores::spectrum {

struct UlaModel;

enum class UlaBoard : std::uint8_t { issue2 = 0, issue3 = 1, plus2a = 2 };
enum class PagingScheme : std::uint8_t { none = 0, spectrum128 = 1, plus3 = 2, scorpion = 3 };
enum class BasicDialect : std::uint8_t { basic48 = 0, basic128 = 1 };

struct AyConfig {
  std::uint32_t tstates_per_step = 16;
  std::uint8_t port_a_input = 0xFF;
  std::uint8_t stereo = 0;  // 0 mono, 1 abc, 2 acb
};

struct FdcConfig {
  bool speedlock_hack = true;
  std::uint32_t drive_b_sides = 2;
  std::uint32_t drive_b_cylinders = 80;
  bool drive_b_present = true;
};

// Everything the core takes from a definition; it exists only while a machine is made.
struct SpectrumConfig {
  SpectrumConfig();

  // Must not be null: SpectrumFamily::create reads the border limits through it.
  const UlaModel* ula_model;
  // Around a 256 by 192 picture these defaults give 32 + 256 + 32 = 320 by 24 + 192 + 24 = 240.
  std::uint32_t border_left = 32;
  std::uint32_t border_right = 32;
  std::uint32_t border_top = 24;
  std::uint32_t border_bottom = 24;
  UlaBoard board = UlaBoard::issue3;
  std::uint32_t cpu_clock_hz = 3500000;
  std::uint32_t sample_rate = 44100;
  std::uint32_t rom_banks = 1;
  std::uint32_t ram_banks = 3;
  PagingScheme paging = PagingScheme::none;
  // The initialiser sets entry 0 alone; the other fifteen start false.
  std::array<bool, 16> contended{true};
  std::uint32_t tape_rom = 0;
  std::optional<AyConfig> ay;
  std::optional<FdcConfig> fdc;
  bool beta128 = false;
  // Empty while beta128 is set, it makes SpectrumFamily::create fetch a separate image by
  // trdos_rom_names; a set value skips that fetch.
  std::optional<std::uint32_t> trdos_rom_bank;
  const KeyboardLayout* keyboard = nullptr;
  bool uspeech = false;
  bool mikroplus = false;
  std::vector<std::vector<std::string>> rom_sources;
  double pixel_aspect = 1.0;
  std::uint32_t audio_channels = 1;
  std::vector<std::string> cartridge_extensions;
  std::vector<std::string> snapshot_extensions;
  std::vector<std::string> tape_extensions;
  std::vector<std::string> disk_extensions;
  std::vector<std::string> unknown_extensions;
  bool tape_fast_load = true;
  bool tape_auto_play = true;
  bool tape_sound = true;
  std::vector<KeyPress> tape_boot_keys;
  bool disk_fast_load = true;
  std::vector<KeyPress> disk_boot_keys;
  bool disk_boot_trdos = false;
  std::vector<std::string> trdos_rom_names;
  std::vector<std::string> uspeech_rom_names;
  std::vector<std::string> speech_rom_names;
  std::vector<std::string> mikroplus_rom_names;
  sdk::InputMap input;
  std::optional<BasicDialect> basic_dialect;
};

}  // namespace plena::cores::spectrum
