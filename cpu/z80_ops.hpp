/*
 * Computes results together with their flags for the instruction bodies. Most operations work in a
 * type wider than the operand, so the carry or borrow appears in the bit just above it, and then
 * build F in one expression for set_flags. alu8, daa and accumulator_op take A and F from the
 * registers, the 16-bit operations also update WZ, and index_address is the one that reads the
 * instruction stream.
 */
#pragma once
// Flag-computing operations of the Z80 template; included by cpu/z80.hpp.
#include <utility>

namespace plena::chips {

template <Z80Bus Bus, class Base>
std::uint16_t Z80<Bus, Base>::alu8(unsigned operation, u8 v) {
  using namespace z80_flags;
  const unsigned a = reg_a();
  const unsigned carry = reg_f() & C;
  unsigned res = 0;
  u8 f = 0;
  switch (operation & 7) {
    case 0:  // ADD
    case 1:  // ADC
      res = a + v + (operation == 1 ? carry : 0);
      // a ^ v ^ res exposes the carry into each bit, and the last term moves overflow from bit 7
      // to P/V. For 0x7F + 0x01 = 0x80 this gives S, H and P/V, F = 0x94.
      f = static_cast<u8>(SZ53[res & 0xFF] | ((a ^ v ^ res) & H) | ((res >> 8) & C) |
                          (((a ^ res) & (v ^ res) & 0x80) >> 5));
      set_a(static_cast<u8>(res));
      break;
    case 2:  // SUB
    case 3:  // SBC
    case 7:  // CP
      // The unsigned difference wraps below zero, which sets bit 8: 0 - 1 therefore reports a
      // borrow in C.
      res = a - v - (operation == 3 ? carry : 0);
      f = static_cast<u8>(SZ53[res & 0xFF] | ((a ^ v ^ res) & H) | ((res >> 8) & C) | N |
                          (((a ^ v) & (a ^ res) & 0x80) >> 5));
      if (operation == 7) {
        // CP copies bits 5 and 3 from the operand, not from the discarded result.
        f = static_cast<u8>((f & ~F53) | (v & F53));
      } else {
        set_a(static_cast<u8>(res));
      }
      break;
    case 4:  // AND
      res = a & v;
      // AND sets H, while XOR and OR leave it clear; all three clear N and C.
      f = static_cast<u8>(SZ53P[res] | H);
      set_a(static_cast<u8>(res));
      break;
    case 5:  // XOR
      res = a ^ v;
      f = SZ53P[res];
      set_a(static_cast<u8>(res));
      break;
    case 6:  // OR
      res = a | v;
      f = SZ53P[res];
      set_a(static_cast<u8>(res));
      break;
  }
  set_flags(f);
  return af;
}

template <Z80Bus Bus, class Base>
std::uint8_t Z80<Bus, Base>::rotate_shift(unsigned group, unsigned y, u8 v) {
  using namespace z80_flags;
  // RES and SET return before the flag update, so F stays as it was.
  if (group == 2) return static_cast<u8>(v & ~(1u << y));
  if (group == 3) return static_cast<u8>(v | (1u << y));
  unsigned res = 0;
  unsigned carry = 0;
  // clang-format off
  switch (y & 7) {
    case 0: res = (v << 1) | (v >> 7); carry = v >> 7; break;
    case 1: res = (v >> 1) | (v << 7); carry = v & 1; break;
    // The old carry enters at bit 0 and bit 7 leaves as the new one: v = 0x80 with C set gives
    // 0x01 and C set.
    case 2: res = (v << 1) | (reg_f() & C); carry = v >> 7; break;
    case 3: res = (v >> 1) | ((reg_f() & C) << 7); carry = v & 1; break;
    case 4: res = v << 1; carry = v >> 7; break;
    case 5: res = (v >> 1) | (v & 0x80); carry = v & 1; break;
    // Shifts left like case 4, but puts a 1 in bit 0.
    case 6: res = (v << 1) | 1; carry = v >> 7; break;
    case 7: res = v >> 1; carry = v & 1; break;
  }
  // clang-format on
  res &= 0xFF;
  set_flags(static_cast<u8>(SZ53P[res] | carry));
  return static_cast<u8>(res);
}

template <Z80Bus Bus, class Base>
template <int Ix>
std::uint16_t Z80<Bus, Base>::index_address() {
  if constexpr (Ix == 0) {
    return hl;
  } else {
    // Consumes the displacement, so an instruction may call this only once. The internal cycles
    // carry its address, hence pc moves after them.
    const auto e = static_cast<std::int8_t>(read_byte(pc));
    internal(pc, 5);
    ++pc;
    wz = static_cast<u16>(index_pair<Ix>() + e);
    return wz;
  }
}

template <Z80Bus Bus, class Base>
std::uint8_t Z80<Bus, Base>::inc8(u8 v) {
  using namespace z80_flags;
  const u8 res = static_cast<u8>(v + 1);
  // C is preserved. H is set when the low nibble wraps to 0, and P/V only for 0x7F to 0x80, the
  // one signed overflow.
  set_flags(static_cast<u8>((reg_f() & C) | SZ53[res] | ((res & 0x0F) == 0 ? H : 0) | (v == 0x7F ? PV : 0)));
  return res;
}

template <Z80Bus Bus, class Base>
std::uint8_t Z80<Bus, Base>::dec8(u8 v) {
  using namespace z80_flags;
  const u8 res = static_cast<u8>(v - 1);
  set_flags(static_cast<u8>((reg_f() & C) | SZ53[res] | N | ((v & 0x0F) == 0 ? H : 0) | (v == 0x80 ? PV : 0)));
  return res;
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::add16(u16& target, u16 v) {
  using namespace z80_flags;
  const unsigned a = target;
  const unsigned res = a + v;
  // WZ takes the left operand plus one, so it is computed from the value before the addition.
  wz = static_cast<u16>(a + 1);
  // S, Z and P/V survive. H is the carry out of bit 11, and res >> 16 is at most 1, so it lands in
  // C unmasked.
  set_flags(static_cast<u8>((reg_f() & (S | Z | PV)) | ((res >> 8) & F53) | (((a ^ v ^ res) >> 8) & H) | (res >> 16)));
  target = static_cast<u16>(res);
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::adc16(u16 v) {
  using namespace z80_flags;
  const unsigned a = hl;
  const unsigned res = a + v + (reg_f() & C);
  wz = static_cast<u16>(a + 1);
  // Unlike add16 this sets S, Z and P/V as well, with Z covering all 16 bits. The shift by 13
  // moves overflow from bit 15 to bit 2.
  set_flags(static_cast<u8>(((res >> 8) & (S | F53)) | ((res & 0xFFFF) == 0 ? Z : 0) | (((a ^ v ^ res) >> 8) & H) |
                            ((~(a ^ v) & (a ^ res) & 0x8000) >> 13) | ((res >> 16) & C)));
  hl = static_cast<u16>(res);
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::sbc16(u16 v) {
  using namespace z80_flags;
  const unsigned a = hl;
  // A borrow wraps the unsigned value and sets bit 16: 0x0000 - 0x0001 gives 0xFFFF with C set.
  const unsigned res = a - v - (reg_f() & C);
  wz = static_cast<u16>(a + 1);
  set_flags(static_cast<u8>(((res >> 8) & (S | F53)) | ((res & 0xFFFF) == 0 ? Z : 0) | (((a ^ v ^ res) >> 8) & H) |
                            (((a ^ v) & (a ^ res) & 0x8000) >> 13) | N | ((res >> 16) & C)));
  hl = static_cast<u16>(res);
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::daa() {
  using namespace z80_flags;
  const u8 a = reg_a();
  const u8 f = reg_f();
  u8 correction = 0;
  u8 carry = 0;
  // Both tests look at the uncorrected A. After 0x15 + 0x27 = 0x3C the low nibble exceeds 9, so 6
  // is added and 0x42 results; 0x9A meets both tests, adds 0x66 and wraps to 0x00 with C set.
  if ((f & H) != 0 || (a & 0x0F) > 9) correction = 0x06;
  if ((f & C) != 0 || a > 0x99) {
    correction |= 0x60;
    carry = C;
  }
  const u8 res = static_cast<u8>((f & N) != 0 ? a - correction : a + correction);
  set_a(res);
  set_flags(static_cast<u8>(SZ53P[res] | ((a ^ res) & H) | (f & N) | carry));
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::bit_test(unsigned y, u8 v, u8 bits53) {
  using namespace z80_flags;
  const unsigned t = v & (1u << y);
  // P/V follows Z, and S can be set only when bit 7 is tested and found set.
  set_flags(static_cast<u8>((reg_f() & C) | H | (t == 0 ? (Z | PV) : 0) | (t & S) | (bits53 & F53)));
}

// RLCA, RRCA, RLA, RRA, DAA, CPL, SCF, CCF.
template <Z80Bus Bus, class Base>
template <unsigned Y>
void Z80<Bus, Base>::accumulator_op() {
  using namespace z80_flags;
  const u8 a = reg_a();
  const u8 f = reg_f();
  const u8 kept = f & (S | Z | PV);
  if constexpr (Y == 0) {
    const u8 res = static_cast<u8>(a << 1 | a >> 7);
    set_a(res);
    set_flags(static_cast<u8>(kept | (res & F53) | (a >> 7)));
  } else if constexpr (Y == 1) {
    const u8 res = static_cast<u8>(a >> 1 | a << 7);
    set_a(res);
    set_flags(static_cast<u8>(kept | (res & F53) | (a & 1)));
  } else if constexpr (Y == 2) {
    const u8 res = static_cast<u8>(a << 1 | (f & C));
    set_a(res);
    set_flags(static_cast<u8>(kept | (res & F53) | (a >> 7)));
  } else if constexpr (Y == 3) {
    const u8 res = static_cast<u8>(a >> 1 | (f & C) << 7);
    set_a(res);
    set_flags(static_cast<u8>(kept | (res & F53) | (a & 1)));
  } else if constexpr (Y == 4) {
    // DAA builds the whole of F itself and does not use kept.
    daa();
  } else if constexpr (Y == 5) {
    const u8 res = static_cast<u8>(~a);
    set_a(res);
    set_flags(static_cast<u8>((f & (S | Z | PV | C)) | (res & F53) | H | N));
  } else if constexpr (Y == 6) {
    // Bits 5 and 3 come from A alone after an instruction that computed F (q = F), from
    // F OR A after one that did not.
    set_flags(static_cast<u8>(kept | (((prev_q ^ f) | a) & F53) | C));
  } else {
    // The old carry moves into H and C becomes its inverse.
    set_flags(static_cast<u8>(kept | (((prev_q ^ f) | a) & F53) | ((f & C) != 0 ? H : 0) | ((f & C) ^ C)));
  }
}

}  // namespace plena::chips

#include "cpu/z80_execute.hpp"
