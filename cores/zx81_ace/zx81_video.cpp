#include <algorithm>

#include "cores/zx81_ace/keyboard_rows.hpp"
#include "cores/zx81_ace/pixel_rows.hpp"
#include "cores/zx81_ace/zx81_machine.hpp"

// The ZX81's line generator, vertical sync and the drawing of the TV lines. Lines are
// drawn lazily, up to the moment an event (a line pulse, a character, a port access, the
// end of a line or of the frame) needs them.
namespace plena::cores::zx81_ace {

void Zx81Machine::catch_up_lines_slow(std::uint64_t t) {
  for (;;) {
    if (next_hsync <= t && next_hsync <= line_start + 208) {
      const std::uint64_t h = next_hsync;
      render_line(h);
      next_hsync = h + 207;
      if (nmi_generator) {
        cpu.nmi_pending = true;
        nmi_hsync = h;
      }
      if (vsync) continue;
      line_counter = static_cast<std::uint8_t>((line_counter + 1) & 7);
      // A pulse late in a line starts the next one; one soon after a sync ended does not.
      if (h >= line_start + 203) begin_line(h);
    } else if (line_start + 208 > t) {
      update_line_event();
      return;
    } else {
      begin_line(line_start + 208);
    }
  }
}

void Zx81Machine::begin_line(std::uint64_t s) {
  render_line(s);
  ++tv_line;
  line_start = s;
  line_pixels = 0;
  if (tv_line >= tv_lines) end_frame(s);
}

void Zx81Machine::render_line(std::uint64_t t) {
  if (t <= line_start) return;
  const auto reach = static_cast<std::uint32_t>(std::min<std::uint64_t>(t - line_start, 208) * 2);
  if (tv_line >= first_line && tv_line - first_line < height) {
    const std::uint32_t from = std::max(line_pixels, first_column);
    const std::uint32_t to = std::min(reach, first_column + width);
    line_pixels = std::max(line_pixels, reach);
    if (from < to) {
      // Column c of the TV line is picture column c - first_column.
      std::uint32_t* row = draw_buffer.data() + static_cast<std::size_t>(tv_line - first_line) * width;
      if (vsync) {
        fill_pixels(row + (from - first_column), row + (to - first_column), 0U);
      } else {
        draw_cells(row, from, to);
      }
    }
  }
  // Cells over before the line's reach are done with (TV pixels are half T-states). Lines
  // end at least every 208 T-states, so fewer than 60 cells are ever kept.
  const std::uint64_t done = 2 * line_start + reach;
  std::uint8_t first = cells_first;
  const std::uint8_t end = cells_end;
  while (first != end && 2 * cells[first].start + 8 <= done) ++first;
  cells_first = first;
}

// TV columns from..to of the current line: white, but where a cell shows. Each cell covers
// 8 pixels from its start; cells are taken oldest first, so a newer one wins where two
// overlap (only a loaded state can make them overlap).
void Zx81Machine::draw_cells(std::uint32_t* row, std::uint32_t from, std::uint32_t to) {
  // Positions are TV pixels counted from 2 * the time 0; picture column p is base + p.
  const std::uint64_t base = 2 * line_start + first_column;
  const std::uint64_t lo = base + (from - first_column);
  const std::uint64_t hi = base + (to - first_column);
  std::uint64_t filled = lo;  // everything from lo up to here is drawn
  const std::uint8_t end = cells_end;
  for (std::uint8_t i = cells_first; i != end; ++i) {
    const VideoCell cell = cells[i];
    const std::uint64_t first = 2 * cell.start;
    if (first >= filled && first + 8 <= hi) [[likely]] {
      // The common case: a whole cell after what is drawn.
      if (first > filled) fill_pixels(row + (filled - base), row + (first - base), white);
      put_pattern(row + (first - base), static_cast<std::uint8_t>(~cell.pattern));
      filled = first + 8;
      continue;
    }
    const std::uint64_t cell_lo = std::max(first, lo);
    const std::uint64_t cell_hi = std::min(first + 8, hi);
    if (cell_lo >= cell_hi) continue;
    if (cell_lo > filled) fill_pixels(row + (filled - base), row + (cell_lo - base), white);
    for (std::uint64_t j = cell_lo; j < cell_hi; ++j) {
      row[j - base] = ((cell.pattern >> (7 - (j - first))) & 1) != 0 ? 0U : white;
    }
    filled = std::max(filled, cell_hi);
  }
  if (filled < hi) fill_pixels(row + (filled - base), row + (hi - base), white);
}

void Zx81Machine::set_video_cells(VideoCell older, VideoCell newer) {
  cells[0] = older;
  cells[1] = newer;
  cells_first = 0;
  cells_end = 2;
}

void Zx81Machine::end_frame(std::uint64_t t) {
  render_line(t);
  if (tv_line < first_line) {
    std::fill(draw_buffer.begin(), draw_buffer.end(), 0U);
  } else if (tv_line - first_line < height) {
    const std::uint32_t drawn = std::clamp(line_pixels, first_column, first_column + width) - first_column;
    std::fill(draw_buffer.begin() + static_cast<std::ptrdiff_t>((tv_line - first_line) * width + drawn),
              draw_buffer.end(), 0U);
  }
  std::swap(draw_buffer, shown_buffer);
  sync_tape(t);
  sound.end_frame(t - frame_start);
  frame_start = t;
  tv_line = 0;
  line_start = t;
  line_pixels = 0;
  update_line_event();
  rows_read_last = rows_read;
  rows_read = 0;
  key_wait_last = key_wait;
  key_wait = false;
  ++frame;
  frame_done = true;
}

void Zx81Machine::write_port(std::uint16_t port, std::uint64_t t) {
  catch_up_lines(t);
  if ((port & 1) == 0) nmi_generator = true;
  if ((port & 2) == 0) nmi_generator = false;
  if (!vsync) return;
  render_line(t);
  vsync = false;
  line_counter = 0;
  next_hsync = t + 207;
  if (t - vsync_start >= 1000 && t - frame_start >= 52'000) {
    end_frame(t);
  } else if (t >= line_start + 203) {
    begin_line(t);
  }
  update_line_event();
}

std::uint8_t Zx81Machine::read_port(std::uint16_t port, std::uint64_t t) {
  if ((port & 1) != 0) return 0xFF;
  catch_up_lines(t);
  sync_tape(t);
  const auto mask = static_cast<std::uint8_t>(~(port >> 8));
  if (mask != 0) note_keyboard_read(mask);
  auto value = static_cast<std::uint8_t>((selected_keys(rows, mask) & 0x1F) ^ 0x3F);
  if (port_bit6) value |= 0x40;
  if (ear) value |= 0x80;
  if (!nmi_generator && !vsync) {
    render_line(t);
    vsync = true;
    vsync_start = t;
  }
  return value;
}

void Zx81Machine::sync_tape(std::uint64_t t) {
  // With the tape stopped and the ear settled nothing can have moved but a stale level.
  if (!tape.playing && ear == tape.level) {
    if (sound.level() != 0) set_sound_level(sound, 0, t, frame_start, false, 0);
    return;
  }
  const bool changed = catch_up_tape(tape, t, ear);
  const std::int16_t level = tape.playing && ear && tape_sound ? 8192 : 0;
  set_sound_level(sound, level, t, frame_start, changed, tape.last_change);
}

}  // namespace plena::cores::zx81_ace
