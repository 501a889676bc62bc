/*
 * Hands the CPU's memory writes, port cycles and interrupt acknowledges to the machine, fitting
 * port and acknowledge times to the grid of 4 T-states.
 */
#include "cores/cpc/cpc_bus.hpp"

#include "cores/cpc/cpc_machine.hpp"

namespace plena::cores::cpc {

std::uint32_t CpcBus::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) {
  return machine->write_memory(address, value, t);
}

CpcBus::Read CpcBus::read_port(std::uint16_t port, std::uint64_t t) {
  // For t = 5 the port is read at 4 + 6 = 10 and the wait is 2, so the cycle ends at 5 + 4 + 2 =
  // 11.
  const std::uint8_t value = machine->read_port(port, (t & ~std::uint64_t{3}) + 6);
  return {value, static_cast<std::uint32_t>(3 - (t & 3))};
}

std::uint32_t CpcBus::write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t) {
  machine->write_port(port, value, ((t + 1) & ~std::uint64_t{3}) + 4);
  return static_cast<std::uint32_t>(3 - (t & 3));
}

CpcBus::Read CpcBus::acknowledge_interrupt(std::uint16_t, std::uint64_t t) {
  // The wait makes t + 2 a multiple of 4: t = 5 waits 1. The video is brought up to date before
  // the acknowledge, which may depend on it.
  const auto wait = static_cast<std::uint32_t>(-(t + 2) & 3);
  machine->catch_up_video(t + wait + 3);
  return {machine->acknowledge_interrupt(), wait};
}

}  // namespace plena::cores::cpc
