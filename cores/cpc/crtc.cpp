#include "cores/cpc/crtc.hpp"

namespace plena::cores::cpc {

void Crtc::step() {
  if (hsync) {
    ++hsync_count;
    std::uint8_t width = r[3] & 0x0F;
    if (width == 0 && (type == 2 || type == 3)) width = 16;
    if (hsync_count >= width) hsync = false;
  }
  if (hcc == r[0]) {
    hcc = 0;
    end_line();
  } else {
    ++hcc;
  }
  if (hcc == 0) {
    hdisp = true;
    ma = line_ma;
  } else {
    ma = (ma + 1) & 0x3FFF;
  }
  if (hcc == r[1]) {
    hdisp = false;
    if (((ra + vscroll) & 0x1F) == r[9]) next_line_ma = ma;
  }
  // Types 0 and 1 give no HSYNC at all for a width of 0; types 2 and 3 take it as 16.
  if (hcc == r[2] && !hsync && ((r[3] & 0x0F) != 0 || type == 2 || type == 3)) {
    hsync = true;
    hsync_count = 0;
  }
}

void Crtc::end_line() {
  if (vsync) {
    ++vsync_count;
    std::uint8_t width = 16;
    if (type == 0 || type == 3) {
      width = r[3] >> 4;
      if (width == 0) width = 16;
    }
    if (vsync_count >= width) vsync = false;
  }
  const auto new_frame = [this] {
    vcc = 0;
    ra = 0;
    adjust_count = 0;
    in_adjust = false;
    vdisp = true;
  };
  if (in_adjust) {
    ra = (ra + 1) & 0x1F;
    ++adjust_count;
    if (adjust_count >= r[5]) new_frame();
  } else if (ra == r[9]) {
    ra = 0;
    if (vcc != r[4]) {
      vcc = (vcc + 1) & 0x7F;
    } else if (r[5] != 0) {
      adjust_count = 0;
      in_adjust = true;
      vcc = (vcc + 1) & 0x7F;
    } else {
      new_frame();
    }
  } else {
    ra = (ra + 1) & 0x1F;
  }
  line_ma = next_line_ma;
  // The start address is reloaded on the first raster of a frame; the UM6845R reloads it
  // on every raster of that row.
  if (!in_adjust && vcc == 0 && (ra == 0 || type == 1)) {
    line_ma = next_line_ma = start_address();
  }
  if (ra == 0) {
    if (vcc == r[6]) vdisp = false;
    if (vcc == r[7] && !vsync) {
      vsync = true;
      vsync_count = 0;
    }
  }
}

}  // namespace plena::cores::cpc
