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

void write_cpc_block(CpcMachine& m, sdk::StateWriter& out) {
  out.begin_block("cpc", cpc_version);
  out.put_u64(m.frame_count);
  out.put_u64(m.frame_start);
  out.put_u64(m.next_video_time);
  out.put_u8(m.ram_config);
  out.put_u8(m.upper_rom_select);
  out.put_u8(m.hsync_blank);
  out.put_u8(m.vsync_blank);
  out.put_i32(m.column);
  out.put_i32(m.line);
  out.put_u16(m.rows_scanned);
  out.put_u16(m.rows_scanned_last_frame);
  out.put_bool(m.play_pressed);
  out.put_bool(m.tape_level);
  out.put_bool(m.loop_read_valid);
  out.put_u16(m.loop_read_pc);
  out.put_u64(m.loop_read_t);
  out.put_u8(m.loop_read_r);
  out.put_u8(m.loop_read_counter);
  out.put_bool(m.loop_read_level);
  out.put_i32(m.line_start_x);
  out.put_bytes(m.ram());
  out.end_block();
}

void read_cpc_block(CpcMachine& m, sdk::StateReader& in) {
  in.begin_block("cpc", cpc_version);
  in.read_u64("frame", m.frame_count);
  in.read_u64("frame_start", m.frame_start);
  in.read_u64("next_char", m.next_video_time);
  in.read_u8("ram_config", m.ram_config);
  in.read_u8("upper_rom", m.upper_rom_select);
  in.read_u8("ga_hblank", m.hsync_blank);
  in.read_u8("ga_vblank", m.vsync_blank);
  in.read_i32("monitor_col", m.column);
  in.read_i32("monitor_row", m.line);
  in.read_u16("rows_read", m.rows_scanned);
  in.read_u16("rows_read_last", m.rows_scanned_last_frame);
  in.read_bool("play_pressed", m.play_pressed);
  in.read_bool("tape_level", m.tape_level);
  in.read_bool("loop_read_valid", m.loop_read_valid);
  in.read_u16("loop_read_pc", m.loop_read_pc);
  in.read_u64("loop_read_t", m.loop_read_t);
  in.read_u8("loop_read_r", m.loop_read_r);
  in.read_u8("loop_read_counter", m.loop_read_counter);
  in.read_bool("loop_read_level", m.loop_read_level);
  in.read_i32("line_x0", m.line_start_x);
  in.read_bytes("ram", m.ram());
  in.end_block();
}

void write_gate_array_block(const GateArray& ga, sdk::StateWriter& out) {
  out.begin_block("gate-array", gate_array_version);
  out.put_u8(ga.pen);
  out.put_bytes(ga.ink);
  out.put_u8(ga.mode);
  out.put_u8(ga.requested_mode);
  out.put_bool(ga.lower_rom_enabled);
  out.put_bool(ga.upper_rom_enabled);
  out.put_u8(ga.line_counter);
  out.put_u8(ga.vsync_delay);
  out.put_bool(ga.interrupt_pending);
  out.end_block();
}

void read_gate_array_block(GateArray& ga, sdk::StateReader& in) {
  in.begin_block("gate-array", gate_array_version);
  in.read_u8("selected", ga.pen);
  in.read_bytes("palette", ga.ink);
  in.read_u8("mode", ga.mode);
  in.read_u8("requested_mode", ga.requested_mode);
  in.read_bool("lower_rom", ga.lower_rom_enabled);
  in.read_bool("upper_rom", ga.upper_rom_enabled);
  in.read_u8("counter", ga.line_counter);
  in.read_u8("vsync_delay", ga.vsync_delay);
  in.read_bool("interrupt", ga.interrupt_pending);
  in.end_block();
}

void write_asic_block(const Asic& asic, sdk::StateWriter& out) {
  out.begin_block("asic", asic_version);
  out.put_bytes(asic.page);
  out.put_u8(asic.unlock_state);
  out.put_bool(asic.unlocked);
  out.put_u8(asic.rmr2);
  for (const Asic::DmaChannel& channel : asic.dma) {
    out.put_u16(channel.repeat_count);
    out.put_u16(channel.loop_address);
    out.put_u16(channel.pause_count);
    out.put_u8(channel.prescale_count);
  }
  out.put_u8(asic.dma_int_pending);
  out.put_u8(asic.last_int_source);
  out.end_block();
}

