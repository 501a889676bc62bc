/*
 * Builds one scan line of the picture as 32-bit colours and places it in its row of back_.
 * draw_line fills the border, picks the routine for the mode and lets the sprite routines draw
 * over the result. The modes of 256 pixels write each pixel twice, so the modes share one line
 * width. The line is composed straight in the row when it fits and nothing scrolls; otherwise it
 * goes through line_, where scroll_line has to run after the picture is drawn and before the
 * sprites, which do not move with it.
 */
#include <algorithm>
#include <cstring>

#include "cores/msx/v9938.hpp"

namespace plena::cores::msx {

namespace {

// Scales 0-7 to 0-255, with + 3 to round to nearest: 4 gives 1023 / 7 = 146.
constexpr std::uint32_t level(std::uint32_t v) { return (v * 255 + 3) / 7; }

// G7's byte colours: green in bits 7-5, red in bits 4-2, blue in bits 1-0 on four levels.
constexpr auto g7_colours = [] {
  std::array<std::uint32_t, 256> table{};
  constexpr std::array<std::uint32_t, 4> blue{0, 2, 4, 7};
  for (std::uint32_t c = 0; c < 256; ++c) {
    table[c] = level((c >> 2) & 7) << 16 | level(c >> 5) << 8 | level(blue[c & 3]);
  }
  return table;
}();

std::uint32_t yjk_level(std::int32_t v) { return static_cast<std::uint32_t>((v * 255 + 15) / 31); }

// Two's complement in six bits: 0x1F is 31, 0x20 is -32 and 0x3F is -1.
std::int32_t signed6(std::uint32_t v) { return static_cast<std::int32_t>(v & 0x3F) - ((v & 0x20) != 0 ? 64 : 0); }

// Every mode number but these shows the border across the line.
bool picture_mode(std::uint32_t mode) {
  switch (mode) {
    case V9938::g1:
    case V9938::t1:
    case V9938::mc:
    case V9938::g2:
    case V9938::g3:
    case V9938::t2:
    case V9938::g4:
    case V9938::g5:
    case V9938::g6:
    case V9938::g7: return true;
    default: return false;
  }
}

bool bitmap(std::uint32_t mode) {
  return mode == V9938::g4 || mode == V9938::g5 || mode == V9938::g6 || mode == V9938::g7;
}

}  // namespace

std::uint32_t V9938::border_color(std::uint32_t x) const noexcept {
  const std::uint32_t m = mode();
  if (m == g5) {
    // Register 7 holds two 2-bit colours here: 0x06 gives colour 1 in even columns and 2 in odd
    // ones.
    return palette_rgb_[((x & 1) != 0 ? registers[7] : registers[7] >> 2) & 3];
  }
  if (m == g7 && !(v9958() && (registers[25] & 0x08) != 0)) {
    return g7_colours[registers[7]];
  }
  return palette_rgb_[registers[7] & 15];
}

void V9938::draw_line(std::uint32_t line) {
  const std::int64_t row = std::int64_t{params_.border_top} + line - (lines == 313 ? 69 : 42);
  if (row < 0 || row >= height_) {
    return;
  }
  std::uint32_t* out = back_.data() + static_cast<std::size_t>(row) * width_;
  const std::uint32_t even = border_color(0);
  const std::uint32_t odd = border_color(1);
  // Columns from..to of the row in the border colour; `from` is even. Four pixels go at a
  // time: a whole border row is a good share of what a frame writes.
  const std::array<std::uint32_t, 4> block{even, odd, even, odd};
  const auto border = [&](std::int64_t from, std::int64_t to) {
    std::int64_t x = from;
    for (; x + 4 <= to; x += 4) {
      std::memcpy(out + x, block.data(), sizeof(block));
    }
    for (; x < to; ++x) {
      out[x] = (x & 1) != 0 ? odd : even;
    }
  };
  const std::uint32_t m = mode();
  const std::uint32_t active = (registers[9] & 0x80) != 0 ? 212 : 192;
  if (line < display_line || line >= display_line + active || (registers[1] & 0x40) == 0 || !picture_mode(m)) {
    border(0, width_);
    return;
  }
  // The low four bits of register 18 act as a signed shift in steps of two output pixels: 0 gives
  // 7 * 2 - 14 = 0, 1 gives -2, 7 gives -14, 8 gives +16 and 15 gives +2.
  const std::int64_t start = 2 * (std::int64_t{params_.border_left} + ((registers[18] & 15) ^ 7)) - 14;
  // A line that lies whole inside the row is composed in place; one cut by the row's edge,
  // or one the V9958 still scrolls, first in a line buffer.
  const bool in_place = start >= 0 && start + line_pixels <= width_ && !scrolls(m);
  std::uint32_t* composed = in_place ? out + start : line_.data();
  const std::uint32_t y = line - display_line;
  const std::uint32_t s = (y + registers[23]) & 255;
  const bool sprites = (registers[8] & 0x02) == 0;
  switch (m) {
    case g1:
    case g2:
    case g3:
    case mc:
      draw_character_line(m, y, s, composed);
      if (!in_place && v9958()) {
        scroll_line(m, 0, true);
      }
      if (sprites) {
        m == g3 ? draw_sprites_mode2(y, s, m, composed) : draw_sprites_mode1(y, s, composed);
      }
      break;
    case t1: draw_character_line(m, y, s, composed); break;
    case t2: draw_text2_line(y, s, composed); break;
    default: {
      const bool page = ((registers[9] & 0x04) == 0 || (status2 & 0x02) != 0) && blink_state == 0;
      // The upper bits ask for the highest page; draw_bitmap_line masks them with register 2. In
      // G4, register 2 = 0x1F masks with 0xFF and shows page 0, while 0x3F lets bit 8 through and
      // shows page 1 as long as page is true.
      const std::uint32_t n = s | (m == g4 || m == g5 ? 0x200 : 0) | (page ? 0x100 : 0);
      draw_bitmap_line(m, n, composed);
      if (!in_place && v9958()) {
        scroll_line(m, n, false);
      }
      if (sprites) {
        draw_sprites_mode2(y, s, m, composed);
      }
      break;
    }
  }
  // Cuts the line to the row: with start = -14, copying begins at line_[14]. Taking first as the
  // lower bound of last leaves an empty range, not a negative one, if nothing is visible.
  const std::int64_t first = std::clamp<std::int64_t>(start, 0, width_);
  const std::int64_t last = std::clamp<std::int64_t>(start + line_pixels, first, width_);
  border(0, first);
  if (!in_place) {
    std::copy(line_.begin() + (first - start), line_.begin() + (last - start), out + first);
  }
  border(last, width_);
}

void V9938::draw_character_line(std::uint32_t m, std::uint32_t y, std::uint32_t s, std::uint32_t* line) {
  const auto put = [line](std::uint32_t x, std::uint32_t colour) { line[2 * x] = line[2 * x + 1] = colour; };
  const std::uint32_t pattern_base = (std::uint32_t{registers[4]} << 11) & 0x1F800;
  if (m == t1) {
    const std::uint32_t bg = palette_rgb_[registers[7] & 15];
    const std::uint32_t fg = palette_rgb_[transparent(registers[7] >> 4)];
    std::fill_n(line, line_pixels, bg);
    for (std::uint32_t column = 0; column < 40; ++column) {
      // The name row comes from y but the pattern row from s, so register 23 shifts the lines
      // inside the cells without moving the names.
      const std::uint32_t name = vram[((std::uint32_t{registers[2]} << 10) + (y >> 3) * 40 + column) & 0x1FFFF];
      const std::uint8_t bits = vram[pattern_base | name * 8 | (s & 7)];
      for (std::uint32_t x = 0; x < 6; ++x) {
        put(9 + column * 6 + x, (bits & (0x80 >> x)) != 0 ? fg : bg);
      }
    }
    return;
  }
  // The mask clears the low five bits, so adding a column up to 31 stays inside the 128 KB.
  const std::uint32_t name_base = ((std::uint32_t{registers[2]} << 10) + (s >> 3) * 32) & 0x1FFE0;
  const std::uint32_t colour_table = (std::uint32_t{registers[10]} << 14) | (std::uint32_t{registers[3]} << 6);
  for (std::uint32_t column = 0; column < 32; ++column) {
    const std::uint32_t name = vram[name_base + column];
    const std::uint32_t x0 = column * 8;
    if (m == mc) {
      // A byte is two blocks of colour, 4 pixels wide and 4 lines high, hence s >> 2.
      const std::uint8_t byte = vram[pattern_base | name * 8 | ((s >> 2) & 7)];
      const std::uint32_t left = palette_rgb_[transparent(byte >> 4)];
      const std::uint32_t right = palette_rgb_[transparent(byte & 15)];
      for (std::uint32_t x = 0; x < 4; ++x) {
        put(x0 + x, left);
        put(x0 + 4 + x, right);
      }
      continue;
    }
    std::uint8_t bits = 0;
    std::uint8_t colours = 0;
    if (m == g1) {
      bits = vram[pattern_base | name * 8 | (s & 7)];
      // One colour byte serves eight names: name 65 uses byte 8.
      colours = vram[(colour_table & 0x1FFC0) | (name >> 3)];
    } else {
      // Each 64 lines can have 256 patterns of their own: s = 70 and name 5 give index 261. The
      // masks from registers 3 and 4 can drop the upper bits, and parts of the screen then share
      // entries, here entry 5.
      const std::uint32_t index = ((s >> 6) << 8) | name;
      const std::uint32_t colour_mask = ((registers[3] & 0x7Fu) << 3) | 7;
      const std::uint32_t pattern_mask = ((registers[4] & 3u) << 8) | 0xFF;
      colours = vram[(((colour_table & 0x1E000) | (s & 7)) + (index & colour_mask) * 8) & 0x1FFFF];
      bits = vram[((((std::uint32_t{registers[4]} << 11) & 0x1E000) | (s & 7)) + (index & pattern_mask) * 8) & 0x1FFFF];
    }
    const std::uint32_t fg = palette_rgb_[transparent(colours >> 4)];
    const std::uint32_t bg = palette_rgb_[transparent(colours & 15)];
    std::uint32_t* out = line + 2 * x0;
    for (std::uint32_t x = 0; x < 8; ++x, out += 2) {
      out[0] = out[1] = (bits & (0x80 >> x)) != 0 ? fg : bg;
    }
  }
}

void V9938::draw_text2_line(std::uint32_t y, std::uint32_t s, std::uint32_t* line) {
  const std::uint32_t r = y >> 3;
  // The registers work as masks, not as bases added on: the low bits are all set, and the
  // addresses below have their high bits set so that the register decides them. Register 2 = 3
  // gives 0xFFF, a table at address 0.
  const std::uint32_t name_mask = ((std::uint32_t{registers[2]} << 10) & 0x1FC00) | 0x3FF;
  const std::uint32_t pattern_mask = ((std::uint32_t{registers[4]} << 11) & 0x1F800) | 0x7FF;
  const std::uint32_t blink_mask = ((registers[10] & 7u) << 14) + (std::uint32_t{registers[3]} << 6) + 0x3F;
  const std::uint32_t fg = palette_rgb_[transparent(registers[7] >> 4)];
  const std::uint32_t bg = palette_rgb_[registers[7] & 15];
  const std::uint32_t blink_fg = palette_rgb_[(registers[12] >> 4) != 0 ? registers[12] >> 4 : registers[12] & 15];
  const std::uint32_t blink_bg = palette_rgb_[registers[12] & 15];
  std::fill_n(line, line_pixels, bg);
  for (std::uint32_t column = 0; column < 80; ++column) {
    const std::uint32_t name = vram[((r * 80 + column) | 0x1F000) & name_mask];
    const std::uint8_t bits = vram[(((s & 7) | 0x1F800) + name * 8) & pattern_mask];
    bool blink = false;
    if (blink_state != 0) {
      // One bit for a column, ten bytes for a row: row 2, column 13 is byte 21, bit 0x04.
      const std::uint8_t flags = vram[(((column >> 3) + r * 10) | 0x1FE00) & blink_mask];
      blink = (flags & (0x80 >> (column & 7))) != 0;
    }
    const std::uint32_t on = blink ? blink_fg : fg;
    const std::uint32_t off = blink ? blink_bg : bg;
    for (std::uint32_t x = 0; x < 6; ++x) {
      line[18 + column * 6 + x] = (bits & (0x80 >> x)) != 0 ? on : off;
    }
  }
}

const V9938::BitmapPixels& V9938::bitmap_pixels(std::uint32_t m) const {
  BitmapPixels& table = bitmap_pixels_;
  const bool tp = (registers[8] & 0x20) != 0;
  // The table is built again only when one of these changes. Anything new it depends on has to
  // join this test, or old colours stay on screen. The reference handed back is to this one cache,
  // so a later call can change its contents.
  if (table.mode == m && table.backdrop == registers[7] && table.tp == tp && table.palette == palette_rgb_) {
    return table;
  }
  table.mode = m;
  table.backdrop = registers[7];
  table.tp = tp;
  table.palette = palette_rgb_;
  // The sixteen colours with colour 0 made transparent.
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t c = 0; c < 16; ++c) {
    colours[c] = palette_rgb_[transparent(c)];
  }
  // Colour 0 shows the border of its own column, which alternates in G5.
  std::array<std::array<std::uint32_t, 4>, 2> pair{};
  for (std::uint32_t parity = 0; parity < 2; ++parity) {
    pair[parity] = {tp ? palette_rgb_[0] : border_color(parity), palette_rgb_[1], palette_rgb_[2], palette_rgb_[3]};
  }
  for (std::uint32_t b = 0; b < 256; ++b) {
    auto& pixels = table.bytes[b];
    switch (m) {
      case g4: pixels = {colours[b >> 4], colours[b >> 4], colours[b & 15], colours[b & 15]}; break;
      // Four 2-bit pixels, leftmost highest, taking even and odd columns in turn.
      case g5: pixels = {pair[0][b >> 6], pair[1][(b >> 4) & 3], pair[0][(b >> 2) & 3], pair[1][b & 3]}; break;
      case g6: pixels = {colours[b >> 4], colours[b & 15], 0, 0}; break;
      default: {
        const std::uint32_t c = g7_colours[b != 0 ? b : (tp ? 0 : registers[7])];
        pixels = {c, c, 0, 0};
        break;
      }
    }
  }
  return table;
}

