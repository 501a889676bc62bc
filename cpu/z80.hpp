#pragma once
#include <cstdint>

#include "cpu/z80_bus.hpp"
#include "cpu/z80_flags.hpp"
#include "cpu/z80_registers.hpp"

#define PLENA_Z80_INLINE [[gnu::always_inline]] inline
#define PLENA_Z80_LAMBDA_INLINE __attribute__((always_inline))
// The parts of the decoder a step calls out of line, for one CPU type (an alias, `Cpu`):
// `extern` in the machine's header, empty in the one file that compiles them. The rest is
// always inlined into the machine's own loop; instantiating the whole class would compile
// another copy of step() that nothing calls, a third of such a file's compile time.
#define PLENA_Z80_OUT_OF_LINE(keyword, Cpu)            \
  keyword template void Cpu::execute_cb(std::uint8_t); \
  keyword template void Cpu::execute_ed(std::uint8_t); \
  keyword template void Cpu::index_cb<1>();            \
  keyword template void Cpu::index_cb<2>()

namespace plena::chips {

enum class Z80IndexRegister : std::uint8_t { hl, ix, iy };

// Everything a Z80 holds apart from its bus.
struct Z80State : Z80Registers {
  bool cmos = false;
  std::uint64_t tstates = 0;
  Z80IndexRegister index_register = Z80IndexRegister::hl;
  std::uint8_t prev_q = 0;
  bool int_line = false;
  bool nmi_pending = false;
  Z80TraceHook trace_hook = nullptr;
  void* trace_user = nullptr;
};

// One Z80 over a machine bus. Every bus operation is resolved at compile time; a bus whose
// operations return constant zero waits reduces each cycle to an addition to `tstates`.
//
// Base holds the state. A machine whose bus watches something only at times builds the CPU
// a second time over the first, `Z80<WatchingBus, Z80<Bus>>`: both run on the one state, the
// object steps over the watching bus and its base, the same object as a `Z80<Bus>`, over
// the plain one, so the watch costs nothing while it is off.
template <Z80Bus Bus, class Base = Z80State>
class Z80 : public Base {
 public:
  using u8 = std::uint8_t;
  using u16 = std::uint16_t;
  using u32 = std::uint32_t;
  using u64 = std::uint64_t;
  using Base::af, Base::bc, Base::de, Base::hl, Base::ix, Base::iy, Base::sp, Base::pc, Base::wz, Base::af2, Base::bc2,
      Base::de2, Base::hl2, Base::i, Base::r, Base::im, Base::iff1, Base::iff2, Base::halted, Base::after_ei,
      Base::after_ld_a_ir, Base::q, Base::prefix;
  using Base::cmos, Base::tstates, Base::index_register, Base::prev_q, Base::int_line, Base::nmi_pending,
      Base::trace_hook, Base::trace_user;

  // The base's own arguments follow the bus: the plain bus when the base is a Z80 too.
  template <class... BaseArguments>
  explicit Z80(Bus& bus_ref, BaseArguments&... base_arguments) : Base(base_arguments...), bus(bus_ref) {
    power_on();
  }
  Z80(const Z80&) = delete;
  Z80& operator=(const Z80&) = delete;

  Bus& bus;

  Z80Registers& registers() { return *this; }
  const Z80Registers& registers() const { return *this; }

  void power_on() {
    static_cast<Z80Registers&>(*this) = Z80Registers{};
    nmi_pending = false;
    int_line = false;
    tstates = 0;
  }

  void reset() {
    pc = wz = 0;
    i = r = im = 0;
    iff1 = iff2 = halted = after_ei = after_ld_a_ir = false;
    q = prefix = 0;
    nmi_pending = false;
  }

  PLENA_Z80_INLINE void step();