void read_asic_block(Asic& asic, sdk::StateReader& in) {
  in.begin_block("asic", asic_version);
  in.read_bytes("page", asic.page);
  in.read_u8("unlock_step", asic.unlock_state);
  in.read_bool("unlocked", asic.unlocked);
  in.read_u8("rmr2", asic.rmr2);
  for (Asic::DmaChannel& channel : asic.dma) {
    in.read_u16("dma_loop_count", channel.repeat_count);
    in.read_u16("dma_loop_address", channel.loop_address);
    in.read_u16("dma_pause", channel.pause_count);
    in.read_u8("dma_prescale", channel.prescale_count);
  }
  in.read_u8("dma_irq", asic.dma_int_pending);
  in.read_u8("raster_cause", asic.last_int_source);
  in.end_block();
}

void write_crtc_block(const Crtc& crtc, sdk::StateWriter& out) {
  out.begin_block("mc6845", crtc_version);
  out.put_bytes(crtc.r);
  for (std::uint8_t value : {crtc.selected, crtc.hcc, crtc.vcc, crtc.ra, crtc.adjust_count}) {
    out.put_u8(value);
  }
  out.put_bool(crtc.in_adjust);
  out.put_u8(crtc.hsync_count);
  out.put_u8(crtc.vsync_count);
  for (bool flag : {crtc.hsync, crtc.vsync, crtc.hdisp, crtc.vdisp}) {
    out.put_bool(flag);
  }
  out.put_u16(crtc.ma);
  out.put_u16(crtc.line_ma);
  out.put_u16(crtc.next_line_ma);
  out.put_u8(crtc.vscroll);
  out.end_block();
}

void read_crtc_block(Crtc& crtc, sdk::StateReader& in) {
  in.begin_block("mc6845", crtc_version);
  in.read_bytes("registers", crtc.r);
  in.read_u8("selected", crtc.selected);
  in.read_u8("hcc", crtc.hcc);
  in.read_u8("vcc", crtc.vcc);
  in.read_u8("vlc", crtc.ra);
  in.read_u8("vtac", crtc.adjust_count);
  in.read_bool("in_adjust", crtc.in_adjust);
  in.read_u8("hsc", crtc.hsync_count);
  in.read_u8("vsc", crtc.vsync_count);
  in.read_bool("hsync", crtc.hsync);
  in.read_bool("vsync", crtc.vsync);
  in.read_bool("hdisp", crtc.hdisp);
  in.read_bool("vdisp", crtc.vdisp);
  in.read_u16("ma", crtc.ma);
  in.read_u16("ma_row", crtc.line_ma);
  in.read_u16("ma_next_row", crtc.next_line_ma);
  in.read_u8("raster_offset", crtc.vscroll);
  in.end_block();
}

}  // namespace

void write_machine_state(CpcMachine& m, sdk::StateWriter& out) {
  write_cpc_block(m, out);
  sdk::write_z80_block(out, m.cpu);
  write_gate_array_block(m.gate_array, out);
  if (m.has_asic) {
    write_asic_block(m.asic, out);
  }
  write_crtc_block(m.crtc, out);
  write_i8255_state(m.ppi, out);
  m.ay.save_state(out);
  out.begin_block("keyboard", keyboard_version);
  out.put_bytes(m.key_matrix);
  out.end_block();
  m.tape.save_state(out);
  m.tape_sound.save_state(out);
  if (m.fdc) {
    m.fdc->drive_a.save_state(out);
    if (m.fdc->drive_b) m.fdc->drive_b->save_state(out);
    m.fdc->fdc.save_state(out);
  }
}

void read_state(CpcMachine& m, sdk::StateReader& in) {
  read_cpc_block(m, in);
  sdk::read_z80_block(in, m.cpu);
  read_gate_array_block(m.gate_array, in);
  if (m.has_asic) {
    read_asic_block(m.asic, in);
  }
  read_crtc_block(m.crtc, in);
  read_i8255_state(m.ppi, in);
  m.ay.load_state(in);
  in.begin_block("keyboard", keyboard_version);
  in.read_bytes("rows", m.key_matrix);
  in.end_block();
  m.tape.load_state(in);
  m.tape_sound.load_state(in);
  if (m.fdc) {
    m.fdc->drive_a.load_state(in);
    if (m.fdc->drive_b) m.fdc->drive_b->load_state(in);
    m.fdc->fdc.load_state(in);
  }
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
  apply_input();
}

void trace_hook(void* user, const chips::Z80Registers* registers, std::uint64_t tstates) {
  static_cast<CpcCoreMachine*>(user)->trace_output.emit(*registers, tstates);
}

}  // namespace plena::cores::cpc
