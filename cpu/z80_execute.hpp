/*
 * Carries out one decoded instruction against the registers, the flags and the bus. z80_dispatch
 * turns the run-time opcode into a compile-time one, and op, op_cb and op_ed split it into bit
 * fields to pick a body, while index_cb decodes its opcode at run time. Reads, writes and internal
 * T-states are issued in machine-cycle order, so moving one changes the timing and the addresses
 * the machine sees. DD and FD only leave a value in prefix, whereas CB and ED go on to their next
 * bytes at once.
 */
#pragma once
// Instruction bodies of the Z80 template; included by cpu/z80_ops.hpp. Each opcode is one
// template instance, so the switch over the 256 values compiles to straight-line bodies.

#define PLENA_Z80_CASES4(F, n) F(n) F((n) + 1) F((n) + 2) F((n) + 3)
#define PLENA_Z80_CASES16(F, n) \
  PLENA_Z80_CASES4(F, n) PLENA_Z80_CASES4(F, (n) + 4) PLENA_Z80_CASES4(F, (n) + 8) PLENA_Z80_CASES4(F, (n) + 12)
#define PLENA_Z80_CASES64(F, n) \
  PLENA_Z80_CASES16(F, n) PLENA_Z80_CASES16(F, (n) + 16) PLENA_Z80_CASES16(F, (n) + 32) PLENA_Z80_CASES16(F, (n) + 48)
#define PLENA_Z80_CASES256(F) \
  PLENA_Z80_CASES64(F, 0) PLENA_Z80_CASES64(F, 64) PLENA_Z80_CASES64(F, 128) PLENA_Z80_CASES64(F, 192)