  // Shared operations, each byte a separate bus access.
  PLENA_Z80_INLINE u8 fetch_opcode() {
    const u8 op = m1_cycle(pc);
    ++pc;
    prev_q = q;
    q = 0;
    return op;
  }
  PLENA_Z80_INLINE u8 read_immediate() { return read_byte(pc++); }
  PLENA_Z80_INLINE u16 read_immediate_word() {
    const u8 low = read_byte(pc++);
    return static_cast<u16>(low | read_byte(pc++) << 8);
  }
  PLENA_Z80_INLINE u16 read_word(u16 a) {
    const u8 low = read_byte(a);
    return static_cast<u16>(low | read_byte(static_cast<u16>(a + 1)) << 8);
  }
  PLENA_Z80_INLINE void write_word(u16 a, u16 w) {
    write_byte(a, static_cast<u8>(w));
    write_byte(static_cast<u16>(a + 1), static_cast<u8>(w >> 8));
  }
  PLENA_Z80_INLINE u16 pop_word() {
    const u16 w = read_word(sp);
    sp = static_cast<u16>(sp + 2);
    return w;
  }
  PLENA_Z80_INLINE void push_word(u16 w) {
    write_byte(--sp, static_cast<u8>(w >> 8));
    write_byte(--sp, static_cast<u8>(w));
  }
  PLENA_Z80_INLINE void call_to(u16 target) {
    internal(static_cast<u16>(pc - 1), 1);
    push_word(pc);
    pc = target;
  }
  PLENA_Z80_INLINE void jump_relative(bool condition) {
    const auto e = static_cast<std::int8_t>(read_byte(pc));
    ++pc;
    if (condition) {
      internal(static_cast<u16>(pc - 1), 5);
      pc = static_cast<u16>(pc + e);
      wz = pc;
    }
  }
  PLENA_Z80_INLINE void repeat_block(u16 address) {
    internal(address, 5);
    pc = static_cast<u16>(pc - 2);
    wz = static_cast<u16>(pc + 1);
  }

  // Bus cycles.
  PLENA_Z80_INLINE u8 m1_cycle(u16 a) {
    const Z80BusRead got = bus.fetch_opcode(a, refresh_address(), tstates);
    tstates += got.wait + 4;
    increment_r();
    return got.value;
  }
  PLENA_Z80_INLINE u8 read_byte(u16 a) {
    const Z80BusRead got = bus.read_memory(a, tstates);
    tstates += got.wait + 3;
    return got.value;
  }
  PLENA_Z80_INLINE void write_byte(u16 a, u8 v) { tstates += bus.write_memory(a, v, tstates) + 3; }
  PLENA_Z80_INLINE u8 port_in(u16 port) {
    const Z80BusRead got = bus.read_port(port, tstates);
    tstates += got.wait + 4;
    return got.value;
  }
  PLENA_Z80_INLINE void port_out(u16 port, u8 v) { tstates += bus.write_port(port, v, tstates) + 4; }
  PLENA_Z80_INLINE void internal(u16 a, u32 n) { tstates += bus.internal_cycles(a, n, tstates) + n; }

 private:
  PLENA_Z80_INLINE u8 reg_a() const { return static_cast<u8>(af >> 8); }
  PLENA_Z80_INLINE u8 reg_f() const { return static_cast<u8>(af); }
  PLENA_Z80_INLINE void set_a(u8 v) { af = static_cast<u16>((af & 0x00FF) | v << 8); }
  PLENA_Z80_INLINE void set_f(u8 v) { af = static_cast<u16>((af & 0xFF00) | v); }
  // For instructions that compute F: the flag latch remembers what they wrote.
  PLENA_Z80_INLINE void set_flags(u8 v) {
    set_f(v);
    q = v;
  }
  PLENA_Z80_INLINE static void set_high(u16& w, u8 v) { w = static_cast<u16>((w & 0x00FF) | v << 8); }
  PLENA_Z80_INLINE static void set_low(u16& w, u8 v) { w = static_cast<u16>((w & 0xFF00) | v); }

