#include "cores/cpc/cpc_core_machine.hpp"
#include "sdk/held_key_field.hpp"
#include "sdk/z80_state.hpp"

// The state blocks of a CPC: the machine's own members, then the chips' blocks in the
// order the machine holds them. A state only reads into a machine with the same ASIC,
// disk interface, drives and RAM size.
namespace plena::cores::cpc {

namespace {

constexpr std::uint16_t cpc_version = 4;
// Version 3 kept no typing handshake.
constexpr std::uint16_t cpc_version_3 = 3;
constexpr std::uint16_t gate_array_version = 1;
constexpr std::uint16_t asic_version = 1;
constexpr std::uint16_t crtc_version = 2;
constexpr std::uint16_t keyboard_version = 1;

constexpr auto cpc_fields = [](auto& io, auto& m) {
  io.field("frame", m.frame_count);
  io.field("frame_start", m.frame_start);
  io.field("next_char", m.next_video_time);
  io.field("ram_config", m.ram_config);
  io.field("upper_rom", m.upper_rom_select);
  io.field("ga_hblank", m.hsync_blank);
  io.field("ga_vblank", m.vsync_blank);
  io.field("monitor_col", m.column);
  io.field("monitor_row", m.line);
  io.field("rows_read", m.rows_scanned);
  io.field("rows_read_last", m.rows_scanned_last_frame);
  io.field("play_pressed", m.play_pressed);
  io.field("tape_level", m.tape_level);
  io.field("loop_read_valid", m.loop_read_valid);
  io.field("loop_read_pc", m.loop_read_pc);
  io.field("loop_read_t", m.loop_read_t);
  io.field("loop_read_r", m.loop_read_r);
  io.field("loop_read_counter", m.loop_read_counter);
  io.field("loop_read_level", m.loop_read_level);
  io.field("line_x0", m.line_start_x);
};

// The typing's handshake with the firmware: the keys held, the scans, asks for a key and
// filings since they last changed, and what the frame just run showed the typist. A run
// saved and loaded mid-text presses on the same frames as one never saved.
constexpr auto typing_fields = [](auto& io, auto& c) {
  CpcMachine& m = *c.machine;
  sdk::held_key(io, "typing_key1", c.keyboard_layout, c.typing_keys.key1);
  sdk::held_key(io, "typing_key2", c.keyboard_layout, c.typing_keys.key2);
  io.field("typed_scans", c.typed_scans);
  io.field("typed_polls", c.typed_polls);
  io.field("typed_filed", c.typed_filed);
  io.field("polled_last_frame", c.polled_last_frame);
  io.field("answer_prompt", c.answer_tape_prompt);
  io.field("prompt_frames", c.tape_prompt_frames);
  io.field("keys_watched", m.keys_watched);
  io.field("scans", m.keyboard_scans);
  io.field("scan_rows", m.scan_rows);
  io.field("keys_map_scan", m.keys_map_scan);
  io.field("program_rows", m.program_rows);
  io.field("program_rows_last", m.program_rows_last_frame);
  io.field("keys_tested", m.keys_tested);
  io.field("keys_tested_last", m.keys_tested_last_frame);
  io.field("key_polls", m.key_buffer_polls);
  io.field("polls_since_filed", m.polls_since_filed);
  io.field("keys_filed", m.keys_filed);
};

// What a state of version 3 leaves of the handshake: nothing held and nothing seen yet, so
// that the typist starts its key over from the next scan.
void forget_typing(CpcCoreMachine& c) {
  CpcMachine& m = *c.machine;
  c.typing_keys = {};
  c.typed_scans = c.typed_polls = c.typed_filed = 0;
  c.polled_last_frame = false;
  c.answer_tape_prompt = false;
  c.tape_prompt_frames = 0;
  m.scan_rows = 0;
  m.keys_map_scan = m.keyboard_scans;
  m.program_rows = m.program_rows_last_frame = 0;
  m.keys_tested.fill(0);
  m.keys_tested_last_frame.fill(0);
  m.polls_since_filed = 0;
}

constexpr auto gate_array_fields = [](auto& io, auto& ga) {
  io.field("selected", ga.pen);
  io.field("palette", ga.ink);
  io.field("mode", ga.mode);
  io.field("requested_mode", ga.requested_mode);
  io.field("lower_rom", ga.lower_rom_enabled);
  io.field("upper_rom", ga.upper_rom_enabled);
  io.field("counter", ga.line_counter);
  io.field("vsync_delay", ga.vsync_delay);
  io.field("interrupt", ga.interrupt_pending);
};

constexpr auto asic_fields = [](auto& io, auto& asic) {
  io.field("page", asic.page);
  io.field("unlock_step", asic.unlock_state);
  io.field("unlocked", asic.unlocked);
  io.field("rmr2", asic.rmr2);
  for (auto& channel : asic.dma) {
    io.field("dma_loop_count", channel.repeat_count);
    io.field("dma_loop_address", channel.loop_address);
    io.field("dma_pause", channel.pause_count);
    io.field("dma_prescale", channel.prescale_count);
  }
  io.field("dma_irq", asic.dma_int_pending);
  io.field("raster_cause", asic.last_int_source);
};

constexpr auto crtc_fields = [](auto& io, auto& crtc) {
  io.field("registers", crtc.r);
  io.field("selected", crtc.selected);
  io.field("hcc", crtc.hcc);
  io.field("vcc", crtc.vcc);
  io.field("vlc", crtc.ra);
  io.field("vtac", crtc.adjust_count);
  io.field("in_adjust", crtc.in_adjust);
  io.field("hsc", crtc.hsync_count);
  io.field("vsc", crtc.vsync_count);
  io.field("hsync", crtc.hsync);
  io.field("vsync", crtc.vsync);
  io.field("hdisp", crtc.hdisp);
  io.field("vdisp", crtc.vdisp);
  io.field("ma", crtc.ma);
  io.field("ma_row", crtc.line_ma);
  io.field("ma_next_row", crtc.next_line_ma);
  io.field("raster_offset", crtc.vscroll);
};

// The machine's own members and the typing's, then the chips' blocks in the order the
// machine holds them.
template <class Io>
void walk(Io& io, CpcCoreMachine& c) {
  CpcMachine& m = *c.machine;
  if (io.older_block_next("cpc", cpc_version_3)) {
    io.block("cpc", cpc_version_3, m, [](auto& io, auto& m) {
      cpc_fields(io, m);
      io.field("ram", m.ram());
    });
    forget_typing(c);
  } else {
    // The RAM ends the block, as it ends every family's machine block.
    io.block("cpc", cpc_version, c, [](auto& io, auto& c) {
      cpc_fields(io, *c.machine);
      typing_fields(io, c);
      io.field("ram", c.machine->ram());
    });
  }
  sdk::z80_block(io, m.cpu);
  io.block("gate-array", gate_array_version, m.gate_array, gate_array_fields);
  if (m.has_asic) {
    io.block("asic", asic_version, m.asic, asic_fields);
  }
  io.block("mc6845", crtc_version, m.crtc, crtc_fields);
  i8255_block(io, m.ppi);
  io.part(m.ay);
  io.block("keyboard", keyboard_version, m, [](auto& io, auto& m) { io.field("rows", m.key_matrix); });
  io.part(m.tape);
  io.part(m.tape_sound);
  if (m.fdc) {
    io.part(m.fdc->drive_a);
    if (m.fdc->drive_b) io.part(*m.fdc->drive_b);
    io.part(m.fdc->fdc);
  }
}

}  // namespace

void CpcCoreMachine::save_state(sdk::StateWriter& writer) {
  sdk::StateSave io(writer);
  walk(io, *this);
  typist.save_state(writer, keyboard_layout);
}

void CpcCoreMachine::load_state(sdk::StateReader& reader) {
  sdk::StateLoad io(reader);
  walk(io, *this);
  // Not kept in a state, and only a load forgets them: saving leaves the run as it was.
  machine->keys_tested_behind.fill(0);
  machine->keys_tested_behind_last_frame.fill(0);
  typist.load_state(reader, keyboard_layout);
}

void CpcCoreMachine::after_load_state() {
  machine->after_load();
  typist.resume_after_load();
  start_up.after_load(typist);
  apply_input();
}

void trace_hook(void* user, const chips::Z80Registers* registers, std::uint64_t tstates) {
  static_cast<CpcCoreMachine*>(user)->trace_output.emit(*registers, tstates);
}

}  // namespace plena::cores::cpc
