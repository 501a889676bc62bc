#include <bit>
#include <cstring>

#include "cores/msx/v9938.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::uint32_t level(std::uint32_t v) { return (v * 255 + 3) / 7; }

// G7 sprites take their colours from this fixed table, not from the palette.
constexpr auto g7_sprite_colours = [] {
  constexpr std::array<std::array<std::uint32_t, 3>, 16> levels{{
      {0, 0, 0},
      {0, 0, 2},
      {3, 0, 0},
      {3, 0, 2},
      {0, 3, 0},
      {0, 3, 2},
      {3, 3, 0},
      {3, 3, 2},
      {7, 4, 2},
      {0, 0, 7},
      {7, 0, 0},
      {7, 0, 7},
      {0, 7, 0},
      {0, 7, 7},
      {7, 7, 0},
      {7, 7, 7},
  }};
  std::array<std::uint32_t, 16> table{};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    table[i] = level(levels[i][0]) << 16 | level(levels[i][1]) << 8 | level(levels[i][2]);
  }
  return table;
}();

// Sixteen pattern bits, most significant first, each made two.
std::uint32_t doubled(std::uint32_t bits) {
  std::uint32_t out = 0;
  for (std::uint32_t i = 0; i < 16; ++i) {
    if ((bits & (0x8000u >> i)) != 0) {
      out |= 0xC0000000u >> (2 * i);
    }
  }
  return out;
}

struct Taken {
  std::int32_t x = 0;
  std::uint32_t bits = 0;  // most significant bit at column x
  std::uint8_t colour = 0;
};

// One bit for each of the 256 columns, column 0 the most significant bit of the first word,
// lined up with the pattern bits of a sprite at x (column x in the most significant bit).
struct Columns {
  std::array<std::uint32_t, 8> words{};

  // The 32 columns from x, which lies from -32 to 255.
  std::uint32_t window(std::int32_t x) const {
    if (x < 0) {
      return x <= -32 ? 0 : words[0] >> -x;
    }
    const auto w = static_cast<std::size_t>(x >> 5);
    const std::uint64_t pair = std::uint64_t{words[w]} << 32 | (w + 1 < words.size() ? words[w + 1] : 0);
    return static_cast<std::uint32_t>(pair << (x & 31) >> 32);
  }
  // Marks the columns of bits, which hold none left of column 0 or right of column 255.
  void add(std::int32_t x, std::uint32_t bits) {
    if (x < 0) {
      words[0] |= x <= -32 ? 0 : bits << -x;
      return;
    }
    const auto w = static_cast<std::size_t>(x >> 5);
    const std::uint32_t shift = static_cast<std::uint32_t>(x) & 31;
    words[w] |= bits >> shift;
    if (shift != 0 && w + 1 < words.size()) {
      words[w + 1] |= bits << (32 - shift);
    }
  }
};

// `count` pairs of pixels from `out`, four pixels at a time where it can.
void fill_pairs(std::uint32_t* out, std::uint32_t count, const std::array<std::uint32_t, 2>& pair) {
  const std::array<std::uint32_t, 4> block{pair[0], pair[1], pair[0], pair[1]};
  std::uint32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    std::memcpy(out + 2 * i, block.data(), sizeof(block));
  }
  if (i < count) {
    std::memcpy(out + 2 * i, pair.data(), sizeof(pair));
  }
}

bool covers(const Taken& sprite, std::int32_t x) {
  const std::int32_t at = x - sprite.x;
  return at >= 0 && at < 32 && (sprite.bits & (0x80000000u >> at)) != 0;
}

}  // namespace

