#include "cores/msx/msx_state.hpp"

#include <span>

#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_family.hpp"
#include "sdk/core_adapter.hpp"
#include "sdk/held_key_field.hpp"
#include "sdk/z80_state.hpp"

// The state sequence of an MSX: the machine's own block and the CPU, the video chip, the
// PPI, the PSG with its sampler, the keyboard, the tape deck, the level sampler, both
// cartridge slots, the disk interface, the clock and the FM chip, then the typist. Fields
// are positional; each key only names the field in a reader's message. Values read here are
// bounded by MsxMachine::after_load before anything runs on them.
namespace plena::cores::msx {

namespace {

constexpr std::uint16_t msx_version = 3;
constexpr std::uint16_t keyboard_version = 1;
constexpr std::uint16_t cartridge_version = 2;
constexpr std::uint16_t scc_version = 1;

constexpr auto machine_fields = [](auto& io, auto& m) {
  io.field("frame", m.frame);
  io.field("frame_start", m.frame_start);
  io.field("subslots", m.subslots);
  io.field("rows_read", m.rows_read);
  io.field("rows_read_last", m.rows_read_last);
  io.field("play_pressed", m.play_pressed);
  io.field("tape_level", m.tape_level);
  io.field("tape_cursor", m.tape_cursor);
  io.field("trap_block", m.trap_block);
  io.field("trap_byte", m.trap_byte);
  io.field("trap_valid", m.trap_valid);
  io.field("click", m.click);
  io.field("prompts", m.prompts);
  io.field("psg_latch", m.psg_latch);
  io.field("mapper", m.mapper);
  io.field("rtc_latch", m.rtc_latch);
  io.field("kanji_address", m.kanji_address);
  io.field("kanji_level", m.kanji_level);
  io.field("reset_status", m.reset_status);
  io.field("ram", std::span<std::uint8_t>(m.memory.data(), m.ram_bytes));
};

constexpr auto scc_fields = [](auto& io, auto& scc) {
  for (auto& c : scc.channels) {
    io.field("wave", c.wave);
    io.field("frequency", c.frequency);
    io.field("volume", c.volume);
    io.field("key", c.key);
    io.field("counter", c.counter);
    io.field("sample", c.sample);
    io.field("running", c.running);
    io.field("advance", c.advance);
    io.field("next_event", c.next_event);
  }
  io.field("test", scc.test);
  io.field("last_output", scc.last_output);
};

constexpr auto cartridge_fields = [](auto& io, auto& slot) {
  io.field("bank", slot.bank);
  io.field("sram_base", slot.sram_base);
  io.flag("scc_enabled", slot.scc_enabled);
  io.flag("sram_write", slot.sram_write);
  io.field("sram_write_base", slot.sram_write_base);
  io.field("dac", slot.dac);
  io.field("sram", slot.sram);
};

// The SCC is part of the cartridge that is inserted, not of the state data.
bool has_scc(const CartridgeSlot& slot) { return slot.has_image() && slot.kind == MapperKind::konami_scc; }

template <class Io>
void walk(Io& io, MsxMachine& m) {
  io.block("msx", msx_version, m, machine_fields);
  sdk::z80_block(io, m.cpu);
  video_state(io, m.vdp);
  i8255_block(io, m.ppi);
  io.part(m.psg);
  io.block("keyboard", keyboard_version, m, [](auto& io, auto& m) { io.field("rows", m.rows); });
  io.part(m.tape);
  io.part(m.level_sampler);
  for (CartridgeSlot& slot : m.cartridges) {
    cartridge_state(io, slot);
  }
  disk_state(io, m);
  if (m.has_rp5c01 != 0) {
    clock_state(io, m.rtc, m.cpu.tstates);
  }
  if (m.has_ym2413 != 0) {
    fm_state(io, m.fm);
  }
}

}  // namespace

template <class Io>
void cartridge_state(Io& io, CartridgeSlot& slot) {
  io.block("msx-cartridge", cartridge_version, slot, cartridge_fields);
  if (has_scc(slot)) {
    io.block("scc", scc_version, slot.scc, scc_fields);
  }
}

template void cartridge_state(sdk::StateSave& io, CartridgeSlot& slot);
template void cartridge_state(sdk::StateLoad& io, CartridgeSlot& slot);

void write_state(MsxMachine& m, sdk::StateWriter& w) {
  sdk::StateSave io(w);
  walk(io, m);
}

void read_state(MsxMachine& m, sdk::StateReader& r) {
  sdk::StateLoad io(r);
  walk(io, m);
}

sdk::Result<std::vector<std::uint8_t>> state_blob(MsxCoreMachine& core) {
  return sdk::CoreAdapter<MsxFamily>::serialise(core);
}

namespace {

constexpr std::uint16_t typing_version = 1;

// What the frame just run showed the typist, which it goes on from: the keys it held, the
// key buffer's put pointer when they went down, the rows a program read and what the BIOS
// did (its interrupt counted, a key taken from its buffer, its input hook reached), so that
// a run saved and loaded mid-text presses on the same frames as one never saved.
template <class Io>
void typing_block(Io& io, MsxCoreMachine& c) {
  io.block("msx-typing", typing_version, c, [](auto& io, auto& c) {
    sdk::held_key(io, "typed_key1", c.keyboard, c.typed_keys[0]);
    sdk::held_key(io, "typed_key2", c.keyboard, c.typed_keys[1]);
    io.field("typed_put", c.typed_put);
    io.field("program_rows_read_last", c.machine->program_rows_read_last);
    io.field("interrupt_counted", c.interrupt_counted);
    io.field("get_moved", c.get_moved);
    io.field("prompted", c.prompted);
  });
}

}  // namespace

void MsxCoreMachine::save_state(sdk::StateWriter& writer) {
  write_state(*machine, writer);
  sdk::StateSave io(writer);
  typing_block(io, *this);
  typist.save_state(writer, keyboard);
}

void MsxCoreMachine::load_state(sdk::StateReader& reader) {
  read_state(*machine, reader);
  if (reader.next_version("msx-typing")) {
    sdk::StateLoad io(reader);
    typing_block(io, *this);
  } else {
    // An older state kept none of it: the first frame after the load counts afresh.
    typed_keys = {};
    machine->program_rows_read_last = 0;
    interrupt_counted = get_moved = prompted = false;
  }
  typist.load_state(reader, keyboard);
}

void MsxCoreMachine::after_load_state() {
  machine->after_load();
  typist.resume_after_load();
  start_up.after_load(typist);
  read_key_pointers();
  // The boot lines belong to the content this instance started, not to the loaded machine.
  boot_lines.clear();
  boot_next = 0;
  apply_input();
}

}  // namespace plena::cores::msx
