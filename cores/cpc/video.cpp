#include <algorithm>
#include <bit>
#include <cstring>

#include "cores/cpc/cpc_machine.hpp"
#include "cores/cpc/pixels.hpp"

namespace plena::cores::cpc {

namespace {

constexpr int stored_lines = frame_height;
constexpr int stored_columns = frame_width / 16;

}  // namespace

int CpcMachine::scan_line() const { return (crtc.vcc & 0x3F) * 8 + (crtc.ra & 7); }

bool CpcMachine::display_forced_off() const { return crtc.type == 1 ? crtc.r[6] == 0 : (crtc.r[8] & 0x30) == 0x30; }

void CpcMachine::draw_character(const std::uint32_t* colours) {
  drawn_cells[static_cast<std::size_t>(line)] |= std::uint64_t{1} << column;
  if (hsync_blank != 0) {
    std::fill_n(back_frame.data() + static_cast<std::size_t>(line) * frame_width + column * 16, 16, 0u);
    return;
  }
  draw_cells(column, column + 1, crtc.ma, colours);
}

namespace {

// Four pixels at a time: the picture is written in whole 16-byte stores.
using Four = std::uint32_t __attribute__((vector_size(16)));

void store(std::uint32_t* out, Four pixels) { std::memcpy(out, &pixels, sizeof pixels); }

void fill_cells(std::uint32_t* out, std::size_t cells, std::uint32_t colour) {
  const Four four = {colour, colour, colour, colour};
  for (std::size_t i = 0; i < cells * 4; ++i) store(out + 4 * i, four);
}

}  // namespace

// Columns first to last - 1 of the current line, the first showing address ma, with the
// CRTC, the mode and the blanking as they stand.
void CpcMachine::draw_cells(int first, int last, std::uint16_t ma, const std::uint32_t* colours) {
  std::uint32_t* out = back_frame.data() + static_cast<std::size_t>(line) * frame_width + first * 16;
  const auto cells = static_cast<std::size_t>(last - first);
  if (vsync_blank != 0) {
    fill_cells(out, cells, 0);
    return;
  }
  if (!crtc.hdisp || !crtc.vdisp || display_forced_off()) {
    fill_cells(out, cells, colours[GateArray::border]);
    return;
  }
  const unsigned row = ((crtc.ra + crtc.vscroll) & 7u) << 11;
  const auto& pens = pixel_table[gate_array.mode];
  // A pen covers 1, 2 or 4 pixels by mode: look each colour up once.
  const auto paint = [&](auto&& byte_pixels) {
    std::uint32_t* cell = out;
    unsigned address_ma = ma;
    for (std::size_t c = 0; c < cells; ++c, cell += 16, address_ma = (address_ma + 1) & 0x3FFFu) {
      const unsigned address = ((address_ma >> 12) << 14) | row | ((address_ma & 0x3FFu) << 1);
      byte_pixels(cell, pens[memory[address]]);
      byte_pixels(cell + 8, pens[memory[address + 1]]);
    }
  };
  switch (gate_array.mode & 3) {
    case 1:
      paint([colours](std::uint32_t* to, const std::array<std::uint8_t, 8>& pen) {
        const std::uint32_t a = colours[pen[0]], b = colours[pen[2]], c = colours[pen[4]], d = colours[pen[6]];
        store(to, Four{a, a, b, b});
        store(to + 4, Four{c, c, d, d});
      });
      break;
    case 2:
      paint([colours](std::uint32_t* to, const std::array<std::uint8_t, 8>& pen) {
        store(to, Four{colours[pen[0]], colours[pen[1]], colours[pen[2]], colours[pen[3]]});
        store(to + 4, Four{colours[pen[4]], colours[pen[5]], colours[pen[6]], colours[pen[7]]});
      });
      break;
    default:
      paint([colours](std::uint32_t* to, const std::array<std::uint8_t, 8>& pen) {
        const std::uint32_t a = colours[pen[0]], b = colours[pen[4]];
        store(to, Four{a, a, a, a});
        store(to + 4, Four{b, b, b, b});
      });
      break;
  }
  if (has_asic) plus_cells(out, first, last, colours);
}

// The soft scroll shifts each character by the pixels carried from the one before, then
// the sprites go over the whole stretch.
void CpcMachine::plus_cells(std::uint32_t* out, int first, int last, const std::uint32_t* colours) {
  const std::uint8_t sscr = asic.reg(asic_reg::sscr);
  const unsigned shift = sscr & 0x0F;
  if (asic.unlocked && shift != 0) {
    for (std::uint32_t* cell = out; cell != out + 16 * (last - first); cell += 16) {
      std::array<std::uint32_t, 16> fresh;
      std::copy_n(cell, 16, fresh.begin());
      std::copy_n(scroll_carry.end() - shift, shift, cell);
      std::copy_n(fresh.begin(), 16 - shift, cell + shift);
      scroll_carry = fresh;
    }
  }
  asic.render_sprites(std::span<std::uint32_t>(out, static_cast<std::size_t>(last - first) * 16),
                      first * 16 - line_start_x, scan_line());
  // The left border the soft scroll can ask for covers the first character of a line.
  const int at_hcc0 = column - crtc.hcc;
  if ((sscr & 0x80) != 0 && at_hcc0 >= first && at_hcc0 < last) {
    fill_cells(out + 16 * (at_hcc0 - first), 1, colours[GateArray::border]);
  }
}

// How many steps from here touch no sync edge, end no line or frame and reach no register
// comparison: they only draw their character and count, so they run as one stretch. Inside
// an HSYNC or its blanking they count those down as well.
[[gnu::always_inline]] inline std::uint32_t CpcMachine::drawing_steps() const {
  if ((has_asic && crtc.hcc == 0) || column >= 65) return 0;
  const unsigned hcc = crtc.hcc;
  // Up to, not including, the step that starts at R0, reaches R1 or R2, or wraps the
  // counter past 255.
  unsigned steps = std::min(255u - hcc, static_cast<unsigned>(65 - column));
  steps = std::min(steps, (crtc.r[0] - hcc) & 0xFFu);
  steps = std::min(steps, (crtc.r[1] - hcc - 1) & 0xFFu);
  steps = std::min(steps, (crtc.r[2] - hcc - 1) & 0xFFu);
  if (crtc.hsync) steps = std::min(steps, hsync_steps_left());
  // The step that ends the blanking also latches the mode.
  if (hsync_blank != 0) steps = std::min<unsigned>(steps, hsync_blank - 1u);
  return steps;
}

void CpcMachine::draw_run(std::uint32_t steps) {
  const int first = std::max(column, 0);
  const int last = std::min(column + static_cast<int>(steps), stored_columns);
  if (line >= 0 && line < stored_lines && first < last) {
    drawn_cells[static_cast<std::size_t>(line)] |= ((std::uint64_t{1} << (last - first)) - 1) << first;
    if (hsync_blank != 0) {
      std::fill_n(back_frame.data() + static_cast<std::size_t>(line) * frame_width + first * 16,
                  static_cast<std::size_t>(last - first) * 16, 0u);
    } else {
      draw_cells(first, last, static_cast<std::uint16_t>((crtc.ma + (first - column)) & 0x3FFF),
                 has_asic ? asic.palette_colour.data() : gate_array.colour.data());
    }
  }
  video_steps += steps;
  column += static_cast<int>(steps);
  crtc.hcc = static_cast<std::uint8_t>(crtc.hcc + steps);
  crtc.ma = static_cast<std::uint16_t>((crtc.ma + steps) & 0x3FFF);
  if (crtc.hsync) crtc.hsync_count = static_cast<std::uint8_t>(crtc.hsync_count + steps);
  if (hsync_blank != 0) hsync_blank = static_cast<std::uint8_t>(hsync_blank - steps);
}

// Between the processor's looks the video only reads the screen, so a byte written where
// none of the steps due by t reads it leaves them drawing the same picture.
bool CpcMachine::video_reads_before(std::uint64_t at, std::uint64_t t) const {
  if (next_video_time > t) return false;
  if (t >= next_video_event()) return true;
  if (at >= 0x10000) return false;
  const std::uint64_t steps = (t - next_video_time) / 4 + 1;
  // Past 255 the character counter wraps and reloads the address; long stretches are
  // simply drawn.
  if (steps > 16 || steps > 255u - crtc.hcc) return true;
  if (((at >> 11) & 7) != ((crtc.ra + crtc.vscroll) & 7u)) return false;
  // The address a step reads takes bits 13-12 and 9-0 of the CRTC's.
  const auto target = static_cast<unsigned>(((at >> 14) << 12) | ((at & 0x7FF) >> 1));
  for (unsigned i = 0; i < steps; ++i) {
    if (((crtc.ma + i) & 0x33FFu) == target) return true;
  }
  return false;
}

void CpcMachine::run_video(std::uint64_t t) {
  while (next_video_time <= t) {
    const std::uint32_t quiet = drawing_steps();
    if (quiet == 0) {
      step_video();
      next_video_time += 4;
      continue;
    }
    const std::uint64_t due = (t - next_video_time) / 4 + 1;
    const auto steps = static_cast<std::uint32_t>(std::min<std::uint64_t>(due, quiet));
    draw_run(steps);
    next_video_time += 4 * std::uint64_t{steps};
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
      crtc.next_line_ma =
          static_cast<std::uint16_t>(((asic.reg(asic_reg::ssa_high) & 0x3F) << 8) | asic.reg(asic_reg::ssa_low));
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
  // What this frame did not draw is black.
  constexpr std::uint64_t every_column = (std::uint64_t{1} << stored_columns) - 1;
  for (std::size_t y = 0; y < drawn_cells.size(); ++y) {
    for (std::uint64_t missing = ~drawn_cells[y] & every_column; missing != 0; missing &= missing - 1) {
      std::fill_n(back_frame.data() + y * frame_width + std::countr_zero(missing) * 16, 16, 0u);
    }
    drawn_cells[y] = 0;
  }
  front_frame.swap(back_frame);
  sync_tape(t);
  const std::uint64_t length = frame_time(t);
  ay.end_frame(length);
  tape_sound.end_frame(length);
  ay.mix_into(tape_sound.finished(), audio_samples);
  frame_start = t;
  line = -36;
  rows_scanned_last_frame = rows_scanned;
  rows_scanned = 0;
  program_rows_last_frame = program_rows;
  program_rows = 0;
  keys_tested_last_frame = keys_tested;
  keys_tested.fill(0);
  keys_tested_behind_last_frame = keys_tested_behind;
  keys_tested_behind.fill(0);
  refresh_traps();
  ++frame_count;
  frame_done = true;
}

}  // namespace plena::cores::cpc
