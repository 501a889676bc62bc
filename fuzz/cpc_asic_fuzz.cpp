/*
 * Drives a CPC Plus machine with arbitrary bytes to exercise its ASIC. The loop starts again at
 * offset 0, so the bytes loaded as the chunk also serve as the program. Each step takes its time
 * from next_video_time, which keeps writes in step with the video.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "cores/cpc/cpc_machine.hpp"
#include "defs/keyboard_layout.hpp"

namespace {

plena::cores::cpc::CpcConfig plus_config() {
  plena::cores::cpc::CpcConfig config;
  config.has_asic = true;
  config.crtc_type = 3;
  config.ram_extra_banks = 1;
  config.keyboard_layout = plena::find_keyboard_layout("amstrad-cpc");
  return config;
}

}  // namespace

// The input is first a snapshot's "CPC+" chunk, then a program of port writes, register
// page writes and video steps, three bytes an operation.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plena::cores::cpc::CpcMachine machine(plus_config());
  const std::span<const std::uint8_t> input(data, size);
  machine.asic.load(input);
  machine.after_load();
  // Set after the load, so it holds whatever the chunk left in the flag.
  machine.asic.unlocked = true;
  machine.write_port(0x7F00, 0xB8, machine.next_video_time);
  for (std::size_t i = 0; i + 3 <= size; i += 3) {
    const std::uint8_t op = data[i];
    const std::uint16_t address = static_cast<std::uint16_t>(data[i + 1] << 8 | data[i + 2]);
    const std::uint64_t now = machine.next_video_time;
    switch (op & 3) {
      case 0: machine.write_port(address, static_cast<std::uint8_t>(op), now); break;
      // Keeps the low 14 bits: address 0xC123 becomes 0x4123, inside 0x4000-0x7FFF.
      case 1: machine.write_memory(static_cast<std::uint16_t>(0x4000 | (address & 0x3FFF)), data[i + 2], now); break;
      case 2: machine.catch_up_video(now + 4u * (address & 0x3FF)); break;
      default: machine.acknowledge_interrupt(); break;
    }
  }
  machine.catch_up_video(machine.next_video_time + 4 * 20000);
  return 0;
}
