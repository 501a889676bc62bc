#pragma once
#include <cstdint>

#include "cpu/z80_bus.hpp"

namespace plena::cores::msx {

class MsxMachine;

// The bus the MSX's Z80 runs on. It keeps nothing of its own: every access is a machine
// call, and the machine counts the fetches at the BIOS's input hook.
struct MsxBus {
  using Read = chips::Z80BusRead;
  static constexpr std::uint16_t hook_address = 0xFF0C;

  MsxMachine* machine = nullptr;

  Read fetch_opcode(std::uint16_t address, std::uint16_t refresh, std::uint64_t t);
  Read read_memory(std::uint16_t address, std::uint64_t t);
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t);
  Read read_port(std::uint16_t port, std::uint64_t t);
  std::uint32_t write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t);
  std::uint32_t internal_cycles(std::uint16_t, std::uint32_t, std::uint64_t) const { return 0; }
  Read acknowledge_interrupt(std::uint16_t refresh, std::uint64_t t);
  std::uint32_t acknowledge_nmi(std::uint16_t pc, std::uint16_t refresh, std::uint64_t t);
  std::uint32_t halt_cycle(std::uint16_t pc, std::uint16_t refresh, std::uint64_t t);
};

static_assert(chips::Z80Bus<MsxBus>);

}  // namespace plena::cores::msx
