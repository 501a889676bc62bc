#include "cpu/z80_read_probe.hpp"

#include "cpu/z80.hpp"

namespace plena::chips {
namespace {

// Reads through the pages and notes the pc at the first data read of the watched address;
// writes and ports have no effect.
struct ProbeBus {
  const Z80ReadPages* pages;
  std::uint16_t watched;
  const Z80Registers* cpu = nullptr;
  std::optional<std::uint16_t> reading_pc;

  std::uint8_t byte(std::uint16_t address) const { return (*pages)[address >> 10][address & 0x3FF]; }
  Z80BusRead fetch_opcode(std::uint16_t address, std::uint16_t, std::uint64_t) const { return {byte(address), 0}; }
  Z80BusRead read_memory(std::uint16_t address, std::uint64_t) {
    if (address == watched && !reading_pc) reading_pc = cpu->pc;
    return {byte(address), 0};
  }
  std::uint32_t write_memory(std::uint16_t, std::uint8_t, std::uint64_t) const { return 0; }
  Z80BusRead read_port(std::uint16_t, std::uint64_t) const { return {0xFF, 0}; }
  std::uint32_t write_port(std::uint16_t, std::uint8_t, std::uint64_t) const { return 0; }
  std::uint32_t internal_cycles(std::uint16_t, std::uint32_t, std::uint64_t) const { return 0; }
  Z80BusRead acknowledge_interrupt(std::uint16_t, std::uint64_t) const { return {0xFF, 0}; }
  std::uint32_t acknowledge_nmi(std::uint16_t, std::uint16_t, std::uint64_t) const { return 0; }
  std::uint32_t halt_cycle(std::uint16_t, std::uint16_t, std::uint64_t) const { return 0; }
};

}  // namespace

template class Z80<ProbeBus>;

std::optional<std::uint16_t> z80_read_pc(const Z80Registers& registers, const Z80ReadPages& pages,
                                         std::uint16_t address) {
  ProbeBus bus{&pages, address};
  Z80<ProbeBus> copy(bus);
  bus.cpu = &copy.registers();
  copy.registers() = registers;
  // Interrupts were settled before the instruction was reached; what is asked is the instruction.
  copy.halted = false;
  copy.after_ei = false;
  // A run of index prefixes is taken one step each; the instruction follows the last.
  constexpr int longest_prefix_run = 4;
  copy.step();
  for (int prefixes = 0; copy.prefix != 0 && prefixes < longest_prefix_run; ++prefixes) copy.step();
  return bus.reading_pc;
}

}  // namespace plena::chips
