#include "cores/spectrum/spectrum_state.hpp"

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "sdk/z80_state.hpp"

// The state sequence: the machine's own blocks, then each fitted device's, then the typist.
// A reader expects exactly the sequence this machine would write, so a state only loads into
// a machine built from an equivalent definition. Values read here are bounded by
// SpectrumMachine::after_load before anything runs on them.
namespace plena::cores::spectrum {

namespace {

constexpr std::uint16_t spectrum_version = 9;
constexpr std::uint16_t ula_version = 2;
constexpr std::uint16_t keyboard_version = 1;
constexpr std::uint16_t mouse_version = 1;

void write_machine(sdk::StateWriter& w, SpectrumMachine& m) {
  w.begin_block("spectrum", spectrum_version);
  w.put_u64(m.frame);
  w.put_u64(m.frame_start);
  w.put_bool(m.cartridge);
  w.put_u8(m.paging);
  w.put_u8(m.paging2);
  w.put_u64(m.loader_last_read);
  w.put_u8(m.loader_last_b);
  w.put_u32(m.loader_reads);
  w.put_u8(m.accel_loop);
  w.put_u8(m.accel_level_bit);
  w.put_u16(m.accel_pc);
  w.put_bool(m.accel_armed);
  w.put_u64(m.accel_edges);
  w.put_bytes(m.ram());
  w.end_block();
}

void read_machine(sdk::StateReader& r, SpectrumMachine& m) {
  r.begin_block("spectrum", spectrum_version);
  r.read_u64("frame", m.frame);
  r.read_u64("frame_start", m.frame_start);
  r.read_bool("cartridge", m.cartridge);
  r.read_u8("paging", m.paging);
  r.read_u8("paging2", m.paging2);
  r.read_u64("loader_last_read", m.loader_last_read);
  r.read_u8("loader_last_b", m.loader_last_b);
  r.read_u32("loader_reads", m.loader_reads);
  r.read_u8("accel_loop", m.accel_loop);
  r.read_u8("accel_level_bit", m.accel_level_bit);
  r.read_u16("accel_pc", m.accel_pc);
  r.read_bool("accel_armed", m.accel_armed);
  r.read_u64("accel_edges", m.accel_edges);
  r.read_bytes("ram", m.ram());
  r.end_block();
}

void write_ula(sdk::StateWriter& w, const Ula& ula) {
  w.begin_block("ula", ula_version);
  w.put_u8(ula.border);
  w.put_u8(ula.output);
  w.put_u8(ula.ear_default);
  w.put_u8(ula.flash_frames);
  w.put_u32(ula.next_chunk);
  w.put_bool(ula.tape_level != 0);
  w.put_u8(ula.rows_read);
  w.put_u8(ula.rows_read_last);
  w.end_block();
  ula.sampler.save_state(w);
}

void read_ula(sdk::StateReader& r, Ula& ula) {
  r.begin_block("ula", ula_version);
  r.read_u8("border", ula.border);
  r.read_u8("output", ula.output);
  r.read_u8("ear_default", ula.ear_default);
  r.read_u8("flash_frames", ula.flash_frames);
  r.read_u32("next_chunk", ula.next_chunk);
  bool level = ula.tape_level != 0;
  r.read_bool("tape_level", level);
  ula.tape_level = level ? 1 : 0;
  r.read_u8("rows_read", ula.rows_read);
  r.read_u8("rows_read_last", ula.rows_read_last);
  r.end_block();
  ula.sampler.load_state(r);
}

}  // namespace

void write_state(SpectrumMachine& m, sdk::StateWriter& w) {
  write_machine(w, m);
  sdk::write_z80_block(w, m.cpu);
  write_ula(w, m.ula);
  if (m.ay) {
    m.ay->save_state(w);
  }
  w.begin_block("keyboard", keyboard_version);
  w.put_bytes(m.rows);
  w.end_block();
  w.begin_block("kempston_mouse", mouse_version);
  w.put_u8(m.mouse_x);
  w.put_u8(m.mouse_y);
  w.end_block();
  m.tape.save_state(w);
  if (m.fdc) {
    m.fdc->drive_a.save_state(w);
    if (m.fdc->drive_b) {
      m.fdc->drive_b->save_state(w);
    }
    m.fdc->fdc.save_state(w);
  }
  if (m.beta) {
    m.beta->save_state(w);
  }
  if (m.uspeech) {
    m.uspeech->save_state(w);
  }
}

void read_state(SpectrumMachine& m, sdk::StateReader& r) {
  read_machine(r, m);
  sdk::read_z80_block(r, m.cpu);
  read_ula(r, m.ula);
  if (m.ay) {
    m.ay->load_state(r);
  }
  r.begin_block("keyboard", keyboard_version);
  r.read_bytes("rows", m.rows);
  r.end_block();
  r.begin_block("kempston_mouse", mouse_version);
  r.read_u8("x", m.mouse_x);
  r.read_u8("y", m.mouse_y);
  r.end_block();
  m.tape.load_state(r);
  if (m.fdc) {
    m.fdc->drive_a.load_state(r);
    if (m.fdc->drive_b) {
      m.fdc->drive_b->load_state(r);
    }
    m.fdc->fdc.load_state(r);
  }
  if (m.beta) {
    m.beta->load_state(r);
  }
  if (m.uspeech) {
    m.uspeech->load_state(r);
  }
}

void SpectrumCoreMachine::save_state(sdk::StateWriter& writer) {
  write_state(machine, writer);
  typist.save_state(writer);
}

void SpectrumCoreMachine::load_state(sdk::StateReader& reader) {
  read_state(machine, reader);
  typist.load_state(reader);
}

void SpectrumCoreMachine::after_load_state() {
  machine.after_load();
  typist.resume_after_load();
  starting = false;
  // A BASIC job types against the program it started on; the loaded machine holds another.
  if (basic_typer.active()) {
    basic_typer.stop();
  }
  apply_input();
}

}  // namespace plena::cores::spectrum
