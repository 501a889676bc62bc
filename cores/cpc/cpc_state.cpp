#include "cores/cpc/cpc_core_machine.hpp"
#include "sdk/z80_state.hpp"

// The state blocks of a CPC: the machine's own members, then the chips' blocks in the
// order the machine holds them. A state only reads into a machine with the same ASIC,
// disk interface, drives and RAM size.
namespace plena::cores::cpc {

namespace {

constexpr std::uint16_t cpc_version = 3;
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
  io.field("ram", m.ram());
};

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

// The machine's own members, then the chips' blocks in the order the machine holds them.
template <class Io>
void walk(Io& io, CpcMachine& m) {
  io.block("cpc", cpc_version, m, cpc_fields);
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

void write_machine_state(CpcMachine& m, sdk::StateWriter& out) {
  sdk::StateSave io(out);
  walk(io, m);
}

void read_state(CpcMachine& m, sdk::StateReader& in) {
  sdk::StateLoad io(in);
  walk(io, m);
}

void CpcCoreMachine::save_state(sdk::StateWriter& writer) {
  write_machine_state(*machine, writer);
  typist.save_state(writer);
}

void CpcCoreMachine::load_state(sdk::StateReader& reader) {
  read_state(*machine, reader);
  typist.load_state(reader);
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
