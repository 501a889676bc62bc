/*
 * Draws the picture as the beam passes and turns port writes and tape edges into beeper levels.
 * Time runs in T-states from the frame start: `catch_up` compares it with `next_due_`,
 * `catch_up_to` moves `next_chunk` forward, and `render_span` writes the chunks whose key in
 * `drawn_` no longer matches. Whatever changes the border or the screen bytes has to catch up
 * first, or chunks the beam has already passed would show the new value. `end_frame` draws what is
 * left and rewinds the cursor for the next frame.
 */
#include "cores/spectrum/ula.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

#include "cores/spectrum/spectrum_messages.hpp"

namespace plena::cores::spectrum {

namespace {

// Colours are 0x00RRGGBB. Index bit 0 is blue, bit 1 red, bit 2 green and bit 3 bright, so index 6
// is 0xC0C000 and index 14 is 0xFFFF00.
constexpr std::array<std::uint32_t, 16> palette{
    0x000000, 0x0000C0, 0xC00000, 0xC000C0, 0x00C000, 0x00C0C0, 0xC0C000, 0xC0C0C0,
    0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF,
};

std::uint32_t pixel_offset(std::uint32_t y) { return (y & 7) * 256 + (y & 0x38) * 4 + (y & 0xC0) * 32; }

// For each bitmap byte, its eight pixels as four pairs of ink masks, leftmost pixel in the
// low half: a chunk is then written as four 64-bit stores.
constexpr std::array<std::array<std::uint64_t, 4>, 256> make_pair_masks() {
  std::array<std::array<std::uint64_t, 4>, 256> masks{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned pair = 0; pair < 4; ++pair) {
      const std::uint64_t left = ((byte >> (7 - 2 * pair)) & 1u) != 0 ? 0xFFFFFFFFull : 0;
      const std::uint64_t right = ((byte >> (6 - 2 * pair)) & 1u) != 0 ? 0xFFFFFFFFull : 0;
      masks[byte][pair] = left | right << 32;
    }
  }
  return masks;
}

constexpr auto pair_masks = make_pair_masks();

std::uint64_t pair_of(std::uint32_t colour) { return colour | static_cast<std::uint64_t>(colour) << 32; }

// The copy avoids writing a 64-bit value through a pointer to 32-bit pixels, which the aliasing
// rules forbid.
void store_pair(std::uint32_t* out, std::uint64_t pair) { std::memcpy(out, &pair, sizeof pair); }

// What a chunk shows: a border colour with the top bit set, or the bitmap byte, the
// attribute and whether flash swaps it; no key has every bit set.
constexpr std::uint32_t border_key = 0x80000000u;
// Filling `drawn_` with this makes the first draw of each chunk write its pixels.
constexpr std::uint32_t nothing_drawn = 0xFFFFFFFFu;

// Border chunks [first, last) of a row, each written only when it shows another colour.
void fill_border(std::uint32_t* row, std::uint32_t* keys, std::uint32_t first, std::uint32_t last,
                 std::uint8_t border) {
  const std::uint32_t key = border_key | border;
  const std::uint64_t pair = pair_of(palette[border]);
  for (std::uint32_t c = first; c < last; ++c) {
    if (keys[c] != key) {
      keys[c] = key;
      std::uint32_t* out = row + c * 8;
      for (unsigned i = 0; i < 4; ++i) store_pair(out + 2 * i, pair);
    }
  }
}

}  // namespace

// Has to pass before the constructor runs, which dereferences `ula_model` unchecked. The null test
// comes first because the border limits are read from the model.
std::optional<std::string> Ula::check_params(const SpectrumConfig& config) {
  const UlaModel* model = config.ula_model;
  if (model == nullptr) {
    return std::string(msg::ula_model_unknown);
  }
  if (config.border_left > model->max_border_left || config.border_right > model->max_border_right ||
      config.border_top > model->max_border_top || config.border_bottom > model->max_border_bottom) {
    return fmt::format(msg::border_out_of_range, model->max_border_left, model->max_border_right, model->max_border_top,
                       model->max_border_bottom);
  }
  // Side borders are drawn in whole 8-pixel chunks; top and bottom borders are counted in lines
  // and may have any height up to their limit.
  if (config.border_left % 8 != 0 || config.border_right % 8 != 0) {
    return std::string(msg::border_not_multiple);
  }
  if (config.cpu_clock_hz == 0 || config.sample_rate == 0) {
    return std::string(msg::clock_or_rate_zero);
  }
  return std::nullopt;
}

