/*
 * Composes one raster line of the picture into the back buffer, from the registers and video
 * memory as they stand at the call. draw_line places the line, fills the borders, picks the mode
 * and writes the 256 active pixels; outside the text modes it then lets draw_sprites paint over
 * them. Sprite evaluation also updates the status byte, so a line has an effect beyond its pixels,
 * while lines that return early leave the status alone. Video memory addresses are wrapped to 16
 * KB, so no register value can index past the array.
 */
#include <algorithm>

#include "cores/msx/tms9918.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::size_t active_width = 256;

// The eight pixels of a pattern byte, its set bits in fg and its clear bits in bg.
inline void put_pattern(std::uint32_t* at, std::uint32_t bits, std::uint32_t fg, std::uint32_t bg) {
#pragma GCC unroll 8
  for (std::uint32_t x = 0; x < 8; ++x) {
    at[x] = (bits & (0x80u >> x)) != 0 ? fg : bg;
  }
}

}  // namespace

void Tms9918::draw_line(std::uint32_t line) {
  const std::int64_t row = std::int64_t{params_.border_top} + line - display_line;
  if (row < 0 || row >= height_) {
    return;
  }
  std::uint32_t* out = back_.data() + static_cast<std::size_t>(row) * width_;
  const std::uint8_t backdrop = registers[7] & 15;
  const std::uint32_t m1 = (registers[1] >> 4) & 1;
  if (line < display_line || line >= display_line + 192 || (registers[1] & 0x40) == 0 || m1 != 0) {
    std::fill_n(out, width_, palette_[backdrop]);
    // Only a text line goes on from here; with the display off or outside the 192 active lines the
    // backdrop is the whole line and no sprite is evaluated.
    if (line < display_line || line >= display_line + 192 || (registers[1] & 0x40) == 0) {
      return;
    }
  } else {
    // The graphics modes draw all 256 pixels of the active area; only the borders are left.
    std::fill_n(out, params_.border_left, palette_[backdrop]);
    std::fill_n(out + params_.border_left + active_width, params_.border_right, palette_[backdrop]);
  }
  const std::uint32_t y = line - display_line;
  std::uint32_t* active = out + params_.border_left;
  const std::uint32_t m2 = (registers[1] >> 3) & 1;
  const std::uint32_t m3 = (registers[0] >> 1) & 1;
  const std::uint32_t mode = m1 + 2 * m3 + 4 * m2;
  const auto colour = [&](std::uint32_t c) { return palette_[c == 0 ? backdrop : c]; };
  const std::uint32_t h = y >> 6;
  const std::uint32_t pattern_base = m3 != 0 ? (registers[4] & 4u) << 11 : (registers[4] & 7u) << 11;
  const std::uint32_t colour_mask = ((registers[3] & 0x7Fu) << 3) | 7;
  // Clear mask bits make the three 64-line thirds share their tables. At y = 70, name 5 gives
  // index 0x105; with all mask bits set its pattern row is at offset 0x105 * 8 + 6 = 0x82E, but
  // with the low two bits of register 4 clear it is at 5 * 8 + 6 = 0x2E.
  const std::uint32_t pattern_mask = ((registers[4] & 3u) << 8) | (((registers[3] << 3) | 7u) & 0xFF);
  const auto name_at = [&](std::uint32_t column) {
    return vram[(((registers[2] & 0xFu) << 10) + (y >> 3) * 32 + column) & 0x3FFF];
  };
  if (m1 != 0) {
    // Text modes: 40 columns of 6 pixels, 6 pixels in from the left of the active area.
    std::fill_n(active, active_width, palette_[backdrop]);
    const std::uint32_t fg = colour(registers[7] >> 4);
    const std::uint32_t bg = palette_[backdrop];
    for (std::uint32_t column = 0; column < 40; ++column) {
      std::uint32_t* at = active + 6 + column * 6;
      if (mode == 5 || mode == 7) {
        std::fill_n(at, 4, fg);
        std::fill_n(at + 4, 2, bg);
        continue;
      }
      const std::uint8_t name = vram[(((registers[2] & 0xFu) << 10) + (y >> 3) * 40 + column) & 0x3FFF];
      const std::uint32_t index = mode == 3 ? ((h << 8) | name) & pattern_mask : name;
      const std::uint8_t bits = vram[((pattern_base | (y & 7)) + index * 8) & 0x3FFF];
      for (std::uint32_t x = 0; x < 6; ++x) {
        at[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
      }
    }
    return;
  }
  for (std::uint32_t column = 0; column < 32; ++column) {
    const std::uint32_t name = name_at(column);
    const std::uint32_t index = (h << 8) | name;
    std::uint32_t* at = active + column * 8;
    if (mode == 4 || mode == 6) {
      const std::uint32_t base = mode == 4 ? pattern_base + name * 8 : pattern_base + (index & pattern_mask) * 8;
      // A byte holds two blocks side by side, each four lines high, so a row of names uses two of
      // the eight bytes: y = 13 is in name row 1 and takes byte 3.
      const std::uint8_t byte = vram[(base + ((y >> 2) & 7)) & 0x3FFF];
      std::fill_n(at, 4, colour(byte >> 4));
      std::fill_n(at + 4, 4, colour(byte & 15));
      continue;
    }
    std::uint8_t bits = 0;
    std::uint8_t colours = 0;
    if (mode == 2) {
      const std::uint32_t colour_base = (registers[3] & 0x80u) << 6;
      colours = vram[(colour_base + (index & colour_mask) * 8 + (y & 7)) & 0x3FFF];
      bits = vram[(pattern_base + (index & pattern_mask) * 8 + (y & 7)) & 0x3FFF];
    } else {
      bits = vram[(pattern_base | name * 8 | (y & 7)) & 0x3FFF];
      // One colour byte serves eight consecutive names: name 0x41 takes byte 8.
      colours = vram[((registers[3] << 6) | (name >> 3)) & 0x3FFF];
    }
    put_pattern(at, bits, colour(colours >> 4), colour(colours & 15));
  }
  draw_sprites(y, active);
}

void Tms9918::draw_sprites(std::uint32_t y, std::uint32_t* active) {
  const std::uint32_t size = (registers[1] & 0x02) != 0 ? 16 : 8;
  const std::uint32_t magnify = registers[1] & 0x01;
  const std::uint32_t shown = size << magnify;
  // Per position of the line: bit 0 covered by some sprite, bit 1 drawn.
  std::array<std::uint8_t, active_width> cover{};
  bool collision = false;
  std::uint32_t on_line = 0;
  std::uint32_t stop = 31;
  bool fifth = false;
  for (std::uint32_t i = 0; i < 32; ++i) {
    const std::uint32_t entry = ((registers[5] << 7) + 4 * i) & 0x3FFC;
    const std::uint8_t sprite_y = vram[entry];
    if (sprite_y == 208) {
      stop = i;
      break;
    }
    const std::uint32_t row = (y - sprite_y - 1) & 255;
    if (row >= shown) {
      continue;
    }
    if (on_line == 4) {
      fifth = true;
      stop = i;
      break;
    }
    ++on_line;
    const std::uint8_t sprite_colour = vram[entry + 3];
    std::int32_t left = vram[entry + 1];
    if ((sprite_colour & 0x80) != 0) {
      left -= 32;
    }
    const std::uint32_t name = vram[entry + 2] & (size == 16 ? 0xFC : 0xFF);
    const std::uint32_t address = (((registers[6] & 7u) << 11) | (row >> magnify)) + name * 8;
    const std::uint32_t bits = vram[address & 0x3FFF] << 8 | (size == 16 ? vram[(address + 16) & 0x3FFF] : 0);
    const std::uint32_t ink = sprite_colour & 15;
    for (std::uint32_t bit = 0; bit < size; ++bit) {
      if ((bits & (0x8000 >> bit)) == 0) {
        continue;
      }
      for (std::uint32_t half = 0; half <= magnify; ++half) {
        const std::int32_t x = left + static_cast<std::int32_t>((bit << magnify) + half);
        if (x < 0 || x >= static_cast<std::int32_t>(active_width)) {
          continue;
        }
        std::uint8_t& at = cover[static_cast<std::size_t>(x)];
        // Transparent sprites (ink 0) collide too, but leave bit 1 clear so that a later sprite
        // can still show at this position.
        collision = collision || (at & 1) != 0;
        at |= 1;
        if (ink != 0 && (at & 2) == 0) {
          active[x] = palette_[ink];
          at |= 2;
        }
      }
    }
  }
  if (collision) {
    status |= 0x20;
  }
  // Once bit 6 is set, the sprite number beside it stays frozen until the bit is cleared. Before
  // that, the low five bits follow the sprite at which each evaluated line stopped, 31 if none.
  if ((status & 0x40) == 0) {
    if (fifth && (status & 0x80) == 0) {
      status = static_cast<std::uint8_t>((status & 0x20) | 0x40 | stop);
    } else {
      status = static_cast<std::uint8_t>((status & 0xE0) | stop);
    }
  }
}

}  // namespace plena::cores::msx
