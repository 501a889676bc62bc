#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cpu/z80.hpp"
#include "cpu/z80_bus.hpp"

namespace plena::test {

// One bus operation as the CPU handed it over: its kind, address, value, start T-state and,
// for internal cycles, the count.
struct BusCycle {
  enum class Kind { fetch, read, write, port_in, port_out, internal, int_ack, nmi_ack, halt };
  Kind kind;
  std::uint16_t address;
  std::uint8_t value;
  std::uint64_t start;
  std::uint32_t count;
  bool operator==(const BusCycle&) const = default;
};

// Flat 64 KB RAM (with `wait` T-states per operation, 0 by default) that records every cycle. Port reads answer the port's high
// byte, as the reference vectors expect, unless `port_answer` is set; the interrupt acknowledge answers `data_bus`.
struct RecordingBus {
  std::array<std::uint8_t, 0x10000> memory{};
  std::vector<BusCycle> cycles;
  std::uint8_t data_bus = 0xFF;
  std::optional<std::uint8_t> port_answer;  // when set, every port read gives it
  std::uint32_t wait = 0;                   // inserted by every operation (per call)

  using Kind = BusCycle::Kind;
  void add(Kind kind, std::uint16_t a, std::uint8_t v, std::uint64_t t, std::uint32_t n = 0) {
    cycles.push_back({kind, a, v, t, n});
  }
  chips::Z80BusRead fetch_opcode(std::uint16_t a, std::uint16_t, std::uint64_t t) {
    add(Kind::fetch, a, memory[a], t);
    return {memory[a], wait};
  }
  chips::Z80BusRead read_memory(std::uint16_t a, std::uint64_t t) {
    add(Kind::read, a, memory[a], t);
    return {memory[a], wait};
  }
  std::uint32_t write_memory(std::uint16_t a, std::uint8_t v, std::uint64_t t) {
    add(Kind::write, a, v, t);
    memory[a] = v;
    return wait;
  }
  chips::Z80BusRead read_port(std::uint16_t port, std::uint64_t t) {
    const auto v = port_answer.value_or(static_cast<std::uint8_t>(port >> 8));
    add(Kind::port_in, port, v, t);
    return {v, wait};
  }
  std::uint32_t write_port(std::uint16_t port, std::uint8_t v, std::uint64_t t) {
    add(Kind::port_out, port, v, t);
    return wait;
  }
  std::uint32_t internal_cycles(std::uint16_t a, std::uint32_t n, std::uint64_t t) {
    add(Kind::internal, a, 0, t, n);
    return wait;
  }
  chips::Z80BusRead acknowledge_interrupt(std::uint16_t ir, std::uint64_t t) {
    add(Kind::int_ack, ir, data_bus, t);
    return {data_bus, wait};
  }
  std::uint32_t acknowledge_nmi(std::uint16_t pc, std::uint16_t, std::uint64_t t) {
    add(Kind::nmi_ack, pc, 0, t);
    return wait;
  }
  std::uint32_t halt_cycle(std::uint16_t pc, std::uint16_t, std::uint64_t t) {
    add(Kind::halt, pc, 0, t);
    return wait;
  }
};

static_assert(chips::Z80Bus<RecordingBus>);

// The cycles in the reference vectors' event notation: "<time> <MC|MR|MW|PC|PR|PW> <addr> [data]"
// with the 48K Spectrum's contention-check points for memory and ports.
std::vector<std::string> reference_events(const std::vector<BusCycle>& cycles);

}  // namespace plena::test

namespace plena::test {

// One step of the CPU, compiled once in recording_bus.cpp. The CPU's step is forced inline for
// the machines' speed, so each test that called it directly compiled the whole decoder again.
void step(chips::Z80<RecordingBus>& cpu);
void step(chips::Z80<chips::SandboxBus>& cpu);

}  // namespace plena::test

namespace plena::chips {

// Every CPU test file runs the CPU on this bus; its out-of-line parts are compiled once, in
// recording_bus.cpp, rather than once a file.
using RecordingZ80 = Z80<test::RecordingBus>;
PLENA_Z80_OUT_OF_LINE(extern, RecordingZ80);

}  // namespace plena::chips
