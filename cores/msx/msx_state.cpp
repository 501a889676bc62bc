#include "cores/msx/msx_state.hpp"

#include <span>

#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_family.hpp"
#include "sdk/core_adapter.hpp"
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

void write_machine(sdk::StateWriter& w, const MsxMachine& m) {
  w.begin_block("msx", msx_version);
  w.put_u64(m.frame);
  w.put_u64(m.frame_start);
  w.put_bytes(m.subslots);
  w.put_u16(m.rows_read);
  w.put_u16(m.rows_read_last);
  w.put_bool(m.play_pressed);
  w.put_bool(m.tape_level);
  w.put_u64(m.tape_cursor);
  w.put_u64(m.trap_block);
  w.put_u64(m.trap_byte);
  w.put_bool(m.trap_valid);
  w.put_bool(m.click);
  w.put_u32(m.prompts);
  w.put_u8(m.psg_latch);
  w.put_bytes(m.mapper);
  w.put_u8(m.rtc_latch);
  w.put_u32(m.kanji_address);
  w.put_u8(m.kanji_level);
  w.put_u8(m.reset_status);
  w.put_bytes(std::span<const std::uint8_t>(m.memory.data(), m.ram_bytes));
  w.end_block();
}

void read_machine(sdk::StateReader& r, MsxMachine& m) {
  r.begin_block("msx", msx_version);
  r.read_u64("frame", m.frame);
  r.read_u64("frame_start", m.frame_start);
  r.read_bytes("subslots", m.subslots);
  r.read_u16("rows_read", m.rows_read);
  r.read_u16("rows_read_last", m.rows_read_last);
  r.read_bool("play_pressed", m.play_pressed);
  r.read_bool("tape_level", m.tape_level);
  r.read_u64("tape_cursor", m.tape_cursor);
  r.read_u64("trap_block", m.trap_block);
  r.read_u64("trap_byte", m.trap_byte);
  r.read_bool("trap_valid", m.trap_valid);
  r.read_bool("click", m.click);
  r.read_u32("prompts", m.prompts);
  r.read_u8("psg_latch", m.psg_latch);
  r.read_bytes("mapper", m.mapper);
  r.read_u8("rtc_latch", m.rtc_latch);
  r.read_u32("kanji_address", m.kanji_address);
  r.read_u8("kanji_level", m.kanji_level);
  r.read_u8("reset_status", m.reset_status);
  r.read_bytes("ram", std::span<std::uint8_t>(m.memory.data(), m.ram_bytes));
  r.end_block();
}

void write_scc(sdk::StateWriter& w, const Scc& scc) {
  w.begin_block("scc", scc_version);
  for (const Scc::Channel& c : scc.channels) {
    for (std::int8_t sample : c.wave) {
      w.put_i8(sample);
    }
    w.put_u16(c.frequency);
    w.put_u8(c.volume);
    w.put_bool(c.key);
    w.put_u8(c.counter);
    w.put_i16(c.sample);
    w.put_bool(c.running);
    w.put_bool(c.advance);
    w.put_u64(c.next_event);
  }
  w.put_u8(scc.test);
  w.put_i32(scc.last_output);
  w.end_block();
}

void read_scc(sdk::StateReader& r, Scc& scc) {
  r.begin_block("scc", scc_version);
  for (Scc::Channel& c : scc.channels) {
    for (std::int8_t& sample : c.wave) {
      r.read_i8("wave", sample);
    }
    r.read_u16("frequency", c.frequency);
    r.read_u8("volume", c.volume);
    r.read_bool("key", c.key);
    r.read_u8("counter", c.counter);
    r.read_i16("sample", c.sample);
    r.read_bool("running", c.running);
    r.read_bool("advance", c.advance);
    r.read_u64("next_event", c.next_event);
  }
  r.read_u8("test", scc.test);
  r.read_i32("last_output", scc.last_output);
  r.end_block();
}

// The SCC is part of the cartridge that is inserted, not of the state data.
bool has_scc(const CartridgeSlot& slot) { return slot.has_image() && slot.kind == MapperKind::konami_scc; }

