#include "cores/spectrum/spectrum_state.hpp"

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "sdk/z80_state.hpp"

// The state sequence: the machine's own blocks, then each fitted device's, then the typist.
// A reader expects exactly the sequence this machine would write, so a state only loads into
// a machine built from an equivalent definition. Values read here are bounded by
// SpectrumMachine::after_load before anything runs on them.
namespace plena::cores::spectrum {

namespace {

constexpr std::uint16_t spectrum_version = 10;
// Version 9 has no wait of the BREAK test after a trapped save: none is due after its load.
constexpr std::uint16_t spectrum_version_9 = 9;
constexpr std::uint16_t ula_version = 2;
constexpr std::uint16_t keyboard_version = 1;
constexpr std::uint16_t mouse_version = 1;

// The RAM stays the block's last field, after the wait of the BREAK test from version 10 on.
template <bool WithSaveBreak>
constexpr auto machine_fields = [](auto& io, auto& m) {
  io.field("frame", m.frame);
  io.field("frame_start", m.frame_start);
  io.field("cartridge", m.cartridge);
  io.field("paging", m.paging);
  io.field("paging2", m.paging2);
  io.field("loader_last_read", m.loader_last_read);
  io.field("loader_last_b", m.loader_last_b);
  io.field("loader_reads", m.loader_reads);
  io.field("accel_loop", m.accel_loop);
  io.field("accel_level_bit", m.accel_level_bit);
  io.field("accel_pc", m.accel_pc);
  io.field("accel_armed", m.accel_armed);
  io.field("accel_edges", m.accel_edges);
  if constexpr (WithSaveBreak) io.field("save_break_due", m.save_break_due);
  io.field("ram", m.ram());
};

constexpr auto ula_fields = [](auto& io, auto& ula) {
  io.field("border", ula.border);
  io.field("output", ula.output);
  io.field("ear_default", ula.ear_default);
  io.field("flash_frames", ula.flash_frames);
  io.field("next_chunk", ula.next_chunk);
  io.flag("tape_level", ula.tape_level);
  io.field("rows_read", ula.rows_read);
  io.field("rows_read_last", ula.rows_read_last);
};

constexpr auto keyboard_fields = [](auto& io, auto& m) { io.field("rows", m.rows); };

constexpr auto mouse_fields = [](auto& io, auto& m) {
  io.field("x", m.mouse_x);
  io.field("y", m.mouse_y);
};

template <class Io>
void walk(Io& io, SpectrumMachine& m, std::uint16_t version = spectrum_version) {
  if (version == spectrum_version_9) {
    io.block("spectrum", version, m, machine_fields<false>);
  } else {
    io.block("spectrum", spectrum_version, m, machine_fields<true>);
  }
  sdk::z80_block(io, m.cpu);
  io.block("ula", ula_version, m.ula, ula_fields);
  io.part(m.ula.sampler);
  if (m.ay) {
    io.part(*m.ay);
  }
  io.block("keyboard", keyboard_version, m, keyboard_fields);
  io.block("kempston_mouse", mouse_version, m, mouse_fields);
  io.part(m.tape);
  if (m.fdc) {
    io.part(m.fdc->drive_a);
    if (m.fdc->drive_b) {
      io.part(*m.fdc->drive_b);
    }
    io.part(m.fdc->fdc);
  }
  if (m.beta) {
    io.part(*m.beta);
  }
  if (m.uspeech) {
    io.part(*m.uspeech);
  }
}

}  // namespace

void write_state(SpectrumMachine& m, sdk::StateWriter& w) {
  sdk::StateSave io(w);
  walk(io, m);
}

void read_state(SpectrumMachine& m, sdk::StateReader& r) {
  sdk::StateLoad io(r);
  const std::uint16_t version = r.next_version("spectrum").value_or(spectrum_version);
  walk(io, m, version);
  if (version == spectrum_version_9) m.save_break_due = 0;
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
  start_up.after_load(typist);
  // A BASIC job types against the program it started on; the loaded machine holds another.
  if (basic_typer.active()) {
    basic_typer.stop();
  }
  apply_input();
}

}  // namespace plena::cores::spectrum
