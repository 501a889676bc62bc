#pragma once
#include <cstdint>

#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

// Block "z80" version 1, the CPU's registers as every Z80 family saves them (45 bytes).
// The CPU's INT input is not saved: the machine recomputes it after a load.
namespace plena::sdk {

inline constexpr std::uint16_t z80_state_version = 1;

template <class Cpu>
void write_z80_block(StateWriter& writer, const Cpu& cpu) {
  writer.begin_block("z80", z80_state_version);
  for (std::uint16_t pair : {cpu.af, cpu.bc, cpu.de, cpu.hl, cpu.ix, cpu.iy, cpu.sp, cpu.pc, cpu.wz, cpu.af2, cpu.bc2,
                             cpu.de2, cpu.hl2}) {
    writer.put_u16(pair);
  }
  writer.put_u8(cpu.i);
  writer.put_u8(cpu.r);
  writer.put_u8(cpu.im);
  writer.put_bool(cpu.iff1);
  writer.put_bool(cpu.iff2);
  writer.put_bool(cpu.halted);
  writer.put_bool(cpu.after_ei);
  writer.put_bool(cpu.after_ld_a_ir);
  writer.put_u8(cpu.q);
  writer.put_u8(cpu.prefix);
  writer.put_bool(cpu.nmi_pending);
  writer.put_u64(cpu.tstates);
  writer.end_block();
}

template <class Cpu>
void read_z80_block(StateReader& reader, Cpu& cpu) {
  reader.begin_block("z80", z80_state_version);
  reader.read_u16("af", cpu.af);
  reader.read_u16("bc", cpu.bc);
  reader.read_u16("de", cpu.de);
  reader.read_u16("hl", cpu.hl);
  reader.read_u16("ix", cpu.ix);
  reader.read_u16("iy", cpu.iy);
  reader.read_u16("sp", cpu.sp);
  reader.read_u16("pc", cpu.pc);
  reader.read_u16("wz", cpu.wz);
  reader.read_u16("af2", cpu.af2);
  reader.read_u16("bc2", cpu.bc2);
  reader.read_u16("de2", cpu.de2);
  reader.read_u16("hl2", cpu.hl2);
  reader.read_u8("i", cpu.i);
  reader.read_u8("r", cpu.r);
  reader.read_u8("im", cpu.im);
  reader.read_bool("iff1", cpu.iff1);
  reader.read_bool("iff2", cpu.iff2);
  reader.read_bool("halted", cpu.halted);
  reader.read_bool("after_ei", cpu.after_ei);
  reader.read_bool("after_ld_a_ir", cpu.after_ld_a_ir);
  reader.read_u8("q", cpu.q);
  reader.read_u8("prefix", cpu.prefix);
  reader.read_bool("nmi_pending", cpu.nmi_pending);
  reader.read_u64("tstates", cpu.tstates);
  reader.end_block();
}

}  // namespace plena::sdk
