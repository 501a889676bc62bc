#include <type_traits>

#include "cores/msx/msx_state.hpp"

// The YM2413's block: every field of the chip in one list, walked once to write and once to
// read, so the two cannot drift apart. Nothing is checked while reading; the machine's
// after-load step bounds the values.
namespace plena::cores::msx {

namespace {

constexpr std::uint16_t ym2413_version = 1;

// A field of width W (the block's) held in a chip field of the same size, signed or not:
// the bits travel unchanged.
struct Put {
  sdk::StateWriter& w;
  template <class W, class T>
  void field(std::string_view, const T& value) {
    static_assert(sizeof(W) == sizeof(T) && std::is_unsigned_v<W>);
    const auto bits = static_cast<W>(value);
    if constexpr (sizeof(W) == 1) {
      w.put_u8(bits);
    } else if constexpr (sizeof(W) == 2) {
      w.put_u16(bits);
    } else if constexpr (sizeof(W) == 4) {
      w.put_u32(bits);
    } else {
      w.put_u64(bits);
    }
  }
};

struct Get {
  sdk::StateReader& r;
  template <class W, class T>
  void field(std::string_view key, T& value) {
    static_assert(sizeof(W) == sizeof(T) && std::is_unsigned_v<W>);
    auto bits = static_cast<W>(value);
    if constexpr (sizeof(W) == 1) {
      r.read_u8(key, bits);
    } else if constexpr (sizeof(W) == 2) {
      r.read_u16(key, bits);
    } else if constexpr (sizeof(W) == 4) {
      r.read_u32(key, bits);
    } else {
      r.read_u64(key, bits);
    }
    value = static_cast<T>(bits);
  }
};

template <class W, class Io, class Array>
void each(Io& io, std::string_view key, Array& values) {
  for (auto& value : values) {
    io.template field<W>(key, value);
  }
}

template <class Io, class S>
void walk(Io& io, S& s) {
  using u8 = std::uint8_t;
  using u16 = std::uint16_t;
  using u32 = std::uint32_t;
  io.template field<std::uint64_t>("steps", s.steps);
  io.template field<u32>("sample", s.sample);
  io.template field<u32>("last_output", s.last_output);
  io.template field<u32>("cycles", s.cycles);
  io.template field<u8>("write_data", s.write_data);
  io.template field<u8>("write_a", s.write_a);
  io.template field<u8>("write_d", s.write_d);
  io.template field<u8>("write_a_en", s.write_a_en);
  io.template field<u8>("write_d_en", s.write_d_en);
  io.template field<u8>("write_fm_address", s.write_fm_address);
  io.template field<u8>("write_fm_data", s.write_fm_data);
  io.template field<u8>("write_mode_address", s.write_mode_address);
  io.template field<u8>("address", s.address);
  io.template field<u8>("data", s.data);
  io.template field<u8>("eg_counter_state", s.eg_counter_state);
  io.template field<u8>("eg_counter_state_prev", s.eg_counter_state_prev);
  io.template field<u32>("eg_timer", s.eg_timer);
  io.template field<u8>("eg_timer_low_lock", s.eg_timer_low_lock);
  io.template field<u8>("eg_timer_carry", s.eg_timer_carry);
  io.template field<u8>("eg_timer_shift", s.eg_timer_shift);
  io.template field<u8>("eg_timer_shift_lock", s.eg_timer_shift_lock);
  io.template field<u8>("eg_timer_shift_stop", s.eg_timer_shift_stop);
  each<u8>(io, "eg_state", s.eg_state);
  each<u8>(io, "eg_level", s.eg_level);
  io.template field<u8>("eg_kon", s.eg_kon);
  io.template field<u32>("eg_dokon", s.eg_dokon);
  io.template field<u8>("eg_off", s.eg_off);
  io.template field<u8>("eg_rate", s.eg_rate);
  io.template field<u8>("eg_maxrate", s.eg_maxrate);
  io.template field<u8>("eg_zerorate", s.eg_zerorate);
  io.template field<u8>("eg_inc_lo", s.eg_inc_lo);
  io.template field<u8>("eg_inc_hi", s.eg_inc_hi);
  io.template field<u8>("eg_rate_hi", s.eg_rate_hi);
  io.template field<u16>("eg_sl", s.eg_sl);
  io.template field<u16>("eg_ksltl", s.eg_ksltl);
  io.template field<u8>("eg_out", s.eg_out);
  io.template field<u8>("eg_silent", s.eg_silent);
  io.template field<u16>("pg_out", s.pg_out);
  io.template field<u32>("pg_inc", s.pg_inc);
  each<u32>(io, "pg_phase", s.pg_phase);
  io.template field<u32>("pg_phase_next", s.pg_phase_next);
  for (std::size_t ch = 0; ch < s.op_fb1.size(); ++ch) {
    io.template field<u16>("op_fb1", s.op_fb1[ch]);
    io.template field<u16>("op_fb2", s.op_fb2[ch]);
  }
  io.template field<u16>("op_fbsum", s.op_fbsum);
  io.template field<u16>("op_mod", s.op_mod);
  io.template field<u8>("op_neg", s.op_neg);
  io.template field<u16>("op_logsin", s.op_logsin);
  io.template field<u16>("op_exp_m", s.op_exp_m);
  io.template field<u16>("op_exp_s", s.op_exp_s);
  io.template field<u16>("ch_out", s.ch_out);
  io.template field<u16>("ch_out_hh", s.ch_out_hh);
  io.template field<u16>("ch_out_tm", s.ch_out_tm);
  io.template field<u16>("ch_out_bd", s.ch_out_bd);
  io.template field<u16>("ch_out_sd", s.ch_out_sd);
  io.template field<u16>("ch_out_tc", s.ch_out_tc);
  io.template field<u16>("lfo_counter", s.lfo_counter);
  io.template field<u8>("lfo_vib_counter", s.lfo_vib_counter);
  io.template field<u16>("lfo_am_counter", s.lfo_am_counter);
  io.template field<u8>("lfo_am_step", s.lfo_am_step);
  io.template field<u8>("lfo_am_dir", s.lfo_am_dir);
  io.template field<u8>("lfo_am_car", s.lfo_am_car);
  io.template field<u8>("lfo_am_out", s.lfo_am_out);
  each<u16>(io, "fnum", s.fnum);
  each<u8>(io, "block", s.block);
  each<u8>(io, "kon", s.kon);
  each<u8>(io, "son", s.son);
  each<u8>(io, "vol", s.vol);
  each<u8>(io, "inst", s.inst);
  io.template field<u8>("rhythm", s.rhythm);
  io.template field<u8>("testmode", s.testmode);
  io.template field<u8>("patch_tl", s.patch.tl);
  io.template field<u8>("patch_dc", s.patch.dc);
  io.template field<u8>("patch_dm", s.patch.dm);
  io.template field<u8>("patch_fb", s.patch.fb);
  each<u8>(io, "patch_am", s.patch.am);
  each<u8>(io, "patch_vib", s.patch.vib);
  each<u8>(io, "patch_et", s.patch.et);
  each<u8>(io, "patch_ksr", s.patch.ksr);
  each<u8>(io, "patch_multi", s.patch.multi);
  each<u8>(io, "patch_ksl", s.patch.ksl);
  each<u8>(io, "patch_ar", s.patch.ar);
  each<u8>(io, "patch_dr", s.patch.dr);
  each<u8>(io, "patch_sl", s.patch.sl);
  each<u8>(io, "patch_rr", s.patch.rr);
  io.template field<u8>("c_tl", s.c_tl);
  io.template field<u8>("c_dc", s.c_dc);
  io.template field<u8>("c_dm", s.c_dm);
  io.template field<u8>("c_fb", s.c_fb);
  io.template field<u8>("c_am", s.c_am);
  io.template field<u8>("c_vib", s.c_vib);
  io.template field<u8>("c_et", s.c_et);
  io.template field<u8>("c_ksr", s.c_ksr);
  io.template field<u8>("c_ksr_freq", s.c_ksr_freq);
  io.template field<u8>("c_ksl_freq", s.c_ksl_freq);
  io.template field<u8>("c_ksl_block", s.c_ksl_block);
  io.template field<u8>("c_multi", s.c_multi);
  io.template field<u8>("c_ksl", s.c_ksl);
  each<u8>(io, "c_adrr", s.c_adrr);
  io.template field<u8>("c_sl", s.c_sl);
  io.template field<u16>("c_fnum", s.c_fnum);
  io.template field<u16>("c_block", s.c_block);
  io.template field<u8>("rm_enable", s.rm_enable);
  io.template field<u32>("rm_noise", s.rm_noise);
  io.template field<u32>("rm_select", s.rm_select);
  io.template field<u8>("rm_hh_bit2", s.rm_hh_bit2);
  io.template field<u8>("rm_hh_bit3", s.rm_hh_bit3);
  io.template field<u8>("rm_hh_bit7", s.rm_hh_bit7);
  io.template field<u8>("rm_hh_bit8", s.rm_hh_bit8);
  io.template field<u8>("rm_tc_bit3", s.rm_tc_bit3);
  io.template field<u8>("rm_tc_bit5", s.rm_tc_bit5);
  io.template field<u16>("output_m", s.output_m);
  io.template field<u16>("output_r", s.output_r);
}

}  // namespace

void write_fm_state(const Ym2413State& fm, sdk::StateWriter& writer) {
  writer.begin_block("ym2413", ym2413_version);
  Put put{writer};
  walk(put, fm);
  writer.end_block();
}

void read_fm_state(Ym2413State& fm, sdk::StateReader& reader) {
  reader.begin_block("ym2413", ym2413_version);
  Get get{reader};
  walk(get, fm);
  reader.end_block();
}

}  // namespace plena::cores::msx
