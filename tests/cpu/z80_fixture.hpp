#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "cpu/recording_bus.hpp"
#include "cpu/z80.hpp"

namespace plena::test {

// A CPU on the recording bus with a small program at 0x0000.
struct Z80Fixture : ::testing::Test {
  RecordingBus bus;
  chips::Z80<RecordingBus> cpu{bus};

  void load(std::uint16_t at, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) bus.memory[at++] = b;
  }
  // One instruction: the step plus the steps of any pending prefix.
  std::uint64_t instruction() {
    const std::uint64_t start = cpu.tstates;
    do {
      step(cpu);
    } while (cpu.prefix != 0);
    return cpu.tstates - start;
  }
  std::uint8_t a() const { return static_cast<std::uint8_t>(cpu.af >> 8); }
  std::uint8_t f() const { return static_cast<std::uint8_t>(cpu.af); }
};

}  // namespace plena::test
