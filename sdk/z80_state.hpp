#pragma once
#include <cstdint>

#include "sdk/state_fields.hpp"

// Block "z80" version 1, the CPU's registers as every Z80 family saves them (45 bytes).
// The CPU's INT input is not saved: the machine recomputes it after a load.
namespace plena::sdk {

inline constexpr std::uint16_t z80_state_version = 1;

inline constexpr auto z80_fields = [](auto& io, auto& cpu) {
  io.field("af", cpu.af);
  io.field("bc", cpu.bc);
  io.field("de", cpu.de);
  io.field("hl", cpu.hl);
  io.field("ix", cpu.ix);
  io.field("iy", cpu.iy);
  io.field("sp", cpu.sp);
  io.field("pc", cpu.pc);
  io.field("wz", cpu.wz);
  io.field("af2", cpu.af2);
  io.field("bc2", cpu.bc2);
  io.field("de2", cpu.de2);
  io.field("hl2", cpu.hl2);
  io.field("i", cpu.i);
  io.field("r", cpu.r);
  io.field("im", cpu.im);
  io.field("iff1", cpu.iff1);
  io.field("iff2", cpu.iff2);
  io.field("halted", cpu.halted);
  io.field("after_ei", cpu.after_ei);
  io.field("after_ld_a_ir", cpu.after_ld_a_ir);
  io.field("q", cpu.q);
  io.field("prefix", cpu.prefix);
  io.field("nmi_pending", cpu.nmi_pending);
  io.field("tstates", cpu.tstates);
};

template <class Io, class Cpu>
void z80_block(Io& io, Cpu& cpu) {
  io.block("z80", z80_state_version, cpu, z80_fields);
}

}  // namespace plena::sdk
