#include <algorithm>

#include "cores/cpc/cpc_machine.hpp"
#include "cores/cpc/cpc_messages.hpp"

// Whole machine states from outside: a .sna snapshot, and the clamps after a state load
// that give every member back a value the machine can reach by itself.
namespace plena::cores::cpc {

namespace {

// The video is caught up before each instruction and at its bus cycles, so between
// instructions it may trail the processor by up to an instruction's length, or lead it by
// the rest of a bus cycle.
constexpr std::uint64_t video_slack = 32;

}  // namespace

std::expected<void, std::string> CpcMachine::apply_snapshot(const media::CpcSnapshot& snapshot) {
  if (snapshot.ram.size() > ram_size()) {
    return std::unexpected(std::string(msg::snapshot_ram));
  }
  const std::uint64_t t = cpu.tstates;
  catch_up_video(t);
  std::copy(snapshot.ram.begin(), snapshot.ram.end(), memory.begin());
  static_cast<chips::Z80Registers&>(cpu) = snapshot.registers;
  gate_array.load(snapshot.ga_pen, snapshot.ga_palette, snapshot.ga_config, snapshot.ga_line_counter.value_or(0));
  ram_config = ram_extra_banks > 0 ? snapshot.ram_config & 0x3F : 0;
  upper_rom_select = snapshot.rom_select;
  apply_ram_config();
  for (std::uint8_t r = 0; r < 16; ++r) {
    crtc.selected = r;
    crtc.write_register(snapshot.crtc_registers[r]);
  }
  crtc.selected = snapshot.crtc_selected & 0x1F;
  const std::uint8_t control = snapshot.ppi_control;
  if ((control & 0x80) != 0) {
    ppi.control = control;
    if (!has_asic) ppi.latch_a = ppi.latch_b = ppi.latch_c = 0;
  } else {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << ((control >> 1) & 7));
    ppi.latch_c = (control & 1) != 0 ? ppi.latch_c | bit : ppi.latch_c & ~bit;
  }
  ppi.latch_a = snapshot.ppi_a;
  ppi.latch_b = snapshot.ppi_b;
  ppi.latch_c = snapshot.ppi_c;
  ay.load_registers(snapshot.psg_registers, snapshot.psg_selected, frame_time(t));
  if (has_asic && snapshot.asic_state) {
    asic.load(*snapshot.asic_state);
    apply_ram_config();
  }
  scan_keyboard(false);
  sync_tape(t);
  loop_read_valid = false;
  return {};
}

void CpcMachine::after_load() {
  gate_array.sanitize();
  if (has_asic) {
    asic.rmr2 &= 0x1F;
    if (asic.unlock_state > 14) asic.unlock_state = 0;
    asic.dma_int_pending &= 0x70;
    if (asic.last_int_source != 6) asic.last_int_source = 0;
    asic.update_colours();
    gate_array.counter_interrupts_enabled = asic.reg(asic_reg::pri) == 0;
  }
  for (std::size_t r = 4; r < Crtc::write_masks.size(); ++r) crtc.r[r] &= Crtc::write_masks[r];
  crtc.r[16] &= 0x3F;
  crtc.selected &= 0x1F;
  crtc.vcc &= 0x7F;
  crtc.ra &= 0x1F;
  crtc.adjust_count &= 0x1F;
  crtc.ma &= 0x3FFF;
  crtc.line_ma &= 0x3FFF;
  crtc.next_line_ma &= 0x3FFF;
  crtc.vscroll &= 7;
  ppi.control |= 0x80;
  ay.sanitize();
  tape.resume_after_load();
  tape_sound.sanitize();
  if (fdc) fdc->sanitize();
  ram_config &= 0x3F;
  apply_ram_config();
  scan_keyboard(false);
  audio_samples.clear();
  const std::uint64_t t = cpu.tstates;
  if (next_video_time > t + video_slack || next_video_time + video_slack < t) {
    next_video_time = (t & ~std::uint64_t{3}) + 4;
  }
  if (frame_start > t || t - frame_start > 91'136) frame_start = t;
  column = std::clamp(column, -14, 66);
  line = std::clamp(line, -36, 316);
  hsync_blank = std::min<std::uint8_t>(hsync_blank, 7);
  vsync_blank = std::min<std::uint8_t>(vsync_blank, 26);
  rows_scanned &= 0x3FF;
  rows_scanned_last_frame &= 0x3FF;
  scan_rows &= 0x3FF;
  watch_keys(keys_watched);
}

}  // namespace plena::cores::cpc
