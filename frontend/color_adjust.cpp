/*
 * Applies the user's picture settings to a frame. `rebuild` folds brightness, contrast and gamma
 * into a table of 256 levels, and `convert_frame_colors` uses it for each pixel. Saturation mixes
 * the channels and cannot go into the table, so it is worked out first, on the unadjusted colours.
 */
#include "frontend/color_adjust.hpp"

#include <algorithm>
#include <cmath>

namespace plena::frontend {

namespace {

struct Rgb {
  int r, g, b;
};

// Moves each channel away from (or towards) the pixel's luma by the saturation factor.
Rgb saturate(Rgb c, int s) {
  // The weights add up to 1000. For (200, 100, 50) the luma is 124, and a factor of 50 gives (162,
  // 112, 87); 0 gives grey and 100 changes nothing.
  const int luma = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
  const auto channel = [&](int v) { return std::clamp(luma + (v - luma) * s / 100, 0, 255); };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

}  // namespace

std::array<std::uint8_t, 256> ColorAdjust::identity_levels() noexcept {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return table;
}

void ColorAdjust::rebuild(std::int32_t new_brightness, std::int32_t new_contrast, std::int32_t new_saturation,
                          std::int32_t new_gamma) {
  if (new_brightness == brightness && new_contrast == contrast && new_saturation == saturation && new_gamma == gamma) {
    return;
  }
  brightness = new_brightness;
  contrast = new_contrast;
  saturation = new_saturation;
  gamma = new_gamma;
  const double b = std::clamp(brightness, -50, 50);
  const double c = std::clamp(contrast, 50, 200);
  const double g = std::clamp(gamma, 50, 200);
  const double k = c / 100.0;
  const double offset = b * 255.0 / 100.0;
  const double exponent = 100.0 / g;
  for (int i = 0; i < 256; ++i) {
    // Contrast turns around 128: at 200 and neutral brightness and gamma, level 100 becomes 72.
    // Brightness then shifts by up to 127.5 either way.
    const double v = (i - 128) * k + 128.0 + offset;
    const double x = v > 255.0 ? 1.0 : std::max(v, 0.0) / 255.0;
    // The base is already limited to 0 to 1, so `pow` gets no negative number. A gamma of 200
    // gives the exponent 0.5, which lifts level 64 to 128.
    const double y = 255.0 * std::pow(x, exponent);
    levels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(std::clamp(y, 0.0, 255.0)));
  }
  effective_saturation = std::clamp(saturation, 0, 200);
}

bool convert_frame_colors(const ColorAdjust& color, const VideoFrame& frame, std::vector<std::uint8_t>& out) {
  // Counted in 64 bits so that the product cannot wrap. It covers the padding of the rows, which
  // is converted along with the pixels.
  const std::uint64_t n = std::uint64_t{frame.height} * frame.pitch;
  if (frame.pixels.size() < n) return false;
  if (frame.pixel_format != 1 && frame.pixel_format != 2) return false;
  out.resize(n);
  const int s = color.effective_saturation;
  const auto& lv = color.levels;
  const std::uint8_t* in = frame.pixels.data();
  std::uint8_t* o = out.data();
  if (frame.pixel_format == 2) {
    for (std::uint64_t i = 0; i + 1 < n; i += 2) {
      const unsigned word = in[i] | (unsigned{in[i + 1]} << 8);
      const unsigned r5 = word >> 11, g6 = (word >> 5) & 0x3F, b5 = word & 0x1F;
      // Repeating the top bits in the low ones stretches the range fully: 31 becomes 255 and 16
      // becomes 132.
      Rgb c{static_cast<int>((r5 << 3) | (r5 >> 2)), static_cast<int>((g6 << 2) | (g6 >> 4)),
            static_cast<int>((b5 << 3) | (b5 >> 2))};
      if (s != 100) c = saturate(c, s);
      const unsigned packed =
          ((unsigned{lv[c.r]} >> 3) << 11) | ((unsigned{lv[c.g]} >> 2) << 5) | (unsigned{lv[c.b]} >> 3);
      o[i] = static_cast<std::uint8_t>(packed);
      o[i + 1] = static_cast<std::uint8_t>(packed >> 8);
    }
    if (n % 2) o[n - 1] = in[n - 1];
    return true;
  }
  // Without saturation no channel needs its neighbours, so the bytes go through the table one by
  // one, the unused fourth included.
  if (s == 100) {
    for (std::uint64_t i = 0; i < n; ++i) o[i] = lv[in[i]];
    return true;
  }
  const std::uint64_t whole = n - n % 4;
  for (std::uint64_t i = 0; i < whole; i += 4) {
    // The bytes lie in memory as blue, green, red and unused.
    const Rgb c = saturate({in[i + 2], in[i + 1], in[i]}, s);
    o[i] = lv[c.b];
    o[i + 1] = lv[c.g];
    o[i + 2] = lv[c.r];
    o[i + 3] = in[i + 3];
  }
  std::copy(in + whole, in + n, o + whole);
  return true;
}

}  // namespace plena::frontend