void V9938::draw_bitmap_line(std::uint32_t m, std::uint32_t n, std::uint32_t* out) const {
  const std::uint32_t line = n & (std::uint32_t{registers[2]} * 8 + 7);
  if (v9958() && (registers[25] & 0x08) != 0 && (m == g6 || m == g7)) {
    draw_yjk_line(line, out);
    return;
  }
  const auto& bytes = bitmap_pixels(m).bytes;
  // A line never runs past the end of video memory: G4 and G5 lines are 128 bytes at
  // line × 128, and G6 and G7 take their even bytes from the first 64 KB and their odd
  // ones from the second, 128 of each at line × 128.
  const std::uint8_t* even = vram.data() + line * 128;
  if (m == g4 || m == g5) {
    for (std::uint32_t b = 0; b < 128; ++b) {
      std::memcpy(out + 4 * b, bytes[even[b]].data(), 4 * sizeof(std::uint32_t));
    }
    return;
  }
  // Stays in memory because draw_line sets no bit 9 of n in G6 and G7, so line is at most 511.
  const std::uint8_t* odd = even + 0x10000;
  for (std::uint32_t b = 0; b < 128; ++b) {
    std::memcpy(out + 4 * b, bytes[even[b]].data(), 2 * sizeof(std::uint32_t));
    std::memcpy(out + 4 * b + 2, bytes[odd[b]].data(), 2 * sizeof(std::uint32_t));
  }
}