void read_flag(sdk::StateReader& r, std::string_view field, std::uint8_t& out) {
  bool value = out != 0;
  r.read_bool(field, value);
  out = value ? 1 : 0;
}

}  // namespace

void write_cartridge_state(const CartridgeSlot& slot, sdk::StateWriter& w) {
  w.begin_block("msx-cartridge", cartridge_version);
  for (std::uint16_t bank : slot.bank) {
    w.put_u16(bank);
  }
  for (std::uint32_t base : slot.sram_base) {
    w.put_u32(base);
  }
  w.put_bool(slot.scc_enabled != 0);
  w.put_bool(slot.sram_write != 0);
  w.put_u32(slot.sram_write_base);
  w.put_u8(slot.dac);
  w.put_bytes(slot.sram);
  w.end_block();
  if (has_scc(slot)) {
    write_scc(w, slot.scc);
  }
}

void read_cartridge_state(CartridgeSlot& slot, sdk::StateReader& r) {
  r.begin_block("msx-cartridge", cartridge_version);
  for (std::uint16_t& bank : slot.bank) {
    r.read_u16("bank", bank);
  }
  for (std::uint32_t& base : slot.sram_base) {
    r.read_u32("sram_base", base);
  }
  read_flag(r, "scc_enabled", slot.scc_enabled);
  read_flag(r, "sram_write", slot.sram_write);
  r.read_u32("sram_write_base", slot.sram_write_base);
  r.read_u8("dac", slot.dac);
  r.read_bytes("sram", slot.sram);
  r.end_block();
  if (has_scc(slot)) {
    read_scc(r, slot.scc);
  }
}

void write_state(MsxMachine& m, sdk::StateWriter& w) {
  write_machine(w, m);
  sdk::write_z80_block(w, m.cpu);
  write_video_state(m.vdp, w);
  write_i8255_state(m.ppi, w);
  m.psg.save_state(w);
  w.begin_block("keyboard", keyboard_version);
  w.put_bytes(m.rows);
  w.end_block();
  m.tape.save_state(w);
  m.level_sampler.save_state(w);
  for (const CartridgeSlot& slot : m.cartridges) {
    write_cartridge_state(slot, w);
  }
  write_disk_state(m, w);
  if (m.has_rp5c01 != 0) {
    write_clock_state(m.rtc, m.cpu.tstates, w);
  }
  if (m.has_ym2413 != 0) {
    write_fm_state(m.fm, w);
  }
}

void read_state(MsxMachine& m, sdk::StateReader& r) {
  read_machine(r, m);
  sdk::read_z80_block(r, m.cpu);
  read_video_state(m.vdp, r);
  read_i8255_state(m.ppi, r);
  m.psg.load_state(r);
  r.begin_block("keyboard", keyboard_version);
  r.read_bytes("rows", m.rows);
  r.end_block();
  m.tape.load_state(r);
  m.level_sampler.load_state(r);
  for (CartridgeSlot& slot : m.cartridges) {
    read_cartridge_state(slot, r);
  }
  read_disk_state(m, r);
  if (m.has_rp5c01 != 0) {
    read_clock_state(m.rtc, r);
  }
  if (m.has_ym2413 != 0) {
    read_fm_state(m.fm, r);
  }
}

sdk::Result<std::vector<std::uint8_t>> state_blob(MsxCoreMachine& core) {
  return sdk::CoreAdapter<MsxFamily>::serialise(core);
}

void MsxCoreMachine::save_state(sdk::StateWriter& writer) {
  write_state(*machine, writer);
  typist.save_state(writer);
}

void MsxCoreMachine::load_state(sdk::StateReader& reader) {
  read_state(*machine, reader);
  typist.load_state(reader);
}

void MsxCoreMachine::after_load_state() {
  machine->after_load();
  typist.resume_after_load();
  // The boot lines belong to the content this instance started, not to the loaded machine.
  boot_lines.clear();
  boot_next = 0;
  apply_input();
}

}  // namespace plena::cores::msx
