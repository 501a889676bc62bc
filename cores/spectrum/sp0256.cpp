/*
 * Synthesizes speech from a ROM read as a stream of bits. next_sample asks step for a sample; when
 * the frame has run out, microsequence executes ROM instructions until one loads parameters, and
 * decode turns the registers into amplitude, period and filter coefficients. rpt counts the
 * periods left in a frame and cnt the samples left in a period, and both at zero or below call for
 * new parameters. latch hands over the next allophone, which microsequence picks up once the
 * current one has halted.
 */
#include "cores/spectrum/sp0256.hpp"

#include "sdk/state_fields.hpp"
#include <algorithm>

namespace plena::cores::spectrum {

namespace {

constexpr std::uint16_t state_version = 1;
// Bit address of the end of the speech ROM: an instruction fetched there is a return.
constexpr std::uint32_t rom_end = 0xC000;
// A ROM whose instructions only jump about would keep the microsequencer going for ever;
// no real program runs this many instructions between two parameter loads.
constexpr unsigned instruction_limit = 4096;

// Needed because fetch returns the first bit read as the lowest, while addresses are stored
// highest bit first: 0001 in four bits becomes 1000.
std::uint32_t reverse_bits(std::uint32_t value, unsigned width) {
  std::uint32_t out = 0;
  for (unsigned i = 0; i < width; ++i) {
    out = (out << 1) | ((value >> i) & 1);
  }
  return out;
}

}  // namespace

// Magnitudes climb in steps of 8, 4, 2 and then 1, and the segments meet: code 37 gives 297, 69
// gives 425, 97 gives 481 and 127 gives 511. Larger codes stay at 511.
std::uint16_t sp0256_q(unsigned i) {
  if (i == 0) return 0;
  if (i <= 37) return static_cast<std::uint16_t>(8 * i + 1);
  if (i <= 69) return static_cast<std::uint16_t>(297 + 4 * (i - 37));
  if (i <= 97) return static_cast<std::uint16_t>(425 + 2 * (i - 69));
  return static_cast<std::uint16_t>(481 + (std::min(i, 127u) - 97));
}

// The register's sign is inverted: 0x01 gives -9 and 0xFF gives 9. For 0x80 the magnitude 128 is
// masked to 0, so the result is 0.
std::int16_t sp0256_coef(std::uint8_t value) {
  const auto s = static_cast<std::int8_t>(value);
  if (s >= 0) {
    return static_cast<std::int16_t>(-sp0256_q(static_cast<unsigned>(s)));
  }
  return static_cast<std::int16_t>(sp0256_q(static_cast<unsigned>(-s) & 0x7F));
}

Sp0256::Sp0256(std::span<const std::uint8_t> speech_rom) {
  // A shorter ROM leaves the rest zero, and a longer one is cut to 2 KB.
  std::copy_n(speech_rom.begin(), std::min(speech_rom.size(), rom.size()), rom.begin());
  reset();
}

void Sp0256::reset() {
  rpt = -1;
  cnt = 0;
  per = 0;
  rng = 1;
  amp = 0;
  interp = false;
  f.fill(0);
  b.fill(0);
  z0.fill(0);
  z1.fill(0);
  r.fill(0);
  silent = true;
  lrq = true;
  ald = 0;
  pc = 0;
  stack = 0;
  halted = true;
  mode = 0;
  page = 0x8000;
}

void Sp0256::latch(std::uint8_t value) {
  if (lrq) {
    lrq = false;
    // The result is a bit address with 16 bits per allophone: value 3 gives 0x30, which
    // microsequence turns into 0x8030, byte 6 of the ROM.
    ald = static_cast<std::uint32_t>(value & 0x3F) * 16;
  }
}

std::uint8_t Sp0256::rom_byte(std::uint32_t address) const {
  if (address < 0x8000 || address > 0xFFFF) {
    return 0;
  }
  // The ROM spans 0x4000 bit addresses, so it appears twice between 0x8000 and 0xFFFF.
  return rom[(address >> 3) & 0x7FF];
}

// Reads bits lowest first across a byte boundary. From 0x8006, four bits are bits 6 and 7 of the
// first byte, then bits 0 and 1 of the next as the upper half.
std::uint32_t Sp0256::fetch(std::uint32_t address, unsigned bits) const {
  const std::uint32_t word = rom_byte(address) | static_cast<std::uint32_t>(rom_byte(address + 8)) << 8;
  return (word >> (address & 7)) & ((1u << bits) - 1);
}

std::int16_t Sp0256::next_sample() {
  std::int16_t sample = 0;
  // The first step may only find that the frame has ended; the second attempt then loads the next
  // frame, so the end of a frame costs no sample.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (rpt <= 0 && cnt <= 0) {
      microsequence();
    }
    if (silent && rpt <= 0 && cnt <= 0) {
      return 0;
    }
    if (step(sample)) {
      return sample;
    }
  }
  return 0;
}

