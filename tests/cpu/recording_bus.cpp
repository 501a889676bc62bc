/*
 * Turns the cycles a RecordingBus collected into the text log the reference vectors use, and holds
 * the one compiled body of the CPU step for both test buses. Tests run step, then hand bus.cycles
 * to reference_events, which walks them in order and emits one or more lines for memory, port and
 * internal cycles.
 */
#include "cpu/recording_bus.hpp"

#include <fmt/format.h>

namespace plena::test {

std::vector<std::string> reference_events(const std::vector<BusCycle>& cycles) {
  std::vector<std::string> out;
  const auto event = [&out](std::uint64_t t, const char* kind, std::uint16_t a) {
    out.push_back(fmt::format("{:5} {} {:04x}", t, kind, a));
  };
  const auto data_event = [&out](std::uint64_t t, const char* kind, std::uint16_t a, std::uint8_t v) {
    out.push_back(fmt::format("{:5} {} {:04x} {:02x}", t, kind, a, v));
  };
  for (const BusCycle& c : cycles) {
    switch (c.kind) {
      case BusCycle::Kind::fetch:
        event(c.start, "MC", c.address);
        data_event(c.start + 4, "MR", c.address, c.value);
        break;
      case BusCycle::Kind::read:
        event(c.start, "MC", c.address);
        data_event(c.start + 3, "MR", c.address, c.value);
        break;
      case BusCycle::Kind::write:
        event(c.start, "MC", c.address);
        data_event(c.start + 3, "MW", c.address, c.value);
        break;
      case BusCycle::Kind::internal:
        // A count of 5 starting at T-state 7 gives five MC lines at 7 to 11, while a count of 0
        // gives none.
        for (std::uint32_t k = 0; k < c.count; ++k) event(c.start + k, "MC", c.address);
        break;
      case BusCycle::Kind::port_in:
      case BusCycle::Kind::port_out: {
        // The ULA checks a port cycle by the high byte (contended page) and bit 0 (ULA port).
        const bool high_contended = (c.address & 0xC000) == 0x4000;
        const bool ula_port = (c.address & 1) == 0;
        if (high_contended) event(c.start, "PC", c.address);
        // Port 0x40FF read at time 0 logs PC at 0, PR at 1, then PC at 1, 2 and 3. Port 0x00FE
        // logs just PR and PC at 1.
        data_event(c.start + 1, c.kind == BusCycle::Kind::port_in ? "PR" : "PW", c.address, c.value);
        if (ula_port) {
          event(c.start + 1, "PC", c.address);
        } else if (high_contended) {
          for (int k = 1; k <= 3; ++k) event(c.start + k, "PC", c.address);
        }
        break;
      }
      // The event notation has no kind for these cycles, so they leave no line.
      case BusCycle::Kind::int_ack:
      case BusCycle::Kind::nmi_ack:
      case BusCycle::Kind::halt: break;
    }
  }
  return out;
}

void step(chips::Z80<RecordingBus>& cpu) { cpu.step(); }

void step(chips::Z80<chips::SandboxBus>& cpu) { cpu.step(); }

}  // namespace plena::test

namespace plena::chips {

PLENA_Z80_OUT_OF_LINE(, RecordingZ80);

}  // namespace plena::chips
