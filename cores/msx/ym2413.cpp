/*
 * Runs an FM sound chip one cycle at a time, 18 cycles to a round, one for each operator slot.
 * Each generate() call adds the two held outputs to `sample`, fetches settings for the next slot
 * and moves every pipeline stage on by one slot. The stages pass values through member fields that
 * outlive the call, so a slot's result takes several cycles to emerge and the order of the stage
 * calls decides whose values each one sees. write() only latches a byte; the register pipeline at
 * the end of a cycle picks it up for later cycles.
 */
#include "cores/msx/ym2413.hpp"

#include <algorithm>

#include "cores/msx/ym2413_tables.hpp"

namespace plena::cores::msx {

namespace tables = ym2413_tables;

namespace {

// The four states fill two bits, so masking with 3 yields a valid one. Sustain and release share
// the default branch in envelope_update().
constexpr std::uint8_t attack = 0;
constexpr std::uint8_t decay = 1;
constexpr std::uint8_t sustain = 2;
constexpr std::uint8_t release = 3;

// Slot s belongs to channel (s mod 3) + 3 (s div 6), as its modulator when (s div 3) is even.
constexpr std::uint32_t channel_of(std::uint32_t s) { return s % 3 + 3 * (s / 6); }
// 0 is a modulator, 1 a carrier. Slot 13 gives 13 / 3 = 4, which is even: the modulator of channel
// 1 + 3 * 2 = 7. A carrier comes three slots after its modulator.
constexpr std::uint32_t operator_of(std::uint32_t s) { return (s / 3) & 1; }
// Adding 18 first keeps the unsigned subtraction from wrapping: one before slot 0 is 17.
constexpr std::uint32_t slot_before(std::uint32_t c, std::uint32_t n) { return (c + 18 - n) % 18; }

// Which of the two outputs takes the full sample (D) in each cycle, by rhythm mode; the
// other shows only the sign's offset (Z).
struct Dac {
  bool melody_full;
  bool rhythm_full;
};
// The full cycles follow the carriers through the pipeline: slot 3 leaves operator_stage() in
// cycle 5 and reaches output_stage() in cycle 6.
constexpr std::array<Dac, 18> dac_melody{{{true, false},
                                          {true, false},
                                          {true, false},
                                          {false, false},
                                          {false, false},
                                          {false, false},
                                          {true, false},
                                          {true, false},
                                          {true, false},
                                          {false, false},
                                          {false, false},
                                          {false, false},
                                          {true, false},
                                          {true, false},
                                          {true, false},
                                          {false, false},
                                          {false, false},
                                          {false, false}}};
// Each of the five rhythm sounds gets two full cycles, directly in 16, 17, 0, 1 and 2 and again
// from the held copies in 3, 4, 5, 9 and 10. The six melody channels left keep one each.
constexpr std::array<Dac, 18> dac_rhythm{{{false, true},
                                          {false, true},
                                          {false, true},
                                          {false, true},
                                          {false, true},
                                          {false, true},
                                          {true, false},
                                          {true, false},
                                          {true, false},
                                          {false, true},
                                          {false, true},
                                          {false, false},
                                          {true, false},
                                          {true, false},
                                          {true, false},
                                          {false, false},
                                          {false, true},
                                          {false, true}}};

// The rhythm key bit of rhythm slots 0-5 (bass drum twice, high hat, tom, snare, cymbal).
constexpr std::array<std::uint8_t, 6> rhythm_key_bit{4, 0, 2, 4, 3, 1};

}  // namespace

// The whole state is replaced first, so the fields that must not be at their defaults, `steps`
// among them, are set after it. Release at level 127 is what lets the first key start a note,
// since rate_stage() starts one only from release at 124 or more.
void Ym2413::reset(std::uint64_t at_steps) {
  static_cast<Ym2413State&>(*this) = Ym2413State{};
  eg_state.fill(release);
  eg_level.fill(127);
  eg_out = 127;
  rm_select = 6;
  // The outputs a silent chip holds; at 0 the first sample would sum to 34, not 36, and
  // click at every reset.
  output_m = 1;
  output_r = 1;
  steps = at_steps;
}

// The byte is used one cycle after its flag is noticed, so it must stay in place for two
// generate() calls. Two writes of one kind also need a cycle without such a write between them, or
// the second shows no fresh 0-to-1 edge and is missed.
void Ym2413::write(std::uint8_t port, std::uint8_t value) noexcept {
  write_data = value;
  if ((port & 1) == 0) {
    write_a |= 1;
  } else {
    write_d |= 1;
  }
}

// Rhythm slots take ROM patches 16 to 21 whatever the channel's instrument; otherwise instrument 0
// selects the patch written through registers 0 to 7.
const Ym2413Patch& Ym2413::slot_patch(std::uint32_t ch, std::uint32_t rm) const {
  if (rm < 6) {
    return tables::rom_patch(16 + rm);
  }
  const std::uint8_t instrument = inst[ch] & 15;
  return instrument != 0 ? tables::rom_patch(instrument) : patch;
}

void Ym2413::write_mode_register(std::uint32_t reg, std::uint8_t value) {
  if (reg < 8) {
    tables::decode_register(patch, reg, value);
  } else if (reg == 0x0E) {
    rhythm = value & 0x3F;
    // Bit 5 of the value lands in bit 7 of rm_enable, the mode as of now.
    rm_enable = static_cast<std::uint8_t>((rm_enable & 0x7F) | ((value & 0x20) << 2));
  } else if (reg == 0x0F) {
    testmode = value & 0x0F;
  }
}

void Ym2413::generate() {
  const std::uint32_t c = cycles % 18;
  sample += output_m + output_r;
  // The counter rotates a bit per cycle and is back in place at cycle 0, so the shift by 3 reads
  // the right bits here.
  if (c == 0) {
    lfo_am_out = static_cast<std::uint8_t>((lfo_am_counter >> 3) & 15);
  }
  // Shifts the mode's history down and keeps bit 7, so bit 6 tells the mode of the cycle before.
  rm_enable = static_cast<std::uint8_t>((rm_enable >> 1) | (rm_enable & 0x80));
  if ((write_mode_address & 0x10) != 0 && write_d_en != 0) {
    write_mode_register(write_mode_address & 15, write_data);
  }
  // Cycle 11 fetches for slot 12, so selections 0 to 5 go with slots 12 to 17, and 6 means no
  // rhythm slot.
  if ((rm_enable & 0x80) != 0 && c == 11) {
    rm_select = 0;
  } else if (rm_select < 6) {
    ++rm_select;
  } else {
    rm_select = 6;
  }

  // Register and patch fetch for the next slot.
  const std::uint32_t next = (c + 1) % 18;
  const std::uint32_t ch = channel_of(next);
  const std::uint32_t op = operator_of(next);
  const Ym2413Patch& p = slot_patch(ch, rm_select);
  const bool rhythm_hh_tom = rm_select == 1 || rm_select == 2;
  // High hat and tom sit in modulator slots but sound by themselves, so their level comes from the
  // register's instrument half. A value of 15 gives 60, doubled to 120 of 127 further down.
  if (op == 0) {
    c_tl = rhythm_hh_tom ? static_cast<std::uint8_t>((inst[ch] & 15) * 4) : p.tl;
  } else {
    c_tl = static_cast<std::uint8_t>((vol[ch] & 15) * 4);
  }
  c_adrr = {p.ar[op], p.dr[op], p.rr[op]};
  c_et = p.et[op];
  c_ksr = p.ksr[op];
  c_ksl = p.ksl[op];
  c_ksr_freq = static_cast<std::uint8_t>((block[ch] & 7) * 2 + ((fnum[ch] >> 8) & 1));
  c_ksl_freq = static_cast<std::uint8_t>((fnum[ch] >> 5) & 15);
  c_ksl_block = block[ch] & 7;

  // The order matters. output_stage() takes the channel output of the cycle before, phase_stage()
  // adds the old increment before phase_increment() replaces it, and operator_stage() needs this
  // cycle's phase but the last cycle's envelope output.
  output_stage(c);
  phase_stage(c);
  operator_stage(c);
  phase_increment();
  // Envelope output for this slot, then the key scale and level of the next.
  if ((testmode & 1) != 0) {
    eg_out = 0;
  } else {
    const std::uint32_t level = (c_am != 0 ? lfo_am_out : 0u) + eg_ksltl + eg_level[slot_before(c, 1)];
    eg_out = static_cast<std::uint8_t>(std::min<std::uint32_t>(127, level));
  }
  // Negative scale values count as 0. A scaled value of 24 doubles to 48, and settings 1, 2 and 3
  // then yield 12, 24 and 48.
  const std::int32_t scaled = tables::key_scale[c_ksl_freq & 15] + 8 * (c_ksl_block & 7) - 64;
  const std::uint32_t k = static_cast<std::uint32_t>(std::max(scaled, 0)) * 2;
  const std::uint32_t ksl = c_ksl & 3;
  eg_ksltl = static_cast<std::uint16_t>((ksl != 0 ? k >> (3 - ksl) : 0) + c_tl * 2u);

  // envelope_update() must come before rate_stage(), which overwrites the increments and shifts
  // the key flags it reads.
  envelope_timer(c);
  envelope_update(c);
  rate_stage(c, ch, op);
  lfo_and_noise(c);

  // These are loaded last because the stages above still needed the values fetched a cycle
  // earlier, for slot c itself.
  c_fnum = fnum[ch];
  c_block = block[ch];
  c_multi = p.multi[op];
  c_sl = p.sl[op];
  c_am = p.am[op];
  c_vib = p.vib[op];
  c_fb = p.fb;
  // Kept as history because operator_stage() needs the wave shape of the slot two back, found in
  // bit 2.
  c_dc = static_cast<std::uint8_t>((c_dc << 1) | p.dc);
  c_dm = static_cast<std::uint8_t>((c_dm << 1) | p.dm);

  register_pipeline(c);
  cycles = (c + 1) % 18;
}

// Zero is skipped: a sample of 0 goes out as 1 and -1 stays -1, so even silence has a sign. For
// samples from -256 to 255 the high byte is 0 or -1, which makes the sign-only output 1 or -1.
void Ym2413::output_stage(std::uint32_t c) {
  const std::int32_t h = ch_out;
  const std::int32_t plus = h >= 0 ? 1 : 0;
  const auto full = static_cast<std::int16_t>(h + plus);
  const auto sign = static_cast<std::int16_t>(static_cast<std::int8_t>(static_cast<std::uint16_t>(h) >> 8) + plus);
  const Dac& dac = (rm_enable & 0x40) != 0 ? dac_rhythm[c] : dac_melody[c];
  output_m = dac.melody_full ? full : sign;
  output_r = dac.rhythm_full ? full : sign;
}

// Stores the previous slot's phase, advanced and cut to 19 bits, then reads this slot's.
void Ym2413::phase_stage(std::uint32_t c) {
  pg_phase[slot_before(c, 1)] = (pg_phase_next + pg_inc) & 0x7FFFF;
  const bool modulator = operator_of(c) == 0;
  const bool rhythm_now = (rm_enable & 0x40) != 0;
  bool restart = (testmode & 4) != 0;
  // Bit 15 was pushed 16 cycles ago, for the slot three ahead of this one, so a modulator restarts
  // together with its carrier. In rhythm mode slots 13 and 14 restart on their own flag as well.
  if (modulator && (eg_dokon & 0x8000) != 0) {
    restart = true;
  }
  if ((!modulator || (rhythm_now && (c == 13 || c == 14))) && (eg_dokon & 1) != 0) {
    restart = true;
  }
  const std::uint32_t phase = pg_phase[c];
  // The old phase still goes out in this cycle; the restart shows once the next cycle has stored 0
  // plus the increment.
  pg_phase_next = restart ? 0 : phase;
  if (c == 13) {
    rm_hh_bit2 = (phase >> 11) & 1;
    rm_hh_bit3 = (phase >> 12) & 1;
    rm_hh_bit7 = (phase >> 16) & 1;
    rm_hh_bit8 = (phase >> 17) & 1;
  }
  pg_out = static_cast<std::uint16_t>((phase >> 9) & 0x3FF);
  if ((rm_enable & 0x80) == 0) {
    return;
  }
  const std::uint32_t noise = rm_noise & 1;
  // The high hat mixes its own phase bits with cymbal bits kept from slot 17 of the round before;
  // the cymbal later uses the bits captured here. With b and noise both 1 the phase is 0x234, with
  // b 1 and noise 0 it is 0x2D0.
  if (c == 13) {
    const std::uint32_t b = (rm_hh_bit7 ^ rm_hh_bit2) | (rm_tc_bit5 ^ rm_hh_bit3) | (rm_tc_bit5 ^ rm_tc_bit3);
    pg_out = static_cast<std::uint16_t>(b << 9 | (b == noise ? 0x34 : 0xD0));
  } else if (c == 16) {
    pg_out = static_cast<std::uint16_t>(rm_hh_bit8 << 9 | (rm_hh_bit8 ^ noise) << 8);
  } else if (c == 17) {
    rm_tc_bit3 = (phase >> 12) & 1;
    rm_tc_bit5 = (phase >> 14) & 1;
    const std::uint32_t b = (rm_hh_bit7 ^ rm_hh_bit2) | (rm_tc_bit3 ^ rm_tc_bit5) | (rm_tc_bit5 ^ rm_hh_bit3);
    pg_out = static_cast<std::uint16_t>(b << 9 | 0x100);
  }
}

// Works on three slots at once: the sine lookup for slot c, the envelope and exponent lookup for c
// - 1, and the final shift and sign for c - 2. The oldest slot is handled first, so that each step
// reads its inputs before the younger slot overwrites them.
void Ym2413::operator_stage(std::uint32_t c) {
  const bool modulator = operator_of(c) == 0;
  const bool rhythm_prev = (rm_enable & 0x40) != 0;
  const bool rhythm_now = (rm_enable & 0x80) != 0;
  std::int32_t m = 0;
  if (modulator) {
    const std::uint32_t fb = c_fb & 7;
    if (fb != 0 && !(rhythm_prev && (c == 13 || c == 14))) {
      // Feedback 7 adds the whole average of the last two outputs, and each setting below it
      // halves that.
      m = op_fbsum >> (7 - fb);
    }
  } else if (!(rhythm_prev && (c == 16 || c == 17))) {
    m = op_mod * 2;
  }

  // The output of the slot two steps back.
  const std::uint32_t out_slot = slot_before(c, 2);
  const bool hh_tom_out = rhythm_now && (c == 15 || c == 16);
  const bool carrier_out = operator_of(out_slot) == 1;
  const bool half_sine = (((carrier_out || hh_tom_out) ? c_dc : c_dm) >> 2 & 1) != 0;
  const bool negative = (op_neg & 2) != 0;
  std::int32_t v = 0;
  if (eg_silent == 0) {
    v = op_exp_m >> (op_exp_s & 15);
    if (negative && half_sine) {
      v = 0;
    }
  }
  // The complement makes a negative zero -1, so both halves of the wave stay symmetrical once
  // output_stage() adds 1 to the positive one.
  const std::int32_t n = negative ? ~v : v;

  // Levels add up as logarithms. The low 8 bits index the exponent table and the high 4 become a
  // right shift: 0x2A5 means entry 0xA5 shifted by 2. The cap keeps the shift within 15.
  const std::uint32_t a = std::min<std::uint32_t>(eg_out * 16u + op_logsin, 0xFFF);
  op_exp_m = tables::exp(a & 0xFF);
  op_exp_s = static_cast<std::uint16_t>(a >> 8);

  const std::uint32_t phase = static_cast<std::uint32_t>(pg_out + m) & 0x3FF;
  op_logsin = tables::logsin((phase & 0x100) != 0 ? ~phase & 0xFF : phase & 0xFF);
  op_neg = static_cast<std::uint8_t>(op_neg << 1 | ((phase >> 9) & 1));

  // Slot s keeps its feedback at (s + 2) mod 9, which differs for all nine modulators. This
  // prepares the sum for slot c + 1: cycle 5 reads entry 8 for slot 6.
  const std::uint32_t k = (c + 3) % 9;
  op_fbsum = static_cast<std::int16_t>((op_fb1[k] + op_fb2[k]) >> 1);
  if (!carrier_out && !hh_tom_out) {
    op_fb2[c % 9] = op_fb1[c % 9];
    op_fb1[c % 9] = static_cast<std::int16_t>(n);
  }
  op_mod = static_cast<std::int16_t>(n & 0x1FF);

  const auto shown = static_cast<std::int16_t>(n >> 3);
  ch_out = (carrier_out || hh_tom_out) ? shown : 0;
  // Replays the held rhythm sounds in the cycles before their second full output in dac_rhythm.
  if (rhythm_now) {
    switch (c) {
      case 2: ch_out = ch_out_hh; break;
      case 3: ch_out = ch_out_tm; break;
      case 4: ch_out = ch_out_bd; break;
      case 8: ch_out = ch_out_sd; break;
      case 9: ch_out = ch_out_tc; break;
      default: break;
    }
  }
  switch (c) {
    case 15: ch_out_hh = shown; break;
    case 16: ch_out_tm = shown; break;
    case 17: ch_out_bd = shown; break;
    case 0: ch_out_sd = shown; break;
    case 1: ch_out_tc = shown; break;
    default: break;
  }
}

// The frequency is doubled first to leave room for a finer vibrato. For 384 the base is 768, and
// the eight vibrato steps add 0, 3, 6, 3, 0, -3, -6 and -3.
void Ym2413::phase_increment() {
  const std::uint32_t f0 = c_fnum & 0x1FF;
  std::int32_t f = static_cast<std::int32_t>(f0 * 2);
  if (c_vib != 0) {
    switch (lfo_vib_counter & 7) {
      case 1:
      case 3: f += static_cast<std::int32_t>(f0 >> 7); break;
      case 2: f += static_cast<std::int32_t>(f0 >> 6); break;
      case 5:
      case 7: f -= static_cast<std::int32_t>(f0 >> 7); break;
      case 6: f -= static_cast<std::int32_t>(f0 >> 6); break;
      default: break;
    }
  }
  const std::uint32_t shifted = (static_cast<std::uint32_t>(f) << (c_block & 7)) >> 1;
  pg_inc = (shifted * tables::multiplier[c_multi & 15]) >> 1;
}

// An 18-bit counter rotated right once per cycle, with 1 added serially from cycle 0 in every
// fourth round. It is aligned again after 18 cycles.
void Ym2413::envelope_timer(std::uint32_t c) {
  std::uint32_t a = 0;
  if ((eg_counter_state & 3) == 3) {
    a = c == 0 ? 1 : eg_timer_carry;
  }
  const std::uint32_t before = eg_timer;
  const std::uint32_t b = before & 1;
  eg_timer_carry = static_cast<std::uint8_t>((a + b) >> 1);
  eg_timer = (before >> 1) | ((a ^ b) << 17);
  if ((testmode & 8) != 0) {
    eg_timer = (eg_timer & ~(1u << 16)) | (((write_data >> 2) & 1u) << 16);
  }
  const std::uint32_t bit16 = (eg_timer >> 16) & 1;
  // Notes the cycle of the lowest set bit, plus one place: a count of 4 has bit 2 set, which
  // reaches bit 16 in cycle 3.
  if (eg_timer_shift_stop == 0 && bit16 != 0) {
    eg_timer_shift = static_cast<std::uint8_t>(c);
  }
  if (c == 0 && (eg_counter_state_prev & 1) != 0) {
    eg_timer_low_lock = static_cast<std::uint8_t>(before & 3);
    eg_timer_shift_lock = eg_timer_shift < 14 ? eg_timer_shift : 0;
    eg_timer_shift = 0;
  }
  eg_timer_shift_stop = c == 0 ? 0 : static_cast<std::uint8_t>(eg_timer_shift_stop | bit16);
  eg_counter_state_prev = eg_counter_state;
  if (c == 17) {
    ++eg_counter_state;
  }
}

// Envelope entries are numbered one below their slot, so this entry, c - 2, belongs to slot c - 1.
// Bit 1 of each key history was pushed for the same entry two cycles ago.
void Ym2413::envelope_update(std::uint32_t c) {
  const std::uint32_t entry = slot_before(c, 2);
  const std::uint32_t level = eg_level[entry] & 0x7F;
  std::uint8_t state = eg_state[entry] & 3;
  const bool key = (eg_kon & 2) != 0;
  const bool start = (eg_dokon & 2) != 0;
  const bool off = (eg_off & 2) != 0;
  const bool maxrate = eg_maxrate != 0;
  const std::uint32_t r = eg_rate_hi & 15;
  const std::uint32_t counter = eg_counter_state & 3;
  eg_silent = level == 127 ? 1 : 0;

  std::uint32_t step = 0;
  if (r < 12) {
    step = counter == 3 && eg_inc_lo != 0 ? 1 : 0;
  } else if (r == 12) {
    step = eg_inc_hi != 0 ? (counter & 1) : (counter == 3 ? 1 : 0);
  } else if (r == 13) {
    step = (counter & 1) != 0 || eg_inc_hi != 0 ? 1 : 0;
  } else if (r == 14) {
    step = eg_inc_hi != 0 ? 2 : 1;
  } else {
    step = 2;
  }

  std::uint32_t new_level = level;
  switch (state) {
    case attack:
      if (maxrate) {
        new_level = start ? 0 : level;
        state = !key ? release : level == 0 ? decay : attack;
      } else if (key && level > 0) {
        // The attack falls by a share of the level, so it slows as it nears 0. From 120 with t = 2
        // it goes to 120 - 15 - 1 = 104. The test for a level above 0 keeps the subtraction from
        // wrapping.
        const std::uint32_t t = r < 12 ? eg_inc_lo : r + eg_inc_hi - 11;
        if (t >= 1 && t <= 4) {
          new_level = level - (level >> (5 - t)) - 1;
        }
      } else {
        state = !key ? release : decay;
      }
      if (start) {
        state = attack;
      }
      break;
    case decay:
      // A start wins over key-off, and key-off over reaching the sustain level, which is compared
      // with the top four bits of the level. A level already flagged as 124 or more snaps to 127.
      if (off || start || (level >> 3) == eg_sl) {
        state = start ? attack : !key ? release : (level >> 3) == eg_sl ? sustain : decay;
        new_level = off && !start ? 127 : start && maxrate ? 0 : level;
      } else {
        new_level = level + step;
        state = key ? decay : release;
      }
      break;
    default:
      if (off) {
        state = start ? attack : key ? state : release;
        new_level = !start ? 127 : maxrate ? 0 : level;
      } else if (start) {
        state = attack;
        new_level = maxrate ? 0 : level;
      } else {
        new_level = level + step;
        state = key ? state : release;
      }
      break;
  }
  eg_level[entry] = static_cast<std::uint8_t>(std::min<std::uint32_t>(new_level, 127));
  eg_state[entry] = state;
}

void Ym2413::rate_stage(std::uint32_t c, std::uint32_t ch, std::uint32_t op) {
  // This first half turns the rate left by the previous cycle into increments, so it must run
  // before eg_rate is replaced below.
  eg_inc_hi = tables::increments[eg_rate & 3][eg_timer_low_lock & 3];
  eg_inc_lo = 0;
  if (eg_rate < 48 && eg_zerorate == 0) {
    // A sum of 12 steps the level, and 13 and 14 add steps for the rate's low bits. Rate group 11
    // needs a shift of 1, group 10 a shift of 2, so each group down comes half as often.
    switch (((eg_rate >> 2) + eg_timer_shift_lock) & 15) {
      case 12: eg_inc_lo = 1; break;
      case 13: eg_inc_lo = (eg_rate >> 1) & 1; break;
      case 14: eg_inc_lo = eg_rate & 1; break;
      default: break;
    }
  }
  eg_maxrate = (eg_rate >> 2) == 15 ? 1 : 0;
  eg_rate_hi = static_cast<std::uint8_t>((eg_rate >> 2) & 15);

  // The next slot's key, its "level high" flag and its start flag.
  const std::uint32_t entry = c;
  std::uint32_t key = kon[ch] & 1;
  if (rm_select < 6) {
    key |= (rhythm >> rhythm_key_bit[rm_select]) & 1;
  }
  const std::uint8_t state = eg_state[entry] & 3;
  const bool high = eg_level[entry] >= 124;
  eg_kon = static_cast<std::uint8_t>(eg_kon << 1 | key);
  eg_off = static_cast<std::uint8_t>(eg_off << 1 | (high ? 1 : 0));
  const bool starts = state == release && key != 0 && high;
  eg_dokon = eg_dokon << 1 | (starts ? 1u : 0u);

  std::uint32_t base = 0;
  switch (state) {
    case attack: base = c_adrr[0]; break;
    case decay: base = c_adrr[1]; break;
    case sustain: base = c_et != 0 ? 0 : c_adrr[2]; break;
    default: base = starts ? c_adrr[0] : (son[ch] & 1) != 0 ? 5 : c_adrr[2]; break;
  }
  // A key pressed while the old note still sounds first fades it at rate 12; the attack starts
  // once the level is 124 or more. With the key off, modulators freeze at rate 0, except high hat
  // and tom.
  std::uint32_t rate = base;
  if (key != 0) {
    rate = state == release && !high ? 12 : base;
  } else if (op == 1) {
    rate = c_et == 0 && (son[ch] & 1) == 0 ? 7 : base;
  } else if (!(rm_select == 1 || rm_select == 2)) {
    rate = 0;
  }
  eg_zerorate = rate == 0 ? 1 : 0;
  const std::uint32_t ksr = c_ksr != 0 ? c_ksr_freq : c_ksr_freq >> 2;
  std::uint32_t r = rate * 4 + ksr;
  // Rates stay within 63 but keep their low two bits: 15 * 4 + 15 = 75 becomes 60 + 3 = 63.
  if (r >= 64) {
    r = 60 + (ksr & 3);
  }
  eg_rate = static_cast<std::uint8_t>(r);
  eg_sl = c_sl;
}

void Ym2413::lfo_and_noise(std::uint32_t c) {
  if (c == 17) {
    lfo_am_step = (lfo_counter & 63) == 63 ? 1 : 0;
    const bool vib_step = (lfo_counter & 0x3FF) == 0x3FF || (testmode & 8) != 0;
    lfo_vib_counter = static_cast<std::uint8_t>((lfo_vib_counter + (vib_step ? 1 : 0)) & 7);
    ++lfo_counter;
  }
  // The AM counter is a 9-bit shift register rotated once per cycle; a step adds +1 or -1
  // serially over cycles 0 to 8.
  if (c == 0) {
    const std::uint32_t value = lfo_am_counter & 0x1FF;
    // The count turns at 105 and at 0, so the output, its value over 8, runs from 0 to 13 and
    // back.
    if ((value & 0x69) == 0x69) {
      lfo_am_dir = 1;
    } else if ((value & 0x7F) == 0) {
      lfo_am_dir = 0;
    }
    lfo_am_car = 0;
  }
  const bool stepping = (lfo_am_step != 0 || (testmode & 8) != 0) && c < 9;
  // Counting down adds a 1 in each of the nine places, which is 0x1FF, or -1 in nine bits.
  const std::uint32_t inc = stepping ? (lfo_am_dir != 0 ? 1u : (c == 0 ? 1u : 0u)) : 0u;
  const std::uint32_t sum = (lfo_am_counter & 1) + inc + (c < 9 ? lfo_am_car : 0u);
  lfo_am_car = static_cast<std::uint8_t>(sum >> 1);
  lfo_am_counter = static_cast<std::uint16_t>(((lfo_am_counter & 0x1FF) >> 1) | ((sum & 1) << 8));
  if ((testmode & 2) != 0) {
    lfo_counter = 0;
    lfo_vib_counter = 0;
    lfo_am_dir = 0;
    lfo_am_counter &= 0xFF;
  }

  // A zero register would feed back zeros for ever, so that case forces a 1.
  const std::uint32_t feedback = ((rm_noise ^ (rm_noise >> 14)) | (rm_noise == 0 ? 1u : 0u) | (testmode >> 1)) & 1;
  rm_noise = (rm_noise >> 1) | (feedback << 22);
}

// Mode registers take effect in generate() in any cycle, but a channel register waits for the
// cycle equal to its low four address bits. A new address drops data still waiting, so a write
// needs up to a full round to land.
void Ym2413::register_pipeline(std::uint32_t c) {
  if (write_a_en != 0) {
    if (write_data >= 0x40) {
      write_fm_address = 0;
      write_fm_data = 0;
      write_mode_address = 0;
    } else {
      write_fm_address = 1;
      address = write_data;
      write_fm_data = write_d_en;
      // Bit 4 marks the address as valid, so that register 0 differs from none selected.
      write_mode_address = write_data < 0x10 ? static_cast<std::uint8_t>(write_data | 0x10) : 0;
    }
  }
  if (write_d_en != 0 && write_fm_address != 0) {
    data = write_data;
    write_fm_data = 1;
  }
  if (write_fm_data != 0 && write_a_en == 0 && (address & 15) == c) {
    const std::uint32_t low = address & 15;
    // Addresses 9 to 15 fall back on channels 0 to 6, though each still waits for its own cycle:
    // 0x29 writes channel 0 in cycle 9.
    const std::uint32_t ch = low >= 9 ? low - 9 : low;
    switch (address >> 4) {
      case 1: fnum[ch] = static_cast<std::uint16_t>((fnum[ch] & 0x100) | data); break;
      case 2:
        son[ch] = (data >> 5) & 1;
        kon[ch] = (data >> 4) & 1;
        block[ch] = (data >> 1) & 7;
        fnum[ch] = static_cast<std::uint16_t>((fnum[ch] & 0xFF) | ((data & 1) << 8));
        break;
      case 3:
        inst[ch] = data >> 4;
        vol[ch] = data & 15;
        break;
      default: break;
    }
  }
  write_a_en = (write_a & 3) == 1 ? 1 : 0;
  write_d_en = (write_d & 3) == 1 ? 1 : 0;
  write_a = static_cast<std::uint8_t>(write_a << 1);
  write_d = static_cast<std::uint8_t>(write_d << 1);
}

// Brings fields back into the ranges the stages rely on, such as a cycle below 18 for the DAC
// tables and the envelope arrays.
void Ym2413::sanitize() {
  cycles %= 18;
  rm_select = std::min<std::uint32_t>(rm_select, 6);
  for (std::uint8_t& s : eg_state) {
    s &= 3;
  }
  for (std::size_t ch = 0; ch < 9; ++ch) {
    inst[ch] &= 15;
    vol[ch] &= 15;
    block[ch] &= 7;
    fnum[ch] &= 0x1FF;
    kon[ch] &= 1;
    son[ch] &= 1;
  }
  for (std::size_t o = 0; o < 2; ++o) {
    patch.multi[o] &= 15;
    patch.ar[o] &= 15;
    patch.dr[o] &= 15;
    patch.rr[o] &= 15;
    patch.sl[o] &= 15;
    patch.ksl[o] &= 3;
  }
  patch.fb &= 7;
  c_multi &= 15;
  c_ksl_freq &= 15;
  c_ksl &= 3;
  c_fb &= 7;
  c_block &= 7;
  lfo_vib_counter &= 7;
  eg_timer_low_lock &= 3;
}

}  // namespace plena::cores::msx