bool Sp0256::step(std::int16_t& out) {
  const std::int32_t c = cnt;
  const std::uint32_t g = rng;
  rng = (g >> 1) ^ ((g & 1) != 0 ? 0x4001u : 0u);
  cnt = c - 1;
  const std::int64_t noise = (g & 1) != 0 ? -static_cast<std::int64_t>(amp) : amp;
  std::int64_t x = 0;
  // Inside a period a voiced sound feeds the filter nothing and an unvoiced one feeds it noise.
  // With a period of 3, the pulse is followed by samples at cnt 3 and 2, and cnt 1 starts the next
  // pulse.
  if (c >= 2) {
    x = per != 0 ? 0 : noise;
  } else {
    const std::int32_t before = rpt;
    rpt = before - 1;
    if (before <= 0) {
      rpt = 0;
      cnt = 0;
      return false;
    }
    x = per != 0 ? amp : noise;
    cnt = per != 0 ? static_cast<std::int32_t>(per) : 64;
    // The pulse and its length are already fixed, so these changes shape what follows. The sums
    // wrap at 8 bits, which lets a delta such as 0xFF count down by 1.
    if (interp) {
      r[0] = static_cast<std::uint8_t>(r[0] + r[14]);
      r[1] = static_cast<std::uint8_t>(r[1] + r[15]);
      amp = (r[0] & 0x1F) << (r[0] >> 5);
      per = r[1];
    }
  }
  for (unsigned k = 0; k < 6; ++k) {
    const std::int64_t sum =
        x + ((static_cast<std::int32_t>(b[k]) * z1[k]) >> 9) + ((static_cast<std::int32_t>(f[k]) * z0[k]) >> 8);
    // Each stage's output wraps to 16 bits and feeds the next stage. z1 takes the old z0 before z0
    // is overwritten.
    x = static_cast<std::int16_t>(static_cast<std::uint16_t>(sum & 0xFFFF));
    z1[k] = z0[k];
    z0[k] = static_cast<std::int16_t>(x);
  }
  // Limiting to 14 bits first keeps the scaled sample within 16: 8191 gives 32764 and -8192 gives
  // -32768.
  x = std::clamp<std::int64_t>(x, -8192, 8191);
  out = static_cast<std::int16_t>(x * 4);
  return true;
}

// There is one return address, not a real stack, and 0 means none: a return without it ends the
// allophone.
void Sp0256::do_return() {
  if (stack != 0) {
    pc = stack;
  } else {
    halted = true;
    pc = 0;
  }
  stack = 0;
}

void Sp0256::microsequence() {
  if (rpt > 0 || cnt > 0) {
    return;
  }
  for (unsigned executed = 0; executed < instruction_limit; ++executed) {
    if (halted) {
      if (lrq) {
        // Idle: one more period of the current parameters while no allophone waits.
        rpt = 1;
        cnt = 0;
        ald = 0;
        return;
      }
      pc = ald | 0x8000;
      halted = false;
      lrq = true;
      ald = 0;
    }
    if (pc == rom_end) {
      do_return();
      mode &= ~0x30u;
      continue;
    }
    const std::uint32_t start = pc;
    const std::uint32_t immediate = fetch(pc, 4);
    pc += 4;
    std::uint32_t opcode = 0;
    if (pc != rom_end) {
      opcode = fetch(pc, 4);
      pc += 4;
    }
    std::uint32_t repeat = 0;
    switch (opcode) {
      case 0:
        if (immediate != 0) {
          // Only a non-zero operand sets the page: 8 reverses to 1 and gives 0x8000.
          page = reverse_bits(immediate, 4) << 15;
        } else {
          do_return();
        }
        break;
      // Bits 3 and 2 choose the parameter format and the low two become the upper repeat bits. An
      // operand of 9 gives mode 0x12, so a following load with 3 repeats 19 times.
      case 1: mode = ((immediate >> 3) & 1) << 1 | ((immediate >> 2) & 1) << 2 | (immediate & 3) << 4; break;
      case 13:
      case 14: {
        std::uint32_t operand = 0;
        std::uint32_t back = rom_end;
        if (start + 8 != rom_end) {
          operand = fetch(start + 8, 8);
          // Return goes to the byte boundary at or after the 16-bit instruction: from 0x8004 it
          // ends at 0x8014, which rounds up to 0x8018.
          back = (start + 23) & ~7u;
        }
        if (opcode == 13) {
          stack = back;
        }
        pc = page | reverse_bits(immediate, 4) << 11 | reverse_bits(operand, 8) << 3;
        break;
      }
      default: repeat = immediate | (mode & 0x30); break;
    }
    if (opcode != 1) {
      // The upper repeat bits serve just the next instruction, while the format bits last until
      // opcode 1 changes them.
      mode &= ~0x30u;
    }
    if (repeat != 0) {
      load_parameters(opcode, repeat);
      return;
    }
  }
  // The limit was reached: the chip gives up the allophone and waits for the next.
  halted = true;
  pc = 0;
  stack = 0;
  rpt = 1;
  cnt = 0;
}