  template <int Ix>
  PLENA_Z80_INLINE u16& index_pair() {
    if constexpr (Ix == 0) {
      return hl;
    } else if constexpr (Ix == 1) {
      return ix;
    } else {
      return iy;
    }
  }
  template <unsigned P, int Ix>
  PLENA_Z80_INLINE u16& pair_sp() {
    if constexpr (P == 0) {
      return bc;
    } else if constexpr (P == 1) {
      return de;
    } else if constexpr (P == 2) {
      return index_pair<Ix>();
    } else {
      return sp;
    }
  }
  template <unsigned P, int Ix>
  PLENA_Z80_INLINE u16& pair_af() {
    if constexpr (P == 3) {
      return af;
    } else {
      return pair_sp<P, Ix>();
    }
  }
  // r[z]; with Ix non-zero, H and L stand for the index register's halves.
  template <unsigned Z, int Ix>
  PLENA_Z80_INLINE u8 get8() {
    static_assert(Z != 6);
    if constexpr (Z == 0) return static_cast<u8>(bc >> 8);
    if constexpr (Z == 1) return static_cast<u8>(bc);
    if constexpr (Z == 2) return static_cast<u8>(de >> 8);
    if constexpr (Z == 3) return static_cast<u8>(de);
    if constexpr (Z == 4) return static_cast<u8>(index_pair<Ix>() >> 8);
    if constexpr (Z == 5) return static_cast<u8>(index_pair<Ix>());
    if constexpr (Z == 7) return reg_a();
  }
  template <unsigned Z, int Ix>
  PLENA_Z80_INLINE void set8(u8 v) {
    static_assert(Z != 6);
    if constexpr (Z == 0) set_high(bc, v);
    if constexpr (Z == 1) set_low(bc, v);
    if constexpr (Z == 2) set_high(de, v);
    if constexpr (Z == 3) set_low(de, v);
    if constexpr (Z == 4) set_high(index_pair<Ix>(), v);
    if constexpr (Z == 5) set_low(index_pair<Ix>(), v);
    if constexpr (Z == 7) set_a(v);
  }
  void set8_runtime(unsigned z, u8 v);
  template <unsigned Cc>
  PLENA_Z80_INLINE bool condition() const {
    using namespace z80_flags;
    const u8 f = reg_f();
    if constexpr (Cc == 0) return (f & Z) == 0;
    if constexpr (Cc == 1) return (f & Z) != 0;
    if constexpr (Cc == 2) return (f & C) == 0;
    if constexpr (Cc == 3) return (f & C) != 0;
    if constexpr (Cc == 4) return (f & PV) == 0;
    if constexpr (Cc == 5) return (f & PV) != 0;
    if constexpr (Cc == 6) return (f & S) == 0;
    if constexpr (Cc == 7) return (f & S) != 0;
  }

 public:
  PLENA_Z80_INLINE u16 alu8(unsigned operation, u8 operand);
  PLENA_Z80_INLINE u8 rotate_shift(unsigned group, unsigned y, u8 value);
  template <int Ix>
  PLENA_Z80_INLINE u16 index_address();

 private:
  PLENA_Z80_INLINE u8 inc8(u8 v);
  PLENA_Z80_INLINE u8 dec8(u8 v);
  PLENA_Z80_INLINE void add16(u16& target, u16 v);
  PLENA_Z80_INLINE void adc16(u16 v);
  PLENA_Z80_INLINE void sbc16(u16 v);
  PLENA_Z80_INLINE void daa();
  PLENA_Z80_INLINE void bit_test(unsigned y, u8 v, u8 bits53);
  template <unsigned Y>
  PLENA_Z80_INLINE void accumulator_op();
  template <unsigned Op, int Ix>
  PLENA_Z80_INLINE void op();
  template <unsigned Op>
  PLENA_Z80_INLINE void op_cb();
  template <unsigned Op>
  PLENA_Z80_INLINE void op_ed();
  template <unsigned Y, unsigned Group>
  PLENA_Z80_INLINE void block();
  template <int Ix>
  void index_cb();
  void execute_cb(u8 opcode);
  void execute_ed(u8 opcode);

  PLENA_Z80_INLINE u16 refresh_address() const { return static_cast<u16>(i << 8 | r); }
  PLENA_Z80_INLINE void increment_r() { r = static_cast<u8>((r & 0x80) | ((r + 1) & 0x7F)); }
  PLENA_Z80_INLINE void accept_nmi();
  PLENA_Z80_INLINE void accept_interrupt();
  PLENA_Z80_INLINE void halt_cycle();