void V9938::draw_sprites_mode1(std::uint32_t y, std::uint32_t s, std::uint32_t* line) {
  const std::uint32_t size = (registers[1] & 0x02) != 0 ? 16 : 8;
  const std::uint32_t magnify = registers[1] & 0x01;
  const std::uint32_t shown = size << magnify;
  const bool tp = (registers[8] & 0x20) != 0;
  const std::uint32_t base = ((registers[11] & 3u) << 15) | (std::uint32_t{registers[5]} << 7);
  const std::uint32_t patterns = (registers[6] & 0x3Fu) << 11;
  // Per position: bit 0 covered by a sprite, bit 1 drawn.
  std::array<std::uint8_t, 256> cover{};
  std::int32_t collision = -1;
  std::uint32_t on_line = 0;
  std::uint32_t stop = 31;
  bool fifth = false;
  for (std::uint32_t i = 0; i < 32; ++i) {
    const std::uint32_t entry = (base + 4 * i) & 0x1FFFC;
    const std::uint8_t sprite_y = vram[entry];
    if (sprite_y == 208) {
      stop = i;
      break;
    }
    const std::uint32_t row = (s - sprite_y - 1) & 255;
    if (row >= shown) {
      continue;
    }
    const std::uint8_t colour = vram[entry + 3];
    const std::uint32_t ink = colour & 15;
    if (ink == 0 && !tp) {
      continue;
    }
    if (on_line == 4) {
      fifth = true;
      stop = i;
      break;
    }
    ++on_line;
    const std::int32_t left = vram[entry + 1] - ((colour & 0x80) != 0 ? 32 : 0);
    const std::uint32_t name = vram[entry + 2] & (size == 16 ? 0xFC : 0xFF);
    const std::uint32_t at = ((patterns | (row >> magnify)) + name * 8) & 0x1FFFF;
    const std::uint32_t bits = vram[at] << 8 | (size == 16 ? vram[(at + 16) & 0x1FFFF] : 0);
    for (std::uint32_t bit = 0; bit < size; ++bit) {
      if ((bits & (0x8000 >> bit)) == 0) {
        continue;
      }
      for (std::uint32_t half = 0; half <= magnify; ++half) {
        const std::int32_t x = left + static_cast<std::int32_t>((bit << magnify) + half);
        if (x < 0 || x >= 256) {
          continue;
        }
        std::uint8_t& mark = cover[static_cast<std::size_t>(x)];
        if ((mark & 1) != 0 && collision < 0) {
          collision = x;
        }
        mark |= 1;
        if (ink != 0 && (mark & 2) == 0) {
          line[2 * x] = line[2 * x + 1] = palette_rgb_[ink];
          mark |= 2;
        }
      }
    }
  }
  if (collision >= 0 && (status0 & 0x20) == 0) {
    status0 |= 0x20;
    collision_x = static_cast<std::uint16_t>(collision + 12);
    collision_y = static_cast<std::uint16_t>(y + 8);
  }
  if ((status0 & 0x40) == 0) {
    if (fifth && (status0 & 0x80) == 0) {
      status0 = static_cast<std::uint8_t>((status0 & 0x20) | 0x40 | stop);
    } else {
      status0 = static_cast<std::uint8_t>((status0 & 0xE0) | stop);
    }
  }
}

