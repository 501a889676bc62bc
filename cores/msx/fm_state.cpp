/*
 * Saves and loads the FM chip through one shared field list. `fm_state` opens the block and hands
 * it `walk`, which visits the chip's members in a fixed order; whether a visit writes or reads
 * depends on the `Io` type alone. Saving and loading therefore cannot drift apart, but a member
 * left out of the list would keep its old value across a load.
 */
#include "cores/msx/msx_state.hpp"

// The YM2413's block, every field of the chip. Nothing is checked while reading; the
// machine's after-load step bounds the values.
namespace plena::cores::msx {

namespace {

// Goes out with the block's name and describes the list in `walk`, so the two belong together:
// names, order and member types all shape what a saved block holds.
constexpr std::uint16_t ym2413_version = 1;

// Has no branch on the direction, and must stay that way: a step done for just one of the two
// would make the saver and the loader disagree on the sequence. Members are passed by reference,
// since a load stores into the same places a save reads from.
template <class Io, class S>
void walk(Io& io, S& s) {
  io.field("steps", s.steps);
  io.field("sample", s.sample);
  io.field("last_output", s.last_output);
  io.field("cycles", s.cycles);
  io.field("write_data", s.write_data);
  io.field("write_a", s.write_a);
  io.field("write_d", s.write_d);
  io.field("write_a_en", s.write_a_en);
  io.field("write_d_en", s.write_d_en);
  io.field("write_fm_address", s.write_fm_address);
  io.field("write_fm_data", s.write_fm_data);
  io.field("write_mode_address", s.write_mode_address);
  io.field("address", s.address);
  io.field("data", s.data);
  io.field("eg_counter_state", s.eg_counter_state);
  io.field("eg_counter_state_prev", s.eg_counter_state_prev);
  io.field("eg_timer", s.eg_timer);
  io.field("eg_timer_low_lock", s.eg_timer_low_lock);
  io.field("eg_timer_carry", s.eg_timer_carry);
  io.field("eg_timer_shift", s.eg_timer_shift);
  io.field("eg_timer_shift_lock", s.eg_timer_shift_lock);
  io.field("eg_timer_shift_stop", s.eg_timer_shift_stop);
  io.field("eg_state", s.eg_state);
  io.field("eg_level", s.eg_level);
  io.field("eg_kon", s.eg_kon);
  io.field("eg_dokon", s.eg_dokon);
  io.field("eg_off", s.eg_off);
  io.field("eg_rate", s.eg_rate);
  io.field("eg_maxrate", s.eg_maxrate);
  io.field("eg_zerorate", s.eg_zerorate);
  io.field("eg_inc_lo", s.eg_inc_lo);
  io.field("eg_inc_hi", s.eg_inc_hi);
  io.field("eg_rate_hi", s.eg_rate_hi);
  io.field("eg_sl", s.eg_sl);
  io.field("eg_ksltl", s.eg_ksltl);
  io.field("eg_out", s.eg_out);
  io.field("eg_silent", s.eg_silent);
  io.field("pg_out", s.pg_out);
  io.field("pg_inc", s.pg_inc);
  io.field("pg_phase", s.pg_phase);
  io.field("pg_phase_next", s.pg_phase_next);
  // The two feedback arrays are interleaved by element instead of being passed whole like their
  // neighbours. With two channels the order would be fb1[0], fb2[0], fb1[1], fb2[1], under two
  // names that repeat. The loop length comes from `op_fb1`, so `op_fb2` must be at least as long.
  for (std::size_t ch = 0; ch < s.op_fb1.size(); ++ch) {
    io.field("op_fb1", s.op_fb1[ch]);
    io.field("op_fb2", s.op_fb2[ch]);
  }
  io.field("op_fbsum", s.op_fbsum);
  io.field("op_mod", s.op_mod);
  io.field("op_neg", s.op_neg);
  io.field("op_logsin", s.op_logsin);
  io.field("op_exp_m", s.op_exp_m);
  io.field("op_exp_s", s.op_exp_s);
  io.field("ch_out", s.ch_out);
  io.field("ch_out_hh", s.ch_out_hh);
  io.field("ch_out_tm", s.ch_out_tm);
  io.field("ch_out_bd", s.ch_out_bd);
  io.field("ch_out_sd", s.ch_out_sd);
  io.field("ch_out_tc", s.ch_out_tc);
  io.field("lfo_counter", s.lfo_counter);
  io.field("lfo_vib_counter", s.lfo_vib_counter);
  io.field("lfo_am_counter", s.lfo_am_counter);
  io.field("lfo_am_step", s.lfo_am_step);
  io.field("lfo_am_dir", s.lfo_am_dir);
  io.field("lfo_am_car", s.lfo_am_car);
  io.field("lfo_am_out", s.lfo_am_out);
  io.field("fnum", s.fnum);
  io.field("block", s.block);
  io.field("kon", s.kon);
  io.field("son", s.son);
  io.field("vol", s.vol);
  io.field("inst", s.inst);
  io.field("rhythm", s.rhythm);
  io.field("testmode", s.testmode);
  // The nested patch is flattened into the same block. Its prefix keeps names apart from the `c_`
  // fields below, which have many of the same endings.
  io.field("patch_tl", s.patch.tl);
  io.field("patch_dc", s.patch.dc);
  io.field("patch_dm", s.patch.dm);
  io.field("patch_fb", s.patch.fb);
  io.field("patch_am", s.patch.am);
  io.field("patch_vib", s.patch.vib);
  io.field("patch_et", s.patch.et);
  io.field("patch_ksr", s.patch.ksr);
  io.field("patch_multi", s.patch.multi);
  io.field("patch_ksl", s.patch.ksl);
  io.field("patch_ar", s.patch.ar);
  io.field("patch_dr", s.patch.dr);
  io.field("patch_sl", s.patch.sl);
  io.field("patch_rr", s.patch.rr);
  // These are stored as they stand and not worked out again from the patch after a load, so a
  // state taken at any point keeps both sets even where they differ.
  io.field("c_tl", s.c_tl);
  io.field("c_dc", s.c_dc);
  io.field("c_dm", s.c_dm);
  io.field("c_fb", s.c_fb);
  io.field("c_am", s.c_am);
  io.field("c_vib", s.c_vib);
  io.field("c_et", s.c_et);
  io.field("c_ksr", s.c_ksr);
  io.field("c_ksr_freq", s.c_ksr_freq);
  io.field("c_ksl_freq", s.c_ksl_freq);
  io.field("c_ksl_block", s.c_ksl_block);
  io.field("c_multi", s.c_multi);
  io.field("c_ksl", s.c_ksl);
  io.field("c_adrr", s.c_adrr);
  io.field("c_sl", s.c_sl);
  io.field("c_fnum", s.c_fnum);
  io.field("c_block", s.c_block);
  io.field("rm_enable", s.rm_enable);
  io.field("rm_noise", s.rm_noise);
  io.field("rm_select", s.rm_select);
  io.field("rm_hh_bit2", s.rm_hh_bit2);
  io.field("rm_hh_bit3", s.rm_hh_bit3);
  io.field("rm_hh_bit7", s.rm_hh_bit7);
  io.field("rm_hh_bit8", s.rm_hh_bit8);
  io.field("rm_tc_bit3", s.rm_tc_bit3);
  io.field("rm_tc_bit5", s.rm_tc_bit5);
  io.field("output_m", s.output_m);
  io.field("output_r", s.output_r);
}

}  // namespace

template <class Io>
void fm_state(Io& io, Ym2413State& fm) {
  // The template arguments are spelled out because a bare template name gives `block` no single
  // function to deduce.
  io.block("ym2413", ym2413_version, fm, walk<Io, Ym2413State>);
}

// The template body is visible in this source alone, so the two directions are instantiated here;
// a further `Io` type would need its own line or fail to link.
template void fm_state(sdk::StateSave& io, Ym2413State& fm);
template void fm_state(sdk::StateLoad& io, Ym2413State& fm);

}  // namespace plena::cores::msx