namespace plena::chips {

// Calls body.template operator()<opcode>() through one switch over the 256 values.
template <class Body>
PLENA_Z80_INLINE void z80_dispatch(std::uint8_t opcode, Body&& body) {
// The opcode has to be an explicit template argument, because the body takes no function argument
// from which it could be deduced.
#define PLENA_Z80_CASE(n) \
  case (n): body.template operator()<(n)>(); break;
  switch (opcode) { PLENA_Z80_CASES256(PLENA_Z80_CASE) }
#undef PLENA_Z80_CASE
}

// Decodes the main table by the fields x (bits 7-6), y (5-3) and z (2-0), with y split again into
// p and qb. For example 0x86 is 10 000 110: x = 2, y = 0, z = 6, which is ADD A,(HL). Ix = 0
// selects HL; another value selects an index register in its place.
template <Z80Bus Bus, class Base>
template <unsigned Op, int Ix>
void Z80<Bus, Base>::op() {
  using namespace z80_flags;
  constexpr unsigned x = Op >> 6;
  constexpr unsigned y = (Op >> 3) & 7;
  constexpr unsigned z = Op & 7;
  constexpr unsigned p = y >> 1;
  constexpr unsigned qb = y & 1;
  if constexpr (x == 0) {
    if constexpr (z == 0) {
      if constexpr (y == 1) {
        std::swap(af, af2);
      } else if constexpr (y == 2) {
        internal(refresh_address(), 1);
        // B wraps and no flag changes: starting from 1 it reaches 0 and the loop ends, starting
        // from 0 it becomes 255 and the loop runs 256 times.
        const u8 b = static_cast<u8>((bc >> 8) - 1);
        set_high(bc, b);
        jump_relative(b != 0);
      } else if constexpr (y == 3) {
        jump_relative(true);
      } else if constexpr (y >= 4) {
        // Only four conditions exist for JR, so y = 4 to 7 maps to conditions 0 to 3; 0x28 has y =
        // 5 and tests condition 1, Z.
        jump_relative(condition<y - 4>());
      }
    } else if constexpr (z == 1) {
      if constexpr (qb == 0) {
        pair_sp<p, Ix>() = read_immediate_word();
      } else {
        internal(refresh_address(), 7);
        add16(index_pair<Ix>(), pair_sp<p, Ix>());
      }
    } else if constexpr (z == 2) {
      if constexpr (p <= 1) {
        const u16 a = p == 0 ? bc : de;
        if constexpr (qb == 0) {
          write_byte(a, reg_a());
          // A store puts A in the high half of WZ and increments the low half without carry: A =
          // 0x12 and address 0x34FF give 0x1200. The load below carries normally and gives 0x3500.
          wz = static_cast<u16>(reg_a() << 8 | ((a + 1) & 0xFF));
        } else {
          set_a(read_byte(a));
          wz = static_cast<u16>(a + 1);
        }
      } else {
        const u16 nn = read_immediate_word();
        if constexpr (p == 2 && qb == 0) {
          write_word(nn, index_pair<Ix>());
          wz = static_cast<u16>(nn + 1);
        } else if constexpr (p == 2) {
          index_pair<Ix>() = read_word(nn);
          wz = static_cast<u16>(nn + 1);
        } else if constexpr (qb == 0) {
          write_byte(nn, reg_a());
          wz = static_cast<u16>(reg_a() << 8 | ((nn + 1) & 0xFF));
        } else {
          set_a(read_byte(nn));
          wz = static_cast<u16>(nn + 1);
        }
      }
    } else if constexpr (z == 3) {
      internal(refresh_address(), 2);
      u16& rr = pair_sp<p, Ix>();
      // Changes the pair through the reference and leaves the flags alone, unlike the 8-bit INC
      // and DEC.
      rr = static_cast<u16>(qb == 0 ? rr + 1 : rr - 1);
    } else if constexpr (z == 4 || z == 5) {
      if constexpr (y == 6) {
        // The address is formed once and kept, since for an index register index_address also
        // consumes the displacement byte and moves pc.
        const u16 a = index_address<Ix>();
        const u8 v = read_byte(a);
        internal(a, 1);
        write_byte(a, z == 4 ? inc8(v) : dec8(v));
      } else {
        set8<y, Ix>(z == 4 ? inc8(get8<y, Ix>()) : dec8(get8<y, Ix>()));
      }
    } else if constexpr (z == 6) {
      if constexpr (y == 6 && Ix != 0) {
        // The displacement comes before n, and the address is formed while n is read.
        const auto e = static_cast<std::int8_t>(read_byte(pc++));
        const u8 n = read_byte(pc);
        // These T-states carry the address of n, so pc may move on only after them.
        internal(pc, 2);
        ++pc;
        wz = static_cast<u16>(index_pair<Ix>() + e);
        write_byte(wz, n);
      } else if constexpr (y == 6) {
        write_byte(hl, read_immediate());
      } else {
        set8<y, Ix>(read_immediate());
      }
    } else {
      accumulator_op<y>();
    }
  } else if constexpr (x == 1) {
    // This test must come first: 0x76 would otherwise be taken as a load from (HL) to (HL).
    if constexpr (y == 6 && z == 6) {
      halted = true;
    } else if constexpr (y == 6) {
      const u16 a = index_address<Ix>();
      // With a memory operand the other side is the plain register even under a prefix, hence the
      // 0: LD (IX+d),H stores H, not the high half of IX.
      write_byte(a, get8<z, 0>());
    } else if constexpr (z == 6) {
      const u16 a = index_address<Ix>();
      set8<y, 0>(read_byte(a));
    } else {
      set8<y, Ix>(get8<z, Ix>());
    }
  } else if constexpr (x == 2) {
    if constexpr (z == 6) {
      alu8(y, read_byte(index_address<Ix>()));
    } else {
      alu8(y, get8<z, Ix>());
    }
  } else {
    if constexpr (z == 0) {
      // The extra T-state is spent before the condition is tested, so an untaken RET cc pays for
      // it too. WZ changes only when the return is taken.
      internal(refresh_address(), 1);
      if (condition<y>()) pc = wz = pop_word();
    } else if constexpr (z == 1) {
      if constexpr (qb == 0) {
        pair_af<p, Ix>() = pop_word();
      } else if constexpr (p == 0) {
        pc = wz = pop_word();
      } else if constexpr (p == 1) {
        std::swap(bc, bc2);
        std::swap(de, de2);
        std::swap(hl, hl2);
      } else if constexpr (p == 2) {
        // Jumps to the register value itself; nothing is read from memory and WZ keeps its value.
        pc = index_pair<Ix>();
      } else {
        internal(refresh_address(), 2);
        sp = index_pair<Ix>();
      }
    } else if constexpr (z == 2) {
      const u16 nn = read_immediate_word();
      // WZ takes the target even when the condition fails and pc stays on the next instruction.
      wz = nn;
      if (condition<y>()) pc = nn;
    } else if constexpr (z == 3) {
      if constexpr (y == 0) {
        pc = wz = read_immediate_word();
      } else if constexpr (y == 1) {
        // Behind an index prefix the displacement comes before the final opcode, so that byte must
        // not be fetched as an opcode here.
        if constexpr (Ix == 0) {
          execute_cb(fetch_opcode());
        } else {
          index_cb<Ix>();
        }
      } else if constexpr (y == 2) {
        const u8 n = read_immediate();
        const u8 a = reg_a();
        port_out(static_cast<u16>(a << 8 | n), a);
        // As with LD (nn),A the low half wraps alone: A = 0x12 and n = 0xFF write port 0x12FF and
        // leave WZ = 0x1200.
        wz = static_cast<u16>(a << 8 | ((n + 1) & 0xFF));
      } else if constexpr (y == 3) {
        const u8 n = read_immediate();
        // The port is formed before set_a replaces the A that supplies its high byte.
        const u16 port = static_cast<u16>(reg_a() << 8 | n);
        set_a(port_in(port));
        wz = static_cast<u16>(port + 1);
      } else if constexpr (y == 4) {
        u16& rr = index_pair<Ix>();
        // Both stack bytes are read before either is overwritten, then the old register goes back
        // high byte first. sp itself never moves.
        const u8 low = read_byte(sp);
        const u8 high = read_byte(static_cast<u16>(sp + 1));
        internal(static_cast<u16>(sp + 1), 1);
        write_byte(static_cast<u16>(sp + 1), static_cast<u8>(rr >> 8));
        write_byte(sp, static_cast<u8>(rr));
        internal(sp, 2);
        rr = wz = static_cast<u16>(high << 8 | low);
      } else if constexpr (y == 5) {
        // Names hl directly, so an index prefix has no effect on this exchange.
        std::swap(de, hl);
      } else if constexpr (y == 6) {
        iff1 = iff2 = false;
      } else {
        iff1 = iff2 = true;
        // Maskable interrupts must stay off until the instruction after EI has finished, so that
        // EI followed by RET can return first; the flag records that state.
        after_ei = true;
      }
    } else if constexpr (z == 4) {
      const u16 nn = read_immediate_word();
      wz = nn;
      // The operand is read and WZ set whether or not the call is taken; only the push and the
      // jump depend on the condition.
      if (condition<y>()) call_to(nn);
    } else if constexpr (z == 5) {
      if constexpr (qb == 0) {
        internal(refresh_address(), 1);
        push_word(pair_af<p, Ix>());
      } else if constexpr (p == 0) {
        const u16 nn = read_immediate_word();
        wz = nn;
        call_to(nn);
      } else if constexpr (p == 1) {
        // Does nothing but record the prefix, so in a run of DD and FD bytes the last one decides.
        prefix = 0xDD;
      } else if constexpr (p == 2) {
        // op_ed has no Ix parameter, so an index prefix before ED is without effect.
        execute_ed(fetch_opcode());
      } else {
        prefix = 0xFD;
      }
    } else if constexpr (z == 6) {
      alu8(y, read_immediate());
    } else {
      internal(refresh_address(), 1);
      push_word(pc);
      // The target is y times 8: 0xFF has y = 7 and goes to 0x38.
      pc = wz = static_cast<u16>(y * 8);
    }
  }
}

template <Z80Bus Bus, class Base>
template <int Ix>
void Z80<Bus, Base>::execute_main(u8 opcode) {
  z80_dispatch(opcode, [this]<unsigned N>() PLENA_Z80_LAMBDA_INLINE { op<N, Ix>(); });
}

// Here x chooses rotate or shift (0), BIT (1), RES (2) or SET (3), y is the kind of shift or the
// bit number, and z the operand. For example 0x7E is 01 111 110, BIT 7,(HL).
template <Z80Bus Bus, class Base>
template <unsigned Op>
void Z80<Bus, Base>::op_cb() {
  constexpr unsigned x = Op >> 6;
  constexpr unsigned y = (Op >> 3) & 7;
  constexpr unsigned z = Op & 7;
  if constexpr (z == 6) {
    const u8 v = read_byte(hl);
    internal(hl, 1);
    if constexpr (x == 1) {
      // BIT n,(HL) shows the internal address latch in bits 5 and 3.
      bit_test(y, v, static_cast<u8>(wz >> 8));
    } else {
      write_byte(hl, rotate_shift(x, y, v));
    }
  } else if constexpr (x == 1) {
    const u8 v = get8<z, 0>();
    // For a register operand bits 5 and 3 come from the tested value itself.
    bit_test(y, v, v);
  } else {
    set8<z, 0>(rotate_shift(x, y, get8<z, 0>()));
  }
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::execute_cb(u8 opcode) {
  z80_dispatch(opcode, [this]<unsigned N>() PLENA_Z80_LAMBDA_INLINE { op_cb<N>(); });
}

// Maps a register number known only at run time to the compile-time form of set8. Number 6 stands
// for memory, not a register, so it falls to the default and writes nothing.
template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::set8_runtime(unsigned z, u8 v) {
  switch (z) {
    case 0: set8<0, 0>(v); break;
    case 1: set8<1, 0>(v); break;
    case 2: set8<2, 0>(v); break;
    case 3: set8<3, 0>(v); break;
    case 4: set8<4, 0>(v); break;
    case 5: set8<5, 0>(v); break;
    case 7: set8<7, 0>(v); break;
    default: break;
  }
}

// DD CB e op / FD CB e op: op is read as data, not fetched, and the result of a rotate, RES or
// SET also lands in r[z] (the real H and L).
template <Z80Bus Bus, class Base>
template <int Ix>
void Z80<Bus, Base>::index_cb() {
  const auto e = static_cast<std::int8_t>(read_byte(pc++));
  const u8 opcode = read_byte(pc);
  internal(pc, 2);
  ++pc;
  // The displacement is signed and the sum wraps at 16 bits: index 0x0001 with e = -2 gives
  // 0xFFFF.
  const u16 a = static_cast<u16>(index_pair<Ix>() + e);
  wz = a;
  const u8 v = read_byte(a);
  internal(a, 1);
  const unsigned x = opcode >> 6;
  const unsigned y = (opcode >> 3) & 7;
  const unsigned z = opcode & 7;
  if (x == 1) {
    // BIT ends without a write, and all eight values of z behave alike because z is not consulted.
    bit_test(y, v, static_cast<u8>(a >> 8));
    return;
  }
  const u8 res = rotate_shift(x, y, v);
  write_byte(a, res);
  if (z != 6) set8_runtime(z, res);
}

// Performs one step of a block instruction; there is no loop here, repetition goes through
// repeat_block. Group selects load, compare, input or output, bit 0 of Y the direction, and Y of 6
// or 7 the repeating form. For example 0xB8 has y = 7 and z = 0: LDDR, stepping downwards.
template <Z80Bus Bus, class Base>
template <unsigned Y, unsigned Group>
void Z80<Bus, Base>::block() {
  using namespace z80_flags;
  constexpr int d = (Y & 1) != 0 ? -1 : 1;
  constexpr bool repeat = Y >= 6;
  const u8 a = reg_a();
  if constexpr (Group == 0) {
    const u8 v = read_byte(hl);
    // Keeps the address before de moves, as the internal cycles and repeat_block need the one just
    // written.
    const u16 target = de;
    write_byte(target, v);
    internal(target, 2);
    hl = static_cast<u16>(hl + d);
    de = static_cast<u16>(de + d);
    --bc;
    // Bits 5 and 3 of F come from bits 1 and 3 of this sum: n = 0x02 gives 0x20 after the shift
    // and mask, so F5 is set and F3 is clear.
    const u8 n = static_cast<u8>(v + a);
    u8 f = static_cast<u8>((reg_f() & (S | Z | C)) | (bc != 0 ? PV : 0) | (n & F3) | ((n << 4) & F5));
    if (repeat && bc != 0) {
      // Must run before the next line, which takes bits 5 and 3 from the high byte of the pc it
      // leaves.
      repeat_block(target);
      f = static_cast<u8>((f & ~F53) | ((pc >> 8) & F53));
    }
    set_flags(f);
  } else if constexpr (Group == 1) {
    const u16 source = hl;
    const u8 v = read_byte(source);
    internal(source, 5);
    hl = static_cast<u16>(hl + d);
    --bc;
    wz = static_cast<u16>(wz + d);
    const u8 res = static_cast<u8>(a - v);
    const u8 h = (a ^ v ^ res) & H;
    // The half borrow is subtracted once more, only for bits 5 and 3; S and Z still come from res.
    const u8 n = static_cast<u8>(res - (h != 0 ? 1 : 0));
    u8 f = static_cast<u8>((reg_f() & C) | N | (res & S) | (res == 0 ? Z : 0) | h | (bc != 0 ? PV : 0) | (n & F3) |
                           ((n << 4) & F5));
    // A match ends the repeat early with P/V still set if bc has not reached 0, so Z tells a match
    // from an exhausted count.
    if (repeat && bc != 0 && res != 0) {
      repeat_block(source);
      f = static_cast<u8>((f & ~F53) | ((pc >> 8) & F53));
    }
    set_flags(f);
  } else {
    internal(refresh_address(), 1);
    u8 v = 0;
    unsigned k = 0;
    u16 repeat_address = 0;
    if constexpr (Group == 2) {
      // Input forms WZ and the port from bc before B is decremented, output after. With BC =
      // 0x1234 and d = 1, input leaves WZ = 0x1235 and output 0x1135.
      wz = static_cast<u16>(bc + d);
      v = port_in(bc);
      set_high(bc, static_cast<u8>((bc >> 8) - 1));
      repeat_address = hl;
      write_byte(hl, v);
      hl = static_cast<u16>(hl + d);
      // The sum uses C moved by d and wrapped to a byte, whereas output uses L after hl has moved.
      // A sum above 255 sets both H and C.
      k = v + ((static_cast<u8>(bc) + d) & 0xFF);
    } else {
      v = read_byte(hl);
      set_high(bc, static_cast<u8>((bc >> 8) - 1));
      wz = static_cast<u16>(bc + d);
      port_out(bc, v);
      repeat_address = bc;
      hl = static_cast<u16>(hl + d);
      k = v + static_cast<u8>(hl);
    }
    const u8 b = static_cast<u8>(bc >> 8);
    u8 f = static_cast<u8>(SZ53[b] | ((v & 0x80) != 0 ? N : 0) | (k > 255 ? (H | C) : 0) | (SZ53P[(k & 7) ^ b] & PV));
    if (repeat && b != 0) {
      repeat_block(repeat_address);
      f = static_cast<u8>((f & ~F53) | ((pc >> 8) & F53));
      // An interrupted repeat leaves P/V and H from the next step's internal adder.
      const auto odd = [](unsigned value) { return (SZ53P[value & 7] & PV) == 0; };
      // b is the decremented count. With k > 255, bit 7 of v set and b = 0x10, the value tested is
      // 0x0F, whose low three bits have odd parity, so P/V flips; the low nibble of b is 0, so H
      // is set.
      if (k > 255) {
        if ((v & 0x80) != 0) {
          if (odd(b - 1u)) f ^= PV;
          f = static_cast<u8>((f & ~H) | ((b & 0x0F) == 0x00 ? H : 0));
        } else {
          if (odd(b + 1u)) f ^= PV;
          f = static_cast<u8>((f & ~H) | ((b & 0x0F) == 0x0F ? H : 0));
        }
      } else if (odd(b)) {
        f ^= PV;
      }
    }
    set_flags(f);
  }
}

// Decodes the ED table. Opcodes outside x = 1 and the block group match no branch and change
// nothing, which makes them two-byte no-ops.
template <Z80Bus Bus, class Base>
template <unsigned Op>
void Z80<Bus, Base>::op_ed() {
  using namespace z80_flags;
  constexpr unsigned x = Op >> 6;
  constexpr unsigned y = (Op >> 3) & 7;
  constexpr unsigned z = Op & 7;
  constexpr unsigned p = y >> 1;
  constexpr unsigned qb = y & 1;
  if constexpr (x == 1) {
    if constexpr (z == 0) {
      const u8 v = port_in(bc);
      wz = static_cast<u16>(bc + 1);
      set_flags(static_cast<u8>((reg_f() & C) | SZ53P[v]));
      // With y = 6 the input affects only the flags, as no register has that number.
      if constexpr (y != 6) set8<y, 0>(v);
    } else if constexpr (z == 1) {
      u8 v = 0;
      if constexpr (y == 6) {
        v = cmos ? 0xFF : 0x00;
      } else {
        v = get8<y, 0>();
      }
      port_out(bc, v);
      wz = static_cast<u16>(bc + 1);
    } else if constexpr (z == 2) {
      internal(refresh_address(), 7);
      if constexpr (qb == 0) {
        sbc16(pair_sp<p, 0>());
      } else {
        adc16(pair_sp<p, 0>());
      }
    } else if constexpr (z == 3) {
      const u16 nn = read_immediate_word();
      if constexpr (qb == 0) {
        write_word(nn, pair_sp<p, 0>());
      } else {
        pair_sp<p, 0>() = read_word(nn);
      }
      wz = static_cast<u16>(nn + 1);
    } else if constexpr (z == 4) {
      const u8 a = reg_a();
      // NEG is 0 - A through the SUB path, which takes its left operand from A, so A is saved and
      // cleared first. A = 0x01 gives 0xFF with C set.
      set_a(0);
      alu8(2, a);
    } else if constexpr (z == 5) {
      // Every y takes this path, so RETI restores iff1 just as RETN does.
      iff1 = iff2;
      pc = wz = pop_word();
    } else if constexpr (z == 6) {
      constexpr u8 modes[4] = {0, 0, 1, 2};
      // Bit 2 of y is ignored: 0x5E has y = 3 and selects mode 2, while y = 0 and 1 both select
      // mode 0.
      im = modes[y & 3];
    } else {
      if constexpr (y <= 3) internal(refresh_address(), 1);
      if constexpr (y == 0) {
        i = reg_a();
      } else if constexpr (y == 1) {
        r = reg_a();
      } else if constexpr (y == 2 || y == 3) {
        const u8 v = y == 2 ? i : r;
        set_a(v);
        // P/V reports iff2 here instead of parity, which is why the table without parity is used.
        set_flags(static_cast<u8>((reg_f() & C) | SZ53[v] | (iff2 ? PV : 0)));
        after_ld_a_ir = true;
      } else if constexpr (y == 4 || y == 5) {
        const u8 v = read_byte(hl);
        internal(hl, 4);
        // The old A is needed for both halves of the rotation. With A = 0x12 and 0x34 in memory, y
        // = 4 leaves 0x23 in memory and A = 0x14; y = 5 leaves 0x42 and A = 0x13.
        const u8 a = reg_a();
        if constexpr (y == 4) {
          write_byte(hl, static_cast<u8>((a << 4) | (v >> 4)));
          set_a(static_cast<u8>((a & 0xF0) | (v & 0x0F)));
        } else {
          write_byte(hl, static_cast<u8>((v << 4) | (a & 0x0F)));
          set_a(static_cast<u8>((a & 0xF0) | (v >> 4)));
        }
        set_flags(static_cast<u8>((reg_f() & C) | SZ53P[reg_a()]));
        wz = static_cast<u16>(hl + 1);
      }
    }
  } else if constexpr (x == 2 && y >= 4 && z <= 3) {
    block<y, z>();
  }
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::execute_ed(u8 opcode) {
  z80_dispatch(opcode, [this]<unsigned N>() PLENA_Z80_LAMBDA_INLINE { op_ed<N>(); });
}

}  // namespace plena::chips