// Members are set in declaration order, each from earlier ones. The beam covers two pixels per
// T-state, hence `border_left / 2` in `origin`. On a 48k with 224 T-states a line and borders of
// 48 at the top and left, `origin` is 14336 - 10752 - 24 = 3560.
Ula::Ula(const SpectrumConfig& config, const std::uint8_t* screen)
    : model(*config.ula_model),
      border_left(config.border_left),
      border_right(config.border_right),
      border_top(config.border_top),
      border_bottom(config.border_bottom),
      board(config.board),
      frame_length(model.frame_length()),
      width(border_left + 256 + border_right),
      height(border_top + 192 + border_bottom),
      chunks_per_line(width / 8),
      chunk_count(height * chunks_per_line),
      origin(model.display_start - model.tstates_per_line * border_top - border_left / 2),
      sampler(config.cpu_clock_hz, config.sample_rate,
              static_cast<std::uint64_t>(model.tstates_per_line) * (model.lines + 1)),
      pixels(static_cast<std::size_t>(width) * height, 0),
      screen_(screen),
      drawn_(chunk_count, nothing_drawn) {
  update_due();
}

// Draws one chunk without moving `next_chunk`.
void Ula::render_chunk(std::uint32_t k) {
  render_span(k / chunks_per_line, k % chunks_per_line, k % chunks_per_line + 1);
}

void Ula::render_span(std::uint32_t line, std::uint32_t first, std::uint32_t last) {
  // Most of a frame is what the last one showed: a chunk is written only when its key
  // changed, so a still picture costs a comparison per chunk.
  std::uint32_t* row = pixels.data() + static_cast<std::size_t>(line) * width;
  std::uint32_t* keys = drawn_.data() + static_cast<std::size_t>(line) * chunks_per_line;
  const std::uint32_t left = border_left / 8;
  const std::uint32_t right = left + 32;
  if (line < border_top || line >= border_top + 192) {
    fill_border(row, keys, first, last, border);
    return;
  }
  // Cuts the border off both ends of the span. With side borders of 48, `left` is 6 and `right` is
  // 38, so [0, 44) leaves [6, 38) for the bitmap; a span wholly inside one border ends up empty
  // and returns below.
  if (first < left) {
    const std::uint32_t stop = std::min(last, left);
    fill_border(row, keys, first, stop, border);
    first = stop;
  }
  if (last > right) {
    const std::uint32_t start = std::max(first, right);
    fill_border(row, keys, start, last, border);
    last = start;
  }
  if (first >= last) {
    return;
  }
  const std::uint32_t y = line - border_top;
  const std::uint8_t* bits = screen_ + pixel_offset(y) - left;
  // Attributes follow the 6144 bitmap bytes, 32 to a row, and eight picture lines share one row.
  const std::uint8_t* attributes = screen_ + 6144 + (y / 8) * 32 - left;
  // `flash_frames` runs from 0 to 31, so the colours change places every 16 frames.
  const bool flash_swapped = flash_frames > 15;
  for (std::uint32_t c = first; c < last; ++c) {
    const std::uint8_t attribute = attributes[c];
    const std::uint8_t byte = bits[c];
    const bool swap = (attribute & 0x80) != 0 && flash_swapped;
    // The swap bit is set only for flashing attributes, so other chunks keep their key when the
    // flash phase turns. Byte 0x0F with attribute 0xC7 gives 0xC70F, or 0x1C70F while swapped.
    const std::uint32_t key = byte | static_cast<std::uint32_t>(attribute) << 8 | (swap ? 0x10000u : 0u);
    if (keys[c] == key) {
      continue;
    }
    keys[c] = key;
    std::uint32_t ink = palette[((attribute >> 6) & 1) * 8 + (attribute & 7)];
    // Bits 3 to 6 taken together put the bright bit at 8: attribute 0x47 gives ink 15, white, and
    // paper 8, black.
    std::uint32_t paper = palette[(attribute >> 3) & 15];
    if (swap) {
      std::swap(ink, paper);
    }
    const std::uint64_t paper_pair = pair_of(paper);
    // Paper XOR (ink XOR paper) is ink where the mask is set and paper elsewhere, so no pixel
    // needs a branch.
    const std::uint64_t both = pair_of(ink ^ paper);
    const std::array<std::uint64_t, 4>& masks = pair_masks[byte];
    std::uint32_t* out = row + c * 8;
    for (unsigned pair = 0; pair < 4; ++pair) store_pair(out + 2 * pair, paper_pair ^ (both & masks[pair]));
  }
}