void Sp0256::load_parameters(std::uint32_t opcode, std::uint32_t repeat) {
  rpt = static_cast<std::int32_t>(repeat);
  z0.fill(0);
  z1.fill(0);
  // Each opcode has four format pairs of first and last word; opcode 15 with format 6 reaches
  // entries 126 and 127, the end of the table.
  const std::uint32_t j = opcode * 8 + (mode & 6);
  const std::int32_t first = param_format_index[j];
  const std::int32_t last = param_format_index[j + 1];
  // Registers 12 and 13 feed the sixth filter stage, which this format leaves out.
  if ((mode & 2) == 0) {
    r[12] = 0;
    r[13] = 0;
  }
  if (first >= 0 && first <= last) {
    for (std::int32_t i = first; i <= last; ++i) {
      const std::uint16_t w = param_format_words[static_cast<std::size_t>(i)];
      if ((w & 0x8000) != 0) {
        std::fill(r.begin() + 2, r.begin() + 8, 0);
      }
      const unsigned length = w & 0xF;
      if (length == 0) {
        continue;
      }
      std::uint32_t value = 0;
      if (pc != rom_end) {
        value = fetch(pc, length);
        pc += length;
      }
      const unsigned shift = (w >> 4) & 0xF;
      const unsigned reg = (w >> 8) & 0xF;
      const bool delta = (w & 0x1000) != 0;
      if (delta && (value & (1u << (length - 1))) != 0) {
        // Extends the sign of a delta: three bits 110 mean -2, and a shift of 2 makes that 0xF8,
        // which takes 8 off the register.
        value |= ~((1u << length) - 1);
      }
      const auto v = static_cast<std::uint8_t>((value << shift) & 0xFF);
      silent = false;
      // Replaces the upper bits only and keeps those below the shift.
      if ((w & 0x2000) != 0) {
        r[reg] = static_cast<std::uint8_t>((r[reg] & ((1u << shift) - 1)) | v);
      } else if (delta) {
        r[reg] = static_cast<std::uint8_t>(r[reg] + v);
      } else {
        r[reg] = v;
      }
    }
  }
  if ((opcode >= 4 && opcode <= 12) || opcode == 15) {
    r[14] = 0;
    r[15] = 0;
  }
  // A pause: with amplitude 0 and a period of 64, a repeat of 5 lasts 320 samples.
  if (opcode == 15) {
    silent = true;
    r[0] = 0;
    r[1] = 64;
  }
  decode();
}

void Sp0256::decode() {
  amp = (r[0] & 0x1F) << (r[0] >> 5);
  // Makes the next step open a new period with these values at once.
  cnt = 0;
  per = r[1];
  for (unsigned k = 0; k < 6; ++k) {
    b[k] = sp0256_coef(r[2 + 2 * k]);
    f[k] = sp0256_coef(r[3 + 2 * k]);
  }
  interp = r[14] != 0 || r[15] != 0;
}

// Saving and loading share this one list, so names and order cannot drift apart. The ROM is not
// part of the state.
template <class Io, class Self>
void Sp0256::walk(Io& io, Self& self) {
  io.block("sp0256", state_version, self, [](auto& io, auto& chip) {
    io.field("rpt", chip.rpt);
    io.field("cnt", chip.cnt);
    io.field("per", chip.per);
    io.field("rng", chip.rng);
    io.field("amp", chip.amp);
    io.field("interp", chip.interp);
    for (unsigned k = 0; k < 6; ++k) {
      io.field("f", chip.f[k]);
      io.field("b", chip.b[k]);
      io.field("z0", chip.z0[k]);
      io.field("z1", chip.z1[k]);
    }
    io.field("r", chip.r);
    io.field("silent", chip.silent);
    io.field("lrq", chip.lrq);
    io.field("ald", chip.ald);
    io.field("pc", chip.pc);
    io.field("stack", chip.stack);
    io.field("halted", chip.halted);
    io.field("mode", chip.mode);
    io.field("page", chip.page);
  });
}

void Sp0256::save_state(sdk::StateWriter& w) const {
  sdk::StateSave io(w);
  walk(io, *this);
}

void Sp0256::load_state(sdk::StateReader& in) {
  sdk::StateLoad io(in);
  walk(io, *this);
}

void Sp0256::after_load() {
  // The highest address a jump can build is 0x7FFF8, so 19 bits hold every target.
  pc &= 0x7FFFF;
  stack &= 0x7FFFF;
  page &= 0x7FFFF;
  ald &= 0xFF0;
  mode &= 0x3F;
  cnt = std::clamp<std::int32_t>(cnt, -1, 0xFFFF);
  rpt = std::clamp<std::int32_t>(rpt, -1, 255);
  // A period comes from an 8-bit register; a larger one would wrap the period counter.
  per &= 0xFF;
}

}  // namespace plena::cores::spectrum
