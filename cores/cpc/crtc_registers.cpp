/*
 * Sets the CRTC's starting state and answers its ports: writes pass through a mask for each
 * register, while reads depend on the variant in `type`.
 */
#include "cores/cpc/crtc.hpp"

namespace plena::cores::cpc {

// The registers are filled before reset(), which works out the addresses from R12 and R13.
void Crtc::power_on() {
  r.fill(0);
  r[0] = 63;
  r[3] = 0x8E;
  r[4] = 38;
  r[9] = 7;
  selected = 0;
  reset();
  ma = line_ma = next_line_ma = 0;
}

void Crtc::reset() {
  hcc = vcc = ra = 0;
  adjust_count = 0;
  in_adjust = false;
  hsync_count = vsync_count = 0;
  hsync = vsync = false;
  hdisp = vdisp = true;
  vscroll = 0;
  ma = line_ma = next_line_ma = start_address();
}

void Crtc::write_register(std::uint8_t value) {
  // R16 and R17 can be selected and read but have no mask, so a write to them is dropped here.
  if (selected >= write_masks.size()) {
    return;
  }
  std::uint8_t stored = value & write_masks[selected];
  // The HD6845S cannot run with a one-character line: a total of 0 behaves as 1.
  if (type == 0 && selected == 0 && stored == 0) {
    stored = 1;
  }
  r[selected] = stored;
}

std::uint8_t Crtc::read_register() const {
  const std::uint8_t s = selected & 0x1F;
  switch (type) {
    case 0: return s >= 12 && s <= 17 ? r[s] : 0;
    case 3:
      // Selections 0 to 7 mirror R8 to R15: 4 reads R12.
      if (s < 8) return r[s + 8];
      return s >= 12 && s <= 17 ? r[s] : 0;
    default: return 0;
  }
}

std::uint8_t Crtc::read_status() const {
  switch (type) {
    case 1: return vcc >= r[6] ? 0x20 : 0x00;
    case 3: return read_register();
    default: return 0xFF;
  }
}

}  // namespace plena::cores::cpc
