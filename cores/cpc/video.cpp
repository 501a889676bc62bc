#include <algorithm>

#include "cores/cpc/cpc_machine.hpp"
#include "cores/cpc/pixels.hpp"

namespace plena::cores::cpc {

namespace {

constexpr int stored_lines = frame_height;
constexpr int stored_columns = frame_width / 16;

}  // namespace

int CpcMachine::scan_line() const { return (crtc.vcc & 0x3F) * 8 + (crtc.ra & 7); }

bool CpcMachine::display_forced_off() const {
  return crtc.type == 1 ? crtc.r[6] == 0 : (crtc.r[8] & 0x30) == 0x30;
}

void CpcMachine::draw_character(const std::uint32_t* colours) {
  std::uint32_t* out = back_frame.data() + static_cast<std::size_t>(line) * frame_width + column * 16;
  if (hsync_blank != 0 || vsync_blank != 0) {
    std::fill_n(out, 16, 0u);
    return;
  }
  if (!crtc.hdisp || !crtc.vdisp || display_forced_off()) {
    std::fill_n(out, 16, colours[GateArray::border]);
    return;
  }
  const unsigned address = ((crtc.ma >> 12) << 14) | (((crtc.ra + crtc.vscroll) & 7u) << 11) |
                           ((crtc.ma & 0x3FFu) << 1);
  const auto& pens = pixel_table[gate_array.mode];
  const auto& first = pens[memory[address]];
  const auto& second = pens[memory[address + 1]];
  // A pen covers 1, 2 or 4 pixels by mode: look each colour up once.
  switch (gate_array.mode & 3) {
    case 1:
      for (unsigned x = 0; x < 8; x += 2) {
        out[x] = out[x + 1] = colours[first[x]];
        out[8 + x] = out[9 + x] = colours[second[x]];
      }
      break;
    case 2:
      for (unsigned x = 0; x < 8; ++x) {
        out[x] = colours[first[x]];
        out[8 + x] = colours[second[x]];
      }
      break;
    default:
      for (unsigned x = 0; x < 8; x += 4) {
        std::fill_n(out + x, 4, colours[first[x]]);
        std::fill_n(out + 8 + x, 4, colours[second[x]]);
      }
      break;
  }
  if (has_asic) {
    plus_character(out, colours);
  }
}

void CpcMachine::plus_character(std::uint32_t* out, const std::uint32_t* colours) {
  const std::uint8_t sscr = asic.reg(asic_reg::sscr);
  const unsigned shift = sscr & 0x0F;
  if (asic.unlocked && shift != 0) {
    std::array<std::uint32_t, 16> fresh;
    std::copy_n(out, 16, fresh.begin());
    std::copy_n(scroll_carry.end() - shift, shift, out);
    std::copy_n(fresh.begin(), 16 - shift, out + shift);
    scroll_carry = fresh;
  }
  asic.render_sprites(std::span<std::uint32_t, 16>(out, 16), column * 16 - line_start_x, scan_line());
  if ((sscr & 0x80) != 0 && crtc.hcc == 0) {
    std::fill_n(out, 16, colours[GateArray::border]);
  }
}

void CpcMachine::advance_line() {
  const std::int32_t before = line++;
  if (before >= 315) {
    end_frame(next_video_time);
  }
}

void CpcMachine::step_video() {
  ++video_steps;
  const std::uint32_t* colours = has_asic ? asic.palette_colour.data() : gate_array.colour.data();
  if (has_asic && crtc.hcc == 0) {
    line_start_x = column * 16;
    scroll_carry.fill(colours[GateArray::border]);
  }
  if (line >= 0 && line < stored_lines && column >= 0 && column < stored_columns) {
    draw_character(colours);
  }
  ++column;
  const bool was_hsync = crtc.hsync;
  const bool was_vsync = crtc.vsync;
  crtc.step();

  if (has_asic) {
    const std::uint8_t pri = asic.reg(asic_reg::pri);
    if (crtc.hcc == 0 && pri != 0 && was_hsync && scan_line() == pri) {
      gate_array.interrupt_pending = true;
    }
    const std::uint8_t split = asic.reg(asic_reg::splt);
    if (split != 0 && split == (scan_line() & 0xFF) && crtc.hcc == crtc.r[1]) {
      crtc.next_line_ma = static_cast<std::uint16_t>(((asic.reg(asic_reg::ssa_high) & 0x3F) << 8) |
                                                     asic.reg(asic_reg::ssa_low));
    }
  }

  if (hsync_blank != 0 && --hsync_blank == 0) {
    gate_array.mode = gate_array.requested_mode;
    if (vsync_blank != 0) --vsync_blank;
  }

  if (was_hsync && !crtc.hsync) {
    ++gate_array.line_counter;
    if (gate_array.vsync_delay != 0) {
      if (++gate_array.vsync_delay == 3) {
        if (gate_array.line_counter >= 32 && gate_array.counter_interrupts_enabled) {
          gate_array.interrupt_pending = true;
        }
        gate_array.line_counter = 0;
        gate_array.vsync_delay = 0;
      }
    } else if (gate_array.line_counter >= 52) {
      if (gate_array.counter_interrupts_enabled) gate_array.interrupt_pending = true;
      gate_array.line_counter = 0;
    }
  }

  if (!was_hsync && crtc.hsync) {
    const std::uint8_t width = crtc.r[3] & 0x0F;
    hsync_blank = width == 0 ? 7 : std::clamp<std::uint8_t>(width, 2, 7);
    if (has_asic) {
      const std::uint8_t pri = asic.reg(asic_reg::pri);
      if (pri != 0 && pri == scan_line()) gate_array.interrupt_pending = true;
      run_dma();
    }
    if (column >= 2) {
      column = -14;
      advance_line();
    }
  }

  if (!was_vsync && crtc.vsync) {
    gate_array.vsync_delay = 1;
    vsync_blank = 26;
    if (line >= 216) end_frame(next_video_time);
  }

  if (column >= 66) {
    column -= 64;
    advance_line();
  }
}

void CpcMachine::end_frame(std::uint64_t t) {
  front_frame.swap(back_frame);
  std::fill(back_frame.begin(), back_frame.end(), 0u);
  sync_tape(t);
  const std::uint64_t length = frame_time(t);
  ay.end_frame(length);
  tape_sound.end_frame(length);
  ay.mix_into(tape_sound.finished(), audio_samples);
  frame_start = t;
  line = -36;
  rows_scanned_last_frame = rows_scanned;
  rows_scanned = 0;
  refresh_traps();
  ++frame_count;
  frame_done = true;
}

}  // namespace plena::cores::cpc