void V9938::draw_yjk_line(std::uint32_t line, std::uint32_t* out) const {
  const std::uint32_t base = (line & 0x1FF) * 128;
  const bool yae = (registers[25] & 0x10) != 0;
  for (std::uint32_t g = 0; g < 64; ++g) {
    const std::uint32_t at = base + 2 * g;
    // Four bytes, one for each pixel, from the two halves in turn. The low three bits of the first
    // pair make K and those of the second pair J, so four pixels share them.
    const std::array<std::uint8_t, 4> b{vram[at], vram[0x10000 + at], vram[at + 1], vram[0x10000 + at + 1]};
    const std::int32_t k = signed6((b[1] & 7u) << 3 | (b[0] & 7u));
    const std::int32_t j = signed6((b[3] & 7u) << 3 | (b[2] & 7u));
    for (std::uint32_t p = 0; p < 4; ++p) {
      std::uint32_t colour = 0;
      // With yae set, bit 3 turns a pixel into a palette index; where it is clear, luma is even.
      if (yae && (b[p] & 0x08) != 0) {
        colour = palette_rgb_[b[p] >> 4];
      } else {
        const std::int32_t luma = b[p] >> 3;
        const std::int32_t red = std::clamp(luma + j, 0, 31);
        const std::int32_t green = std::clamp(luma + k, 0, 31);
        const std::int32_t sum = 5 * luma - 2 * j - k;
        // Rounds sum / 4 and clamps it to 0-31. Luma 16 with J = K = 0 gives sum 80 and blue 20.
        const std::int32_t blue = sum < -5 ? 0 : (sum >= 126 ? 31 : (sum + 2) / 4);
        colour = yjk_level(red) << 16 | yjk_level(green) << 8 | yjk_level(blue);
      }
      out[8 * g + 2 * p] = out[8 * g + 2 * p + 1] = colour;
    }
  }
}

