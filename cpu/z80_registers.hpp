#pragma once
#include <cstdint>

namespace plena::chips {

// The register file, in the order of the trace line and of the families' saved CPU state.
struct Z80Registers {
  std::uint16_t af = 0xFFFF;
  std::uint16_t bc = 0xFFFF;
  std::uint16_t de = 0xFFFF;
  std::uint16_t hl = 0xFFFF;
  std::uint16_t ix = 0xFFFF;
  std::uint16_t iy = 0xFFFF;
  std::uint16_t sp = 0xFFFF;
  std::uint16_t pc = 0;
  std::uint16_t wz = 0;  // MEMPTR
  std::uint16_t af2 = 0xFFFF;
  std::uint16_t bc2 = 0xFFFF;
  std::uint16_t de2 = 0xFFFF;
  std::uint16_t hl2 = 0xFFFF;
  std::uint8_t i = 0;
  std::uint8_t r = 0;
  std::uint8_t im = 0;
  bool iff1 = false;
  bool iff2 = false;
  bool halted = false;
  bool after_ei = false;
  bool after_ld_a_ir = false;
  std::uint8_t q = 0;       // F as written by the current instruction, 0 when it wrote none
  std::uint8_t prefix = 0;  // 0xDD or 0xFD while a prefix waits for its opcode
};

using Z80TraceHook = void (*)(void* user, const Z80Registers* registers, std::uint64_t tstates);

}  // namespace plena::chips
