/*
 * Holds the tape window's decisions that need no window: where the display's parts go, its
 * colours, which list rows to rewrite and which block a row seeks. The functions keep no state;
 * the window passes in its model and what it last showed.
 */
#include "frontend/win32/tape_window_plan.hpp"

#include <cmath>
#include <limits>

namespace plena::frontend::win32 {

// At 96 DPI a 400 × 90 item at (0, 0) has gap 8 and bar 6, so left 8, right 392, top 4, base 82
// and split 4 + 72 / 3 = 28.
TapeDisplayGeometry tape_display_geometry(const PixelRect& item, int dpi) {
  const int gap = mul_div(8, dpi, 96);
  const int bar = mul_div(6, dpi, 96);
  TapeDisplayGeometry g;
  g.left = item.x + gap;
  g.right = item.x + item.width - gap;
  g.top = item.y + gap / 2;
  g.base = item.y + item.height - gap;
  g.split = g.top + (g.base - g.top - bar) / 3;
  g.bar = bar;
  return g;
}

int tape_filled_width(const TapeDisplayGeometry& geometry, double fraction) {
  // Rounded to the nearest pixel: half of a 384-pixel bar is 192. The fraction is not clamped
  // here.
  return static_cast<int>(std::lround(static_cast<double>(geometry.right - geometry.left) * fraction));
}

std::uint32_t tape_state_colour(bool playing, bool paused) {
  // Playing wins when both flags are set.
  if (playing) return tape_text_colour;
  if (paused) return 0xFFBE3C;
  return 0x96A096;
}

TapeDisplayContent tape_display_content(const TapeRecorderModel& model) {
  TapeStatusText text = model.status_text();
  return {std::move(text.title), std::move(text.block_line),
          std::move(text.state), text.progress,
          text.playing,          text.paused};
}

TapeListPlan plan_tape_list(bool full_refill, const std::vector<std::uint64_t>& shown_rows,
                            const std::vector<std::uint64_t>& model_rows, std::optional<std::uint64_t> prefixed_row,
                            std::optional<std::uint64_t> current_row) {
  TapeListPlan plan;
  if (full_refill || shown_rows != model_rows) {
    plan.refill = true;
    return plan;
  }
  if (prefixed_row == current_row) return plan;
  // When the current row moves from 3 to 4, row 3 is rewritten to lose its mark and row 4 to gain
  // it.
  if (prefixed_row) plan.rewrite.push_back(*prefixed_row);
  if (current_row) plan.rewrite.push_back(*current_row);
  return plan;
}

std::optional<std::uint32_t> tape_seek_block(const TapeRecorderModel& model, std::uint64_t row) {
  // A row past the end can come from a list not yet refreshed.
  if (!model.status.has_tape || row >= model.rows.size()) return std::nullopt;
  const std::uint64_t block = model.rows[row];
  if (block > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(block);
}

bool tape_button_pressed(const TapeRecorderModel& model, std::uint8_t button) {
  if (button == tape_button_play) return model.status.playing;
  if (button == tape_button_pause) return model.status.paused;
  return false;
}

std::string tape_tooltip(std::uint8_t button) {
  std::string text;
  for (const char c : tape_button_label(button)) {
    // Drops the & that marks a keyboard mnemonic in a label, so "&Play" would read "Play".
    if (c != '&') text.push_back(c);
  }
  return text;
}

}  // namespace plena::frontend::win32
