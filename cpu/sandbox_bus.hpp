#pragma once
#include <cstdint>
#include <span>

#include "cpu/z80_bus.hpp"

namespace plena::chips {

// A 64 KB image without waits. For the BASIC number sandbox the first 16 KB hold a copy of the
// ROM and stay read-only (writes below `writable_from` are dropped); a flat RAM machine such
// as the CP/M exercisers sets `writable_from` to 0. Ports read 0xFF and ignore writes.
struct SandboxBus {
  explicit SandboxBus(std::span<std::uint8_t, 0x10000> memory, std::uint32_t writable_start = 0x4000)
      : image(memory.data()), writable_from(writable_start) {}

  std::uint8_t* image;
  std::uint32_t size = 0x10000;
  std::uint32_t writable_from;

  Z80BusRead fetch_opcode(std::uint16_t address, std::uint16_t, std::uint64_t) const { return {image[address], 0}; }
  Z80BusRead read_memory(std::uint16_t address, std::uint64_t) const { return {image[address], 0}; }
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t) const {
    if (address >= writable_from) image[address] = value;
    return 0;
  }
  Z80BusRead read_port(std::uint16_t, std::uint64_t) const { return {0xFF, 0}; }
  std::uint32_t write_port(std::uint16_t, std::uint8_t, std::uint64_t) const { return 0; }
  std::uint32_t internal_cycles(std::uint16_t, std::uint32_t, std::uint64_t) const { return 0; }
  Z80BusRead acknowledge_interrupt(std::uint16_t, std::uint64_t) const { return {0xFF, 0}; }
  std::uint32_t acknowledge_nmi(std::uint16_t, std::uint16_t, std::uint64_t) const { return 0; }
  std::uint32_t halt_cycle(std::uint16_t, std::uint16_t, std::uint64_t) const { return 0; }
};

static_assert(Z80Bus<SandboxBus>);

}  // namespace plena::chips