// A chunk is due once its four T-states have passed, and whole runs of a line are drawn at a time.
// With `t` 20 past `line_time`, `due` is 16 / 4 + 1 = 5, so columns 0 to 4 are drawn. The loop
// test keeps that subtraction from wrapping.
void Ula::catch_up_to(std::uint64_t t) {
  std::uint32_t line = next_chunk / chunks_per_line;
  std::uint32_t column = next_chunk % chunks_per_line;
  std::uint64_t line_time = origin + static_cast<std::uint64_t>(line) * model.tstates_per_line;
  while (line < height && line_time + column * 4 + 4 <= t) {
    // Columns up to `last` of this line are due.
    const std::uint64_t due = (t - line_time - 4) / 4 + 1;
    const auto last = static_cast<std::uint32_t>(std::min<std::uint64_t>(due, chunks_per_line));
    render_span(line, column, last);
    if (last < chunks_per_line) {
      column = last;
      break;
    }
    column = 0;
    ++line;
    line_time += model.tstates_per_line;
  }
  next_chunk = std::min(line * chunks_per_line + column, chunk_count);
  // The same as update_due, from the line and column at hand rather than by division.
  next_due_ = next_chunk < chunk_count ? line_time + column * 4 + 4 : UINT64_MAX;
}

// With `output` at 0 and no tape level this is 384, the level `power_on` sets. The highest sum,
// 14384, fits 16 bits.
std::int16_t Ula::beeper_value() const {
  int level = 0;
  if ((output & 0x10) != 0) {
    level += 12000;
  }
  if ((output & 0x08) == 0) {
    level += 384;
  }
  if (tape_level != 0 && tape_sound != 0) {
    level += 2000;
  }
  return static_cast<std::int16_t>(level);
}

void Ula::write_port_fe(std::uint8_t value, std::uint64_t t) {
  // Chunks the beam has passed must be drawn in the old border colour before it changes.
  catch_up(t);
  border = value & 7;
  output = value;
  sampler.set_level(t, beeper_value());
  // An issue 2 board reads the EAR input high while either output bit is set, an
  // issue 3 board only while EAR is; the +2A gate array never feeds the outputs back.
  const unsigned mask = board == UlaBoard::issue2 ? 3u : board == UlaBoard::issue3 ? 2u : 0u;
  // The shift brings output bits 3 and 4 down to bits 0 and 1. Writing 0x08 gives 0xFF on issue 2
  // but 0xBF on issue 3; the two differ in bit 6.
  ear_default = (mask & (value >> 3)) != 0 ? 0xFF : 0xBF;
}

void Ula::set_tape_level(std::uint8_t level, std::uint64_t t) {
  if (level == tape_level) {
    return;
  }
  tape_level = level;
  sampler.set_level(t, beeper_value());
}

void Ula::set_tape_sound(bool on, std::uint64_t t) {
  const std::uint8_t value = on ? 1 : 0;
  if (value == tape_sound) {
    return;
  }
  tape_sound = value;
  sampler.set_level(t, beeper_value());
}

