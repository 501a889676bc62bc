#include "cores/spectrum/spectrum_state.hpp"

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "sdk/held_key_field.hpp"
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
constexpr std::uint16_t ula_version = 4;
constexpr std::uint16_t keyboard_version = 2;
// Versions 2 of the ULA and 1 of the keyboard kept neither what the frame just run read of
// the keyboard nor the keys the typist held over it.
constexpr std::uint16_t ula_version_2 = 2;
constexpr std::uint16_t ula_version_3 = 3;
constexpr std::uint16_t keyboard_version_1 = 1;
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

// What the frame just run showed the typist of the keyboard's readers, so that a run saved
// and loaded mid-text presses on the same frames as one never saved.
constexpr auto ula_read_fields_3 = [](auto& io, auto& ula) {
  ula_fields(io, ula);
  io.field("program_rows_last", ula.program_rows_last);
  io.field("tape_loader_read_last", ula.tape_loader_read_last);
};
constexpr auto ula_read_fields = [](auto& io, auto& ula) {
  ula_read_fields_3(io, ula);
  io.field("interrupt_key_wait_last", ula.interrupt_key_wait_last);
};

constexpr auto keyboard_fields = [](auto& io, auto& m) { io.field("rows", m.rows); };

// The matrix and the keys the typist held over the frame just run, which it goes on from.
constexpr auto typed_keyboard_fields = [](auto& io, auto& c) {
  keyboard_fields(io, c.machine);
  sdk::held_key(io, "typed_key1", c.keyboard, c.held_keys[0]);
  sdk::held_key(io, "typed_key2", c.keyboard, c.held_keys[1]);
};

constexpr auto mouse_fields = [](auto& io, auto& m) {
  io.field("x", m.mouse_x);
  io.field("y", m.mouse_y);
};

template <class Io>
void walk(Io& io, SpectrumCoreMachine& c, std::uint16_t version = spectrum_version) {
  SpectrumMachine& m = c.machine;
  if (version == spectrum_version_9) {
    io.block("spectrum", version, m, machine_fields<false>);
  } else {
    io.block("spectrum", spectrum_version, m, machine_fields<true>);
  }
  sdk::z80_block(io, m.cpu);
  if (io.older_block_next("ula", ula_version_2)) {
    io.block("ula", ula_version_2, m.ula, ula_fields);
    m.ula.program_rows_last = 0;
    m.ula.tape_loader_read_last = false;
    m.ula.interrupt_key_wait_last = false;
  } else if (io.older_block_next("ula", ula_version_3)) {
    io.block("ula", ula_version_3, m.ula, ula_read_fields_3);
    m.ula.interrupt_key_wait_last = false;
  } else {
    io.block("ula", ula_version, m.ula, ula_read_fields);
  }
  io.part(m.ula.sampler);
  if (m.ay) {
    io.part(*m.ay);
  }
  if (io.older_block_next("keyboard", keyboard_version_1)) {
    io.block("keyboard", keyboard_version_1, m, keyboard_fields);
    c.held_keys = {};
  } else {
    io.block("keyboard", keyboard_version, c, typed_keyboard_fields);
  }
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

void write_state(SpectrumCoreMachine& c, sdk::StateWriter& w) {
  sdk::StateSave io(w);
  walk(io, c);
}

void read_state(SpectrumCoreMachine& c, sdk::StateReader& r) {
  sdk::StateLoad io(r);
  const std::uint16_t version = r.next_version("spectrum").value_or(spectrum_version);
  walk(io, c, version);
  if (version == spectrum_version_9) c.machine.save_break_due = 0;
}

void SpectrumCoreMachine::save_state(sdk::StateWriter& writer) {
  write_state(*this, writer);
  typist.save_state(writer, keyboard);
}

void SpectrumCoreMachine::load_state(sdk::StateReader& reader) {
  read_state(*this, reader);
  typist.load_state(reader, keyboard);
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
