#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "defs/keyboard_layout.hpp"
#include "devices/typed_text.hpp"
#include "sdk/input_map.hpp"

// The MSX core's reading of a machine definition: built once by read_definition and then
// only read by the machine, the ports, the media and the video chips.
namespace plena::cores::msx {

struct TmsParams {
  std::uint8_t pal = 0;  // a TMS9929A
  std::uint32_t border_left = 16;
  std::uint32_t border_right = 16;
  std::uint32_t border_top = 24;
  std::uint32_t border_bottom = 24;
  std::uint32_t saturation_pr = 54;
  std::uint32_t saturation_pb = 54;
};

struct V99x8Params {
  std::uint8_t v9958 = 0;
  std::uint32_t border_left = 16;
  std::uint32_t border_right = 16;
  std::uint32_t border_top = 24;
  std::uint32_t border_bottom = 24;
};

enum class MsxRegionKind : std::uint8_t { rom = 0, ram = 1, mapper = 2, disk = 3 };

// A primary slot, and a subslot that only counts when the slot is expanded.
struct SlotAddress {
  std::uint8_t slot = 0;
  std::uint8_t subslot = 0;
  std::uint8_t expanded = 0;

  bool operator==(const SlotAddress&) const = default;
};

struct MsxMemoryRegion {
  MsxRegionKind kind = MsxRegionKind::rom;
  std::uint8_t slot = 0;
  std::uint8_t subslot = 0;
  std::uint8_t expanded = 0;
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  std::uint32_t rom_size = 0;  // 0: the image fills the region once

  SlotAddress address() const noexcept { return {slot, subslot, expanded}; }
};

// Per bank the alternative file names of one image; the MSX always has one bank.
using RomSources = std::vector<std::vector<std::string>>;

struct CartridgeSlotAddress {
  SlotAddress address;
  std::uint8_t present = 0;
};

enum class DiskInterfaceKind : std::uint8_t { philips = 0, tc8566af = 1 };

// Keys typed for one line, a typing job of its own.
using KeyLine = std::vector<KeyPress>;

struct MsxConfig {
  std::uint8_t vdp_kind = 0;  // 0 TMS9918A/TMS9929A, 1 V9938/V9958
  TmsParams tms;
  V99x8Params v99x8;
  std::uint8_t vdp_ports = 0;
  std::uint8_t ppi_ports = 4;
  std::uint8_t jis_keyboard = 0;
  std::vector<MsxMemoryRegion> regions;
  std::array<CartridgeSlotAddress, 2> cartridge_slots{};
  std::uint64_t drives = 0;
  DiskInterfaceKind disk_interface = DiskInterfaceKind::philips;
  std::uint8_t has_ym2413 = 0;
  std::uint8_t has_reset_status = 0;
  std::uint8_t has_rp5c01 = 0;
  std::uint8_t has_kanji = 0;
  const KeyboardLayout* keyboard = nullptr;
  std::vector<RomSources> region_sources;  // one per region, empty for ram and mapper
  double pixel_aspect = 1.0;
  std::vector<std::string> tape_extensions;
  std::vector<std::string> cartridge_extensions;
  std::vector<std::string> unsupported_extensions;
  bool tape_fast_load = true;
  bool tape_auto_play = true;
  bool tape_sound = true;
  std::vector<KeyLine> boot_tape_basic;
  std::vector<KeyLine> boot_tape_ascii;
  std::vector<KeyLine> boot_tape_binary;
  std::vector<std::string> disk_extensions;
  bool disk_fast_load = true;
  std::string boot_disk_basic;  // "{name}" stays in until a disk is started
  std::string boot_disk_binary;
  RomSources kanji_sources;
  std::uint64_t kanji_size = 0x20000;
  sdk::InputMap input;
};

}  // namespace plena::cores::msx