bool V9938::scrolls(std::uint32_t m) const noexcept {
  if (!v9958()) {
    return false;
  }
  const bool two_pages = (registers[25] & 0x01) != 0 && (registers[2] & 0x20) != 0 && bitmap(m);
  return (registers[26] & 31) != 0 || (registers[27] & 7) != 0 || (registers[25] & 0x02) != 0 || two_pages;
}

void V9938::scroll_line(std::uint32_t m, std::uint32_t n, bool character) {
  if (!scrolls(m)) {
    return;
  }
  // Both counts are in output pixels: register 26 moves the picture left by 8 screen pixels a
  // step, register 27 moves it right by up to 7.
  const std::uint32_t coarse = (registers[26] & 31u) * 16;
  const std::uint32_t fine = (registers[27] & 7u) * 2;
  const std::uint32_t hidden = fine + ((registers[25] & 0x02) != 0 ? 16 : 0);
  const bool two_pages = (registers[25] & 0x01) != 0 && (registers[2] & 0x20) != 0 && bitmap(m);
  const std::uint32_t* second = line_.data();
  if (two_pages) {
    draw_bitmap_line(m, n & ~0x100u, other_line_.data());
    second = other_line_.data();
  }
  const std::uint32_t* first = line_.data();
  if ((registers[26] & 0x20) == 0) {
    std::swap(first, second);
  }
  for (std::uint32_t i = 0; i < line_pixels; ++i) {
    if (i < hidden) {
      scrolled_[i] = border_color(i);
      continue;
    }
    // Cannot go below zero, as hidden is at least fine. With coarse = 32 and fine = 6, column 6
    // shows pixel 32. The largest j is 496 + line_pixels - 1, so one further page is enough.
    const std::uint32_t j = coarse + i - fine;
    scrolled_[i] = j < line_pixels ? first[j] : second[j - line_pixels];
  }
  // Copied back because draw_line adds the sprites to line_ and takes the row from there.
  line_ = scrolled_;
  if (character) {
    for (std::uint32_t x = 0; x < line_pixels; x += 2) {
      line_[x + 1] = line_[x];
    }
  }
}

}  // namespace plena::cores::msx
