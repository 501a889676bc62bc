#pragma once
// Runs a CP/M .com program on the flat sandbox bus: loaded at 0x0100, BDOS calls trapped at
// 0x0005 (function 2 prints E, function 9 the '$'-terminated text at DE), ended by a jump to 0.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cpu/sandbox_bus.hpp"
#include "cpu/z80.hpp"

namespace plena::test {

struct CpmRun {
  std::string output;
  std::uint64_t tstates = 0;
  bool finished = false;
};

inline std::vector<std::uint8_t> read_program(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class OnOutput>
CpmRun run_cpm(const std::vector<std::uint8_t>& program, std::uint64_t max_tstates, OnOutput&& on_output) {
  CpmRun run;
  auto memory = std::make_unique<std::array<std::uint8_t, 0x10000>>();
  memory->fill(0);
  const std::size_t size = std::min<std::size_t>(program.size(), 0x10000 - 0x100);
  std::copy_n(program.begin(), size, memory->begin() + 0x100);
  // The program takes its stack from the BDOS jump's target address at 0x0006.
  (*memory)[0x0005] = 0xC3;
  (*memory)[0x0006] = 0x00;
  (*memory)[0x0007] = 0xF0;
  chips::SandboxBus bus(*memory, 0);
  chips::Z80<chips::SandboxBus> cpu(bus);
  cpu.pc = 0x0100;
  cpu.sp = 0xF000;
  while (cpu.tstates < max_tstates) {
    if (cpu.pc <= 0x0005 && cpu.prefix == 0) [[unlikely]] {
      if (cpu.pc == 0x0000) {
        run.finished = true;
        break;
      }
      if (cpu.pc == 0x0005) {
        std::string text;
        const std::uint8_t function = static_cast<std::uint8_t>(cpu.bc);
        if (function == 2) {
          text.push_back(static_cast<char>(cpu.de & 0xFF));
        } else if (function == 9) {
          for (std::uint16_t a = cpu.de; (*memory)[a] != '$' && text.size() < 0x10000; ++a) {
            text.push_back(static_cast<char>((*memory)[a]));
          }
        }
        run.output += text;
        on_output(text);
        cpu.pc = static_cast<std::uint16_t>((*memory)[cpu.sp] | (*memory)[(cpu.sp + 1) & 0xFFFF] << 8);
        cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
        continue;
      }
    }
    cpu.step();
  }
  run.tstates = cpu.tstates;
  return run;
}

}  // namespace plena::test
