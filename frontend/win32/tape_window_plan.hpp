#pragma once
// The tape recorder window's own decisions: where the display draws its lines and bar, in
// which colours, when it must be redrawn, how much of the block list a refresh rewrites,
// and when a chosen row may move the tape. The rules of the deck are TapeRecorderModel's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/win32/chrome_plan.hpp"
#include "ui/tape_recorder_model.hpp"

namespace plena::frontend::win32 {

// The display's inner edges and bar height for its item rectangle at a DPI: lines between
// left and right, line 1 from top to split, line 2 and 3 from split to the bar, the bar of
// height `bar` above base.
struct TapeDisplayGeometry {
  int left = 0;
  int right = 0;
  int top = 0;
  int base = 0;
  int split = 0;
  int bar = 0;

  bool operator==(const TapeDisplayGeometry&) const = default;
};
TapeDisplayGeometry tape_display_geometry(const PixelRect& item, int dpi);

// The filled part of the progress bar, halves away from zero.
int tape_filled_width(const TapeDisplayGeometry& geometry, double fraction);

// 0xRRGGBB of line 3 and the bar: green playing, amber paused, grey otherwise.
std::uint32_t tape_state_colour(bool playing, bool paused);
inline constexpr std::uint32_t tape_text_colour = 0x6EEB82;
inline constexpr std::uint32_t tape_background_colour = 0x0C140E;
inline constexpr std::uint32_t tape_bar_colour = 0x24462A;

// What the display last drew; a refresh repaints only when this changes.
struct TapeDisplayContent {
  std::string title;
  std::string block_line;
  std::string state;
  double fraction = 0;
  bool playing = false;
  bool paused = false;

  bool operator==(const TapeDisplayContent&) const = default;
};
TapeDisplayContent tape_display_content(const TapeRecorderModel& model);

// How a refresh brings the block list in line: every row rewritten, only the rows the
// current-block mark leaves and reaches, or nothing.
struct TapeListPlan {
  bool refill = false;
  std::vector<std::uint64_t> rewrite;  // list rows, when not refilling
};
TapeListPlan plan_tape_list(bool full_refill, const std::vector<std::uint64_t>& shown_rows,
                            const std::vector<std::uint64_t>& model_rows, std::optional<std::uint64_t> prefixed_row,
                            std::optional<std::uint64_t> current_row);

// The block a double-click or Enter on a list row moves the tape to: none unless the row is
// visible, its block fits in 32 bits and a tape is inserted.
std::optional<std::uint32_t> tape_seek_block(const TapeRecorderModel& model, std::uint64_t row);

// A button shown pressed: Play while playing, Pause while paused.
bool tape_button_pressed(const TapeRecorderModel& model, std::uint8_t button);

// A button's label as a tooltip: without its "&".
std::string tape_tooltip(std::uint8_t button);

}  // namespace plena::frontend::win32
