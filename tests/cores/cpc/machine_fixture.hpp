#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cores/cpc/cpc_machine.hpp"
#include "defs/keyboard_layout.hpp"

namespace plena::cores::cpc::test {

enum class Model { cpc464, cpc6128, plus6128 };

// The settings the shipped definitions give, without going through a document.
inline CpcConfig config_of(Model model, std::uint8_t crtc_type = 1) {
  CpcConfig config;
  config.keyboard_layout = find_keyboard_layout("amstrad-cpc");
  config.crtc_type = crtc_type;
  if (model != Model::cpc464) {
    config.ram_extra_banks = 1;
    config.has_fdc = true;
    config.drive_b_present = true;
    config.drive_b_sides = 2;
    config.drive_b_cylinders = 80;
  }
  if (model == Model::plus6128) {
    config.has_asic = true;
    config.crtc_type = 3;
  }
  return config;
}

// A bank of 16 KB filled with one byte, to see which bank a page shows.
inline std::vector<std::uint8_t> filled(std::size_t size, std::uint8_t value) {
  return std::vector<std::uint8_t>(size, value);
}

// A machine whose three ROMs (or cartridge banks) are filled with their own numbers:
// lower ROM 0x10, BASIC 0x20, AMSDOS 0x30; cartridge bank b with b.
inline std::unique_ptr<CpcMachine> make_machine(Model model, std::uint8_t crtc_type = 1) {
  auto machine = std::make_unique<CpcMachine>(config_of(model, crtc_type));
  if (model == Model::plus6128) {
    std::vector<std::uint8_t> cartridge;
    for (std::uint8_t b = 0; b < 32; ++b) {
      cartridge.insert(cartridge.end(), 0x4000, b);
    }
    machine->load_rom(cartridge);
  } else {
    machine->load_rom(filled(0x4000, 0x10), filled(0x4000, 0x20), filled(0x4000, 0x30));
  }
  return machine;
}

}  // namespace plena::cores::cpc::test