void V9938::draw_sprites_mode2(std::uint32_t y, std::uint32_t s, std::uint32_t m, std::uint32_t* line) {
  const std::uint32_t size = (registers[1] & 0x02) != 0 ? 16 : 8;
  const std::uint32_t magnify = registers[1] & 0x01;
  const std::uint32_t shown = size << magnify;
  const bool tp = (registers[8] & 0x20) != 0;
  const std::uint32_t attributes = ((registers[11] & 3u) << 15) | (std::uint32_t{registers[5]} << 7) | 0x7F;
  const std::uint32_t patterns = ((registers[6] & 0x3Fu) << 11) | 0x7FF;
  std::array<Taken, 8> taken{};
  std::uint32_t count = 0;
  std::int32_t ninth = -1;
  std::uint32_t stop = 31;
  // The scan, once for each way of reading video memory, so the choice is not made per byte.
  // The attribute entries lie within the mask's low seven bits, which are all set.
  const std::uint32_t entries = 0x1FE00 & attributes;
  const auto scan = [&](auto read) {
    for (std::uint32_t i = 0; i < 32; ++i) {
      const std::uint8_t sprite_y = read(entries | 4 * i);
      if (sprite_y == 216) {
        stop = i;
        break;
      }
      if (ninth >= 0) {
        continue;
      }
      const std::uint32_t row = (s - sprite_y - 1) & 255;
      if (row >= shown) {
        continue;
      }
      if (count == taken.size()) {
        ninth = static_cast<std::int32_t>(i);
        continue;
      }
      const std::uint32_t r = row >> magnify;
      const std::uint8_t colour = read((0x1FC00 | (16 * i + r)) & attributes);
      const std::uint32_t name = read(entries | (4 * i + 2)) & (size == 16 ? 0xFC : 0xFF);
      std::uint32_t bits = read(((name * 8 + r) | 0x1F800) & patterns) << 8;
      if (size == 16) {
        bits |= read(((name * 8 + r + 16) | 0x1F800) & patterns);
      }
      Taken& sprite = taken[count++];
      sprite.x = read(entries | (4 * i + 1)) - ((colour & 0x80) != 0 ? 32 : 0);
      sprite.bits = magnify != 0 ? doubled(bits) : bits << 16;
      sprite.colour = colour;
    }
  };
  // In G6 and G7 these addresses are interleaved.
  if (m == g6 || m == g7) {
    scan([this](std::uint32_t a) { return vram_linear(a); });
  } else {
    scan([this](std::uint32_t a) { return vram[a & 0x1FFFF]; });
  }
  if (ninth >= 0 && (status0 & 0xC0) == 0) {
    status0 = static_cast<std::uint8_t>((status0 & 0x20) | 0x40 | ninth);
  } else if ((status0 & 0x40) == 0) {
    status0 = static_cast<std::uint8_t>((status0 & 0xA0) | stop);
  }
  const auto collides = [tp](const Taken& sprite) {
    return (sprite.colour & 0x60) == 0 && ((sprite.colour & 15) != 0 || tp);
  };
  if (count > 1 && (status0 & 0x20) == 0) {
    std::int32_t leftmost = 256;
    for (std::uint32_t a = 0; a < count; ++a) {
      for (std::uint32_t b = a + 1; b < count; ++b) {
        const Taken* p = &taken[a];
        const Taken* q = &taken[b];
        if (!collides(*p) || !collides(*q)) {
          continue;
        }
        if (q->x < p->x) {
          std::swap(p, q);
        }
        const std::int32_t distance = q->x - p->x;
        if (distance > 31) {
          continue;
        }
        std::uint32_t overlap = p->bits & (q->bits >> distance);
        if (p->x < 0) {
          overlap = -p->x >= 32 ? 0 : overlap & (0xFFFFFFFFu >> -p->x);
        }
        if (overlap != 0) {
          leftmost = std::min(leftmost, p->x + std::countl_zero(overlap));
        }
      }
    }
    if (leftmost < 256) {
      status0 |= 0x20;
      collision_x = static_cast<std::uint16_t>(leftmost + 12);
      collision_y = static_cast<std::uint16_t>(y + 8);
    }
  }
  std::uint32_t first = 0;
  while (first < count && (taken[first].colour & 0x40) != 0) {
    ++first;
  }
  const bool fixed_palette = m == g7 && !(v9958() && (registers[25] & 0x08) != 0);
  // A sprite pixel fills two line pixels: the left and the right one.
  const auto pixels = [&](std::uint32_t c) -> std::array<std::uint32_t, 2> {
    if (fixed_palette) {
      return {g7_sprite_colours[c], g7_sprite_colours[c]};
    }
    if (m == g5) {
      return {palette_rgb_[c & 0x0C], palette_rgb_[c & 0x03]};
    }
    return {palette_rgb_[c], palette_rgb_[c]};
  };
  // Drawn from the first kept sprite on, each column by the first sprite that covers it:
  // the picture of drawing from the last one down, with every pixel written once.
  Columns covered{};
  for (std::uint32_t k = first; k < count; ++k) {
    const Taken& sprite = taken[k];
    const std::uint32_t own = sprite.colour & 15;
    if (own == 0 && !tp) {
      continue;
    }
    // Only the pattern bits over columns 0 to 255 are drawn.
    std::uint32_t bits = sprite.bits;
    if (sprite.x < 0) {
      bits = sprite.x <= -32 ? 0 : bits & (0xFFFFFFFFu >> -sprite.x);
    } else if (sprite.x > 256 - 32) {
      bits &= 0xFFFFFFFFu << (32 - (256 - sprite.x));
    }
    std::uint32_t shown = bits & ~covered.window(sprite.x);
    covered.add(sprite.x, bits);
    // Sprites right after this one with CC set mix their colours in where they cover it.
    const bool mixed = k + 1 < count && (taken[k + 1].colour & 0x40) != 0;
    if (!mixed) {
      // Runs of set bits, each a stretch of pixels in the sprite's own colours.
      const std::array<std::uint32_t, 2> plain = pixels(own);
      while (shown != 0) {
        const std::int32_t at = std::countl_zero(shown);
        const std::int32_t run = std::countl_one(shown << at);
        shown &= at + run == 32 ? 0 : 0xFFFFFFFFu >> (at + run);
        fill_pairs(line + 2 * (sprite.x + at), static_cast<std::uint32_t>(run), plain);
      }
      continue;
    }
    while (shown != 0) {
      const std::int32_t at = std::countl_zero(shown);
      shown &= ~(0x80000000u >> at);
      const std::int32_t x = sprite.x + at;
      std::uint32_t c = own;
      for (std::uint32_t j = k + 1; j < count && (taken[j].colour & 0x40) != 0; ++j) {
        if (covers(taken[j], x)) {
          c |= taken[j].colour & 15;
        }
      }
      fill_pairs(line + 2 * x, 1, pixels(c));
    }
  }
}

}  // namespace plena::cores::msx
