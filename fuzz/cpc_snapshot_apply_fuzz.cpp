#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cores/cpc/cpc_machine.hpp"
#include "defs/keyboard_layout.hpp"
#include "media/cpc_snapshot.hpp"

namespace {

plena::cores::cpc::CpcConfig config_of(bool plus) {
  plena::cores::cpc::CpcConfig config;
  config.has_asic = plus;
  config.crtc_type = plus ? 3 : 1;
  config.ram_extra_banks = 1;
  config.has_fdc = true;
  config.keyboard_layout = plena::find_keyboard_layout("amstrad-cpc");
  return config;
}

// ROMs that only spin with interrupts on: enough for the machine to run its frames.
void load_synthetic_roms(plena::cores::cpc::CpcMachine& machine, bool plus) {
  std::vector<std::uint8_t> rom(0x4000, 0x00);
  rom[0x0000] = 0xFB;  // EI
  rom[0x0001] = 0x18;  // JR -2
  rom[0x0002] = 0xFE;
  rom[0x0038] = 0xFB;  // EI; RET
  rom[0x0039] = 0xC9;
  if (plus) {
    machine.load_rom(rom);
  } else {
    machine.load_rom(rom, rom, rom);
  }
}

}  // namespace

// A snapshot file is read, applied to a 6128 and a 6128 Plus, and both run 50 frames.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto snapshot = plena::media::read_cpc_sna(std::span<const std::uint8_t>(data, size));
  if (!snapshot) return 0;
  for (bool plus : {false, true}) {
    plena::cores::cpc::CpcMachine machine(config_of(plus));
    load_synthetic_roms(machine, plus);
    if (!machine.apply_snapshot(*snapshot)) continue;
    for (int frame = 0; frame < 50; ++frame) {
      machine.frame_done = false;
      // A program that stops the video still ends its frames through the line limit.
      while (!machine.frame_done) machine.run();
    }
  }
  return 0;
}
