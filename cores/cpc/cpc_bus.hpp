#pragma once
#include <array>
#include <cstdint>

#include "cpu/z80_bus.hpp"

namespace plena::cores::cpc {

class CpcMachine;

// The bus the CPC's Z80 runs on. The Gate Array lets the CPU reach memory only on whole
// microseconds, so every access waits for the next multiple of 4 T-states. Reads go
// straight through the page table; writes, port cycles and the interrupt acknowledge go
// to the machine, which brings the video up to date first.
struct CpcBus {
  using Read = chips::Z80BusRead;

  CpcMachine* machine = nullptr;
  std::array<const std::uint8_t*, 4> read_page{};
  const std::uint8_t* asic_page = nullptr;
  bool asic_mapped = false;

  static std::uint32_t align(std::uint64_t t) { return static_cast<std::uint32_t>(-t & 3); }

  std::uint8_t read_byte(std::uint16_t address) const {
    if (asic_mapped && (address & 0xC000) == 0x4000) [[unlikely]] {
      return asic_page[address & 0x3FFF];
    }
    return read_page[address >> 14][address & 0x3FFF];
  }

  Read fetch_opcode(std::uint16_t address, std::uint16_t, std::uint64_t t) const {
    return {read_byte(address), align(t)};
  }
  Read read_memory(std::uint16_t address, std::uint64_t t) const { return {read_byte(address), align(t)}; }
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t);
  // An I/O cycle starting at t ends at (t & ~3) + 7; the CPU adds 4 of those itself.
  Read read_port(std::uint16_t port, std::uint64_t t);
  std::uint32_t write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t);
  std::uint32_t internal_cycles(std::uint16_t, std::uint32_t, std::uint64_t) const { return 0; }
  Read acknowledge_interrupt(std::uint16_t ir, std::uint64_t t);
  std::uint32_t acknowledge_nmi(std::uint16_t, std::uint16_t, std::uint64_t t) const { return align(t); }
  std::uint32_t halt_cycle(std::uint16_t, std::uint16_t, std::uint64_t t) const { return align(t); }
};

static_assert(chips::Z80Bus<CpcBus>);

}  // namespace plena::cores::cpc
