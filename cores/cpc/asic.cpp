/*
 * Keeps the register page of the Plus ASIC together with the state derived from it: 32 ready-made
 * RGB colours, the unlock progress and the pending DMA interrupts. Bytes from the CRTC select port
 * go through feed_unlock, which sets or clears `unlocked`; write does not test that flag. write
 * masks a value as its register requires, stores it and reports changes of PRI and SSCR.
 * render_sprites takes its colours from palette_colour, so palette bytes changed directly in the
 * page need update_colour before they show.
 */
#include "cores/cpc/asic.hpp"

#include <algorithm>

namespace plena::cores::cpc {

const std::array<std::uint16_t, 32> Asic::gate_array_inks = {
    0x666, 0x666, 0xF06, 0xFF6, 0x006, 0x0F6, 0x606, 0x6F6, 0x0F6, 0xFF6, 0xFF0, 0xFFF, 0x0F0, 0x0FF, 0x6F0, 0x6FF,
    0x006, 0xF06, 0xF00, 0xF0F, 0x000, 0x00F, 0x600, 0x60F, 0x066, 0xF66, 0xF60, 0xF6F, 0x060, 0x06F, 0x660, 0x66F,
};

void Asic::power_on() {
  page.fill(0);
  // The analogue inputs float high with nothing plugged in.
  for (std::uint16_t offset : {0x2808, 0x2809, 0x280A, 0x280B, 0x280C, 0x280E}) {
    page[offset] = 0x3F;
  }
  page[asic_reg::ivr] = 1;
  palette_colour.fill(0);
  dma = {};
  dma_int_pending = 0;
  last_int_source = 0;
  unlock_state = 0;
  unlocked = false;
  rmr2 = 0;
}

namespace {

// The bytes at positions 1 to 14 of the unlock sequence; 0xCD after them unlocks.
constexpr std::array<std::uint8_t, 15> unlock_sequence = {0x00, 0x00, 0xFF, 0x77, 0xB3, 0x51, 0xA8, 0xD4,
                                                          0x62, 0x39, 0x9C, 0x46, 0x2B, 0x15, 0x8A};

}  // namespace

// unlock_state is the position of the last byte accepted, and 0 means waiting for a zero to begin.
void Asic::feed_unlock(std::uint8_t value) {
  if (unlock_state == 0) {
    unlock_state = value == 0 ? 1 : 0;
    return;
  }
  // A byte sent twice is taken once: the sequence may be written with a repeated OUT.
  if (unlock_state > 14 || value == unlock_sequence[unlock_state]) {
    if (unlock_state > 14) unlock_state = 0;
    return;
  }
  // After the byte at position 14, 0xCD unlocks and any other value locks again; a repeat of that
  // byte has already returned above.
  if (unlock_state == 14) {
    unlock_state = 0;
    unlocked = value == 0xCD;
    return;
  }
  if (value == unlock_sequence[unlock_state + 1]) {
    ++unlock_state;
  } else {
    // A wrong byte starts the search over, but a zero may itself be the first byte of a new
    // sequence, so it counts as position 1.
    unlock_state = value == 0 ? 1 : 0;
  }
}

// `pen` indexes palette_colour unchecked and must be below 32. Ink 14 is 0x6F0: the low byte 0xF0
// holds red and blue, the high byte 0x06 green, which update_colour turns into 0xFF6600.
void Asic::set_ink(std::uint8_t pen, std::uint8_t ink) {
  const std::uint16_t value = gate_array_inks[ink & 0x1F];
  page[0x2400 + 2 * pen] = static_cast<std::uint8_t>(value);
  page[0x2401 + 2 * pen] = static_cast<std::uint8_t>(value >> 8);
  update_colour(pen);
}

void Asic::update_colour(unsigned entry) {
  const std::uint8_t red_blue = page[0x2400 + 2 * entry];
  const std::uint8_t green = page[0x2401 + 2 * entry] & 0x0F;
  const std::uint32_t r = red_blue >> 4;
  const std::uint32_t b = red_blue & 0x0F;
  // Multiplying by 0x11 repeats the 4-bit level in both halves of the byte, so 6 becomes 0x66 and
  // 15 becomes 0xFF.
  palette_colour[entry] = r * 0x110000 + green * 0x1100u + b * 0x11;
}

void Asic::update_colours() {
  for (unsigned entry = 0; entry < palette_colour.size(); ++entry) {
    update_colour(entry);
  }
}

int Asic::write(std::uint16_t offset, std::uint8_t value) {
  if (offset < 0x1000) {
    // A sprite pixel is a 4-bit pen, one per byte.
    page[offset] = value & 0x0F;
    return 0;
  }
  if (offset >= 0x2000 && offset < 0x2080) {
    const unsigned field = offset & 7;
    switch (field) {
      case 1:
        // X runs from -256 to 767: a high byte of 3 is the sign.
        page[offset] = (value & 3) == 3 ? 0xFF : value & 3;
        break;
      // Y has a single high bit, spread over the whole byte as the sign, so it runs from -256 to
      // 255.
      case 3: page[offset] = (value & 1) != 0 ? 0xFF : 0x00; break;
      case 0:
      case 2: page[offset] = value; break;
      // Offsets 4 to 7 of a sprite are one magnification register: a write to 0x2005 fills 0x2004
      // to 0x2007, and render_sprites reads the first of them.
      default: std::fill_n(page.begin() + (offset & ~7u) + 4, 4, static_cast<std::uint8_t>(value & 0x0F)); break;
    }
    return 0;
  }
  if (offset >= 0x2400 && offset < 0x2440) {
    page[offset] = (offset & 1) != 0 ? value & 0x0F : value;
    update_colour((offset - 0x2400u) / 2);
    return 0;
  }
  if (offset >= asic_reg::pri && offset <= asic_reg::ivr) {
    // Writing the value already held reports no change.
    if (page[offset] == value) return 0;
    page[offset] = value;
    return offset == asic_reg::pri ? 1 : offset == asic_reg::sscr ? 2 : 0;
  }
  if (offset >= asic_reg::dma && offset < asic_reg::dcsr) {
    page[offset] = value;
    return 0;
  }
  if (offset == asic_reg::dcsr) {
    // Bits 4 to 6 acknowledge interrupts, and a channel switched off loses its own as well: 0x40
    // for channel 0, 0x20 for 1, 0x10 for 2. With 0x60 pending, writing 0x23 clears 0x30, leaves
    // 0x40 pending and stores 0x43 plus the old bit 7.
    std::uint8_t cleared = value & 0x70;
    for (unsigned channel = 0; channel < 3; ++channel) {
      if ((value & (1u << channel)) == 0) cleared |= static_cast<std::uint8_t>(0x40 >> channel);
    }
    dma_int_pending &= static_cast<std::uint8_t>(~cleared);
    page[offset] = static_cast<std::uint8_t>((value & 7) | (page[offset] & 0x80) | dma_int_pending);
  }
  return 0;
}

void Asic::render_sprites(std::span<std::uint32_t> pixels, int x, int y) const {
  const int end = x + static_cast<int>(pixels.size());
  // Drawn from 15 down to 0, so a lower-numbered sprite ends up in front.
  for (int n = 15; n >= 0; --n) {
    const unsigned attributes = 0x2000 + 8 * static_cast<unsigned>(n);
    const unsigned magnification = page[attributes + 4];
    const unsigned mx = (magnification >> 2) & 3;
    const unsigned my = magnification & 3;
    // Codes 1, 2 and 3 magnify 1, 2 and 4 times; 0 in either direction hides the sprite.
    if (mx == 0 || my == 0) continue;
    const int sprite_y = static_cast<std::int16_t>(page[attributes + 3] << 8 | page[attributes + 2]);
    const unsigned row = (static_cast<unsigned>(y - sprite_y) & 0x1FF) >> (my - 1);
    if (row > 15) continue;
    const int sprite_x = static_cast<std::int16_t>(page[attributes + 1] << 8 | page[attributes]);
    const int width = 16 << (mx - 1);
    const int from = std::max(x, sprite_x);
    const int to = std::min(end, sprite_x + width);
    const std::uint8_t* pixel_row = page.data() + 256 * n + 16 * row;
    for (int px = from; px < to; ++px) {
      const std::uint8_t pen = pixel_row[static_cast<unsigned>(px - sprite_x) >> (mx - 1)];
      // Pen 0 is transparent; pens 1 to 15 use palette entries 17 to 31.
      if (pen != 0) pixels[static_cast<std::size_t>(px - x)] = palette_colour[16 + pen];
    }
  }
}

void Asic::load(std::span<const std::uint8_t> chunk) {
  // The last byte read is at 0x8F7, so 2296 bytes are the least that can be read in full.
  if (chunk.size() < 2296) return;
  // Taken before power_on clears it; it is needed at the end.
  const std::uint8_t source = last_int_source;
  power_on();
  for (unsigned i = 0; i < 0x800; ++i) {
    // The chunk packs two pixels in a byte, the left one in the high half.
    page[2 * i] = chunk[i] >> 4;
    page[2 * i + 1] = chunk[i] & 0x0F;
  }
  for (unsigned n = 0; n < 16; ++n) {
    const std::uint8_t* in = chunk.data() + 0x800 + 8 * n;
    const unsigned at = 0x2000 + 8 * n;
    // Going through write applies the sign extension and the copies of the magnification byte.
    write(static_cast<std::uint16_t>(at), in[0]);
    write(static_cast<std::uint16_t>(at + 1), in[1]);
    write(static_cast<std::uint16_t>(at + 2), in[2]);
    write(static_cast<std::uint16_t>(at + 3), in[3]);
    write(static_cast<std::uint16_t>(at + 4), in[4]);
  }
  for (unsigned i = 0; i < 64; ++i) {
    write(static_cast<std::uint16_t>(0x2400 + i), chunk[0x880 + i]);
  }
  std::copy_n(chunk.begin() + 0x8C0, 6, page.begin() + asic_reg::pri);
  std::uint8_t rmr2_source = chunk[0x8C6];
  // A nonzero value without 101 in its top three bits is replaced by the byte at 0x8F5. Only the
  // low five bits are kept: 0xB2 gives 0x12.
  if (rmr2_source != 0 && (rmr2_source & 0xE0) != 0xA0) rmr2_source = chunk[0x8F5];
  rmr2 = rmr2_source & 0x1F;
  std::copy_n(chunk.begin() + 0x8D0, 15, page.begin() + asic_reg::dma);
  page[asic_reg::dcsr] = chunk[0x8DF];
  dma_int_pending = chunk[0x8DF] & 0x70;
  for (unsigned c = 0; c < 3; ++c) {
    const std::uint8_t* in = chunk.data() + 0x8E0 + 7 * c;
    dma[c].repeat_count = static_cast<std::uint16_t>(in[0] | in[1] << 8);
    dma[c].loop_address = static_cast<std::uint16_t>(in[2] | in[3] << 8);
    dma[c].pause_count = static_cast<std::uint16_t>(in[4] | in[5] << 8);
    dma[c].prescale_count = in[6];
  }
  unlocked = chunk[0x8F6] != 0;
  unlock_state = chunk[0x8F7] > 14 ? 0 : chunk[0x8F7];
  last_int_source = source == 6 ? 6 : 0;
  update_colours();
}

}  // namespace plena::cores::cpc