  template <int Ix>
  PLENA_Z80_INLINE void execute_main(u8 opcode);
};

// Runs run.operator()<true>() when `watched`, else run.operator()<false>(): a machine's run
// loop compiled once over each of its two buses.
template <class Run>
PLENA_Z80_INLINE void run_watched(bool watched, Run&& run) {
  if (watched) {
    run.template operator()<true>();
  } else {
    run.template operator()<false>();
  }
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::accept_nmi() {
  nmi_pending = false;
  halted = false;
  // NMOS parts latch P/V late: an interrupt right after LD A,I/R reads IFF2 as already cleared.
  if (!cmos && after_ld_a_ir) af &= static_cast<u16>(~z80_flags::PV);
  after_ei = after_ld_a_ir = false;
  iff1 = false;
  const u16 ir = refresh_address();
  increment_r();
  tstates += bus.acknowledge_nmi(pc, ir, tstates) + 5;
  push_word(pc);
  pc = wz = 0x0066;
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::accept_interrupt() {
  halted = false;
  if (!cmos && after_ld_a_ir) af &= static_cast<u16>(~z80_flags::PV);
  after_ei = after_ld_a_ir = false;
  iff1 = iff2 = false;
  const Z80BusRead ack = bus.acknowledge_interrupt(refresh_address(), tstates);
  increment_r();
  tstates += ack.wait + 7;
  const u8 b = ack.value;
  if (im == 2) {
    push_word(pc);
    pc = wz = read_word(static_cast<u16>(i << 8 | b));
  } else if (im == 1 || (b & 0xC7) == 0xC7) {
    push_word(pc);
    pc = wz = static_cast<u16>(im == 1 ? 0x38 : (b & 0x38));
  } else {
    // Mode 0 with a byte that is no RST: the CPU carries on at pc.
    wz = pc;
  }
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::halt_cycle() {
  const u16 ir = refresh_address();
  increment_r();
  tstates += bus.halt_cycle(pc, ir, tstates) + 4;
}

template <Z80Bus Bus, class Base>
void Z80<Bus, Base>::step() {
  // One combined test keeps the common case (nothing pending, not halted, no trace) short.
  if ((prefix | static_cast<u8>(nmi_pending) | static_cast<u8>(halted) | static_cast<u8>(int_line & iff1) |
       static_cast<u8>(trace_hook != nullptr)) != 0) [[unlikely]] {
    if (prefix != 0) {
      // Between a prefix and its opcode no interrupt is accepted and no trace line is made.
      const bool dd = prefix == 0xDD;
      index_register = dd ? Z80IndexRegister::ix : Z80IndexRegister::iy;
      prefix = 0;
      const u8 op = fetch_opcode();
      if (dd) {
        execute_main<1>(op);
      } else {
        execute_main<2>(op);
      }
      return;
    }
    if (nmi_pending) {
      accept_nmi();
      return;
    }
    if (int_line && iff1 && !after_ei) {
      accept_interrupt();
      return;
    }
    after_ei = after_ld_a_ir = false;
    if (trace_hook != nullptr) trace_hook(trace_user, this, tstates);
    if (halted) {
      halt_cycle();
      return;
    }
  } else {
    after_ei = after_ld_a_ir = false;
  }
  index_register = Z80IndexRegister::hl;
  execute_main<0>(fetch_opcode());
}

}  // namespace plena::chips

#include "cpu/z80_ops.hpp"

#include "cpu/sandbox_bus.hpp"

namespace plena::chips {

// The BASIC number sandbox and the CP/M test programs run the CPU on the same bus; its
// out-of-line parts are compiled once, in sandbox_z80.cpp, instead of in every file that runs it.
using SandboxZ80 = Z80<SandboxBus>;
PLENA_Z80_OUT_OF_LINE(extern, SandboxZ80);

}  // namespace plena::chips