std::uint8_t Ula::floating_bus(std::uint64_t t) const {
  if (!model.floating_bus) {
    return 0xFF;
  }
  // Models without a floating bus, whose start is 0 in the table, have returned already, so this
  // cannot wrap.
  const std::uint64_t s = model.floating_start - 2;
  if (t < s) {
    return 0xFF;
  }
  const std::uint64_t line = (t - s) / model.tstates_per_line;
  const std::uint64_t f = (t - s) % model.tstates_per_line;
  if (line > 191 || f > 127) {
    return 0xFF;
  }
  const auto y = static_cast<std::uint32_t>(line);
  const auto column = static_cast<std::uint32_t>(f / 8) * 2;
  // Each 8 T-states fetch two columns, bitmap then attribute for each. At 11 T-states past `s`,
  // `column` is 2 and the phase is 3, so the attribute of column 2 is on the bus.
  switch (f & 7) {
    case 2: return screen_[pixel_offset(y) + column];
    case 3: return screen_[6144 + (y / 8) * 32 + column];
    case 4: return screen_[pixel_offset(y) + column + 1];
    case 5: return screen_[6144 + (y / 8) * 32 + column + 1];
    default: return 0xFF;
  }
}

// Mode 0 asks only whether the pixel is white, normal or bright. Other modes want a non-black
// pixel the beam passed no more than one line's time ago; `t >= drawn` is tested first so that the
// difference cannot wrap.
bool Ula::light_at(std::int32_t x, std::int32_t y, std::uint64_t t, int mode) {
  if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width || static_cast<std::uint32_t>(y) >= height) {
    return false;
  }
  catch_up(t);
  const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + static_cast<std::uint32_t>(x)];
  if (mode == 0) {
    return p == 0xFFFFFF || p == 0xC0C0C0;
  }
  const std::uint64_t drawn =
      origin + static_cast<std::uint64_t>(y) * model.tstates_per_line + static_cast<std::uint32_t>(x) / 2;
  return p != 0 && t >= drawn && t - drawn <= model.tstates_per_line;
}

void Ula::end_frame() {
  catch_up(frame_length);
  next_chunk = 0;
  update_due();
  // Advanced after the last chunk is drawn, so one flash phase holds for the whole frame.
  flash_frames = static_cast<std::uint8_t>((flash_frames + 1) & 31);
  rows_read_last = rows_read;
  rows_read = 0;
  program_rows_last = program_rows;
  program_rows = 0;
  tape_loader_read_last = tape_loader_read;
  tape_loader_read = false;
  interrupt_key_wait_last = interrupt_key_wait;
  interrupt_key_wait = false;
  sampler.end_frame(frame_length);
}

// `pixels` and `drawn_` are left alone together, so the keys still describe what is shown.
// `tape_sound` keeps its setting too.
void Ula::power_on() {
  border = 0;
  output = 0;
  ear_default = 0xFF;
  flash_frames = 0;
  next_chunk = 0;
  tape_level = 0;
  rows_read = 0;
  rows_read_last = 0;
  program_rows = 0;
  program_rows_last = 0;
  tape_loader_read = false;
  tape_loader_read_last = false;
  interrupt_key_wait = false;
  interrupt_key_wait_last = false;
  sampler.reset();
  sampler.set_level(0, 384);
  update_due();
}

void Ula::after_load() {
  sampler.sanitize();
  // The border indexes the palette, so a loaded value must be brought back to 0 to 7 before
  // anything is drawn.
  border &= 7;
  flash_frames &= 31;
  if (next_chunk > chunk_count) {
    next_chunk = chunk_count;
  }
  // Each chunk is drawn from the memory and border as they now stand, including those the beam has
  // yet to reach.
  for (std::uint32_t k = 0; k < chunk_count; ++k) {
    render_chunk(k);
  }
  update_due();
}

}  // namespace plena::cores::spectrum
