#pragma once
#include <array>
#include <cstdint>

namespace plena::cores::msx {

// One instrument in the chip's register form, decoded: operator 0 is the modulator,
// operator 1 the carrier.
struct Ym2413Patch {
  std::uint8_t tl = 0;
  std::uint8_t dc = 0;
  std::uint8_t dm = 0;
  std::uint8_t fb = 0;
  std::array<std::uint8_t, 2> am{};
  std::array<std::uint8_t, 2> vib{};
  std::array<std::uint8_t, 2> et{};
  std::array<std::uint8_t, 2> ksr{};
  std::array<std::uint8_t, 2> multi{};
  std::array<std::uint8_t, 2> ksl{};
  std::array<std::uint8_t, 2> ar{};
  std::array<std::uint8_t, 2> dr{};
  std::array<std::uint8_t, 2> sl{};
  std::array<std::uint8_t, 2> rr{};
};

// Every field of the chip, by the names its state block uses; all 0 when made.
struct Ym2413State {
  std::uint64_t steps = 0;
  std::int32_t sample = 0;
  std::int32_t last_output = 0;
  std::uint32_t cycles = 0;

  std::uint8_t write_data = 0;
  std::uint8_t write_a = 0;
  std::uint8_t write_d = 0;
  std::uint8_t write_a_en = 0;
  std::uint8_t write_d_en = 0;
  std::uint8_t write_fm_address = 0;
  std::uint8_t write_fm_data = 0;
  std::uint8_t write_mode_address = 0;
  std::uint8_t address = 0;
  std::uint8_t data = 0;

  std::uint8_t eg_counter_state = 0;
  std::uint8_t eg_counter_state_prev = 0;
  std::uint32_t eg_timer = 0;
  std::uint8_t eg_timer_low_lock = 0;
  std::uint8_t eg_timer_carry = 0;
  std::uint8_t eg_timer_shift = 0;
  std::uint8_t eg_timer_shift_lock = 0;
  std::uint8_t eg_timer_shift_stop = 0;
  std::array<std::uint8_t, 18> eg_state{};
  std::array<std::uint8_t, 18> eg_level{};
  std::uint8_t eg_kon = 0;
  std::uint32_t eg_dokon = 0;
  std::uint8_t eg_off = 0;
  std::uint8_t eg_rate = 0;
  std::uint8_t eg_maxrate = 0;
  std::uint8_t eg_zerorate = 0;
  std::uint8_t eg_inc_lo = 0;
  std::uint8_t eg_inc_hi = 0;
  std::uint8_t eg_rate_hi = 0;
  std::uint16_t eg_sl = 0;
  std::uint16_t eg_ksltl = 0;
  std::uint8_t eg_out = 0;
  std::uint8_t eg_silent = 0;

  std::uint16_t pg_out = 0;
  std::uint32_t pg_inc = 0;
  std::array<std::uint32_t, 18> pg_phase{};
  std::uint32_t pg_phase_next = 0;

  std::array<std::int16_t, 9> op_fb1{};
  std::array<std::int16_t, 9> op_fb2{};
  std::int16_t op_fbsum = 0;
  std::int16_t op_mod = 0;
  std::uint8_t op_neg = 0;
  std::uint16_t op_logsin = 0;
  std::uint16_t op_exp_m = 0;
  std::uint16_t op_exp_s = 0;

  std::int16_t ch_out = 0;
  std::int16_t ch_out_hh = 0;
  std::int16_t ch_out_tm = 0;
  std::int16_t ch_out_bd = 0;
  std::int16_t ch_out_sd = 0;
  std::int16_t ch_out_tc = 0;

  std::uint16_t lfo_counter = 0;
  std::uint8_t lfo_vib_counter = 0;
  std::uint16_t lfo_am_counter = 0;
  std::uint8_t lfo_am_step = 0;
  std::uint8_t lfo_am_dir = 0;
  std::uint8_t lfo_am_car = 0;
  std::uint8_t lfo_am_out = 0;

  std::array<std::uint16_t, 9> fnum{};
  std::array<std::uint8_t, 9> block{};
  std::array<std::uint8_t, 9> kon{};
  std::array<std::uint8_t, 9> son{};
  std::array<std::uint8_t, 9> vol{};
  std::array<std::uint8_t, 9> inst{};
  std::uint8_t rhythm = 0;
  std::uint8_t testmode = 0;
  Ym2413Patch patch;  // the user instrument, registers 0x00-0x07

  std::uint8_t c_tl = 0;
  std::uint8_t c_dc = 0;
  std::uint8_t c_dm = 0;
  std::uint8_t c_fb = 0;
  std::uint8_t c_am = 0;
  std::uint8_t c_vib = 0;
  std::uint8_t c_et = 0;
  std::uint8_t c_ksr = 0;
  std::uint8_t c_ksr_freq = 0;
  std::uint8_t c_ksl_freq = 0;
  std::uint8_t c_ksl_block = 0;
  std::uint8_t c_multi = 0;
  std::uint8_t c_ksl = 0;
  std::array<std::uint8_t, 3> c_adrr{};
  std::uint8_t c_sl = 0;
  std::uint16_t c_fnum = 0;
  std::uint16_t c_block = 0;

  std::uint8_t rm_enable = 0;
  std::uint32_t rm_noise = 0;
  std::uint32_t rm_select = 0;
  std::uint8_t rm_hh_bit2 = 0;
  std::uint8_t rm_hh_bit3 = 0;
  std::uint8_t rm_hh_bit7 = 0;
  std::uint8_t rm_hh_bit8 = 0;
  std::uint8_t rm_tc_bit3 = 0;
  std::uint8_t rm_tc_bit5 = 0;

  std::int16_t output_m = 0;
  std::int16_t output_r = 0;
};

// The YM2413 (OPLL) at the level of its internal cycle: each `generate` performs one of
// the 18 slot steps, with register fetch, phase, operator and envelope stages working on
// neighbouring slots, and a sample is the sum of the 18 cycles' outputs. The machine
// gives it one cycle per 4 CPU cycles.
class Ym2413 : public Ym2413State {
 public:
  static constexpr std::uint32_t cpu_cycles_per_step = 4;
  static constexpr std::uint32_t steps_per_sample = 18;
  static constexpr std::int32_t silent_sample = 36;

  Ym2413() { reset(0); }

  // Every field 0, envelopes in release at the lowest level, `steps` as given.
  void reset(std::uint64_t at_steps);
  void generate();
  void write(std::uint8_t port, std::uint8_t value) noexcept;
  void sanitize();

 private:
  const Ym2413Patch& slot_patch(std::uint32_t ch, std::uint32_t rm) const;
  void write_mode_register(std::uint32_t reg, std::uint8_t value);
  void output_stage(std::uint32_t c);
  void phase_stage(std::uint32_t c);
  void operator_stage(std::uint32_t c);
  void phase_increment();
  void envelope_timer(std::uint32_t c);
  void envelope_update(std::uint32_t c);
  void rate_stage(std::uint32_t c, std::uint32_t ch, std::uint32_t op);
  void lfo_and_noise(std::uint32_t c);
  void register_pipeline(std::uint32_t c);
};

}  // namespace plena::cores::msx
