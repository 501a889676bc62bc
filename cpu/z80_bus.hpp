#pragma once
#include <concepts>
#include <cstdint>

namespace plena::chips {

// A byte read from the bus together with the wait T-states the machine inserted.
struct Z80BusRead {
  std::uint8_t value;
  std::uint32_t wait;
};

// What a machine supplies to its Z80. Every operation gets the T-state at the start of its
// cycle and answers with the wait it inserts; the CPU adds the wait and the cycle's base
// length (fetch 4, memory 3, port 4, internal n, interrupt acknowledge 7, NMI acknowledge 5,
// halt cycle 4). The refresh address is I * 256 + R before the cycle's increment of R.
template <class B>
concept Z80Bus = requires(B& bus, std::uint16_t address, std::uint8_t value, std::uint32_t count, std::uint64_t t) {
  { bus.fetch_opcode(address, address, t) } -> std::same_as<Z80BusRead>;
  { bus.read_memory(address, t) } -> std::same_as<Z80BusRead>;
  { bus.write_memory(address, value, t) } -> std::same_as<std::uint32_t>;
  { bus.read_port(address, t) } -> std::same_as<Z80BusRead>;
  { bus.write_port(address, value, t) } -> std::same_as<std::uint32_t>;
  { bus.internal_cycles(address, count, t) } -> std::same_as<std::uint32_t>;
  // Maskable interrupt acknowledge: the data-bus byte and the wait beyond 7 T-states.
  { bus.acknowledge_interrupt(address, t) } -> std::same_as<Z80BusRead>;
  // NMI acknowledge cycle at pc (with the refresh address): the wait beyond 5 T-states.
  { bus.acknowledge_nmi(address, address, t) } -> std::same_as<std::uint32_t>;
  // One halt cycle at pc (with the refresh address): the wait beyond 4 T-states.
  { bus.halt_cycle(address, address, t) } -> std::same_as<std::uint32_t>;
};

}  // namespace plena::chips
