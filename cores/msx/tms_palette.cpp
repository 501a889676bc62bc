/*
 * Builds the 16-entry RGB palette from a fixed table of luminance and colour differences, scaling
 * the differences by the two saturations before conversion.
 */
#include <algorithm>
#include <cmath>

#include "cores/msx/tms9918.hpp"

namespace plena::cores::msx {

namespace {

struct Yuv {
  double y;
  double r_y;
  double b_y;
};

// The chip's colours as luminance and the two colour differences, on a 0-to-1 scale.
constexpr std::array<Yuv, 16> colours{{
    {0.00, 0.47, 0.47},
    {0.00, 0.47, 0.47},
    {0.53, 0.07, 0.20},
    {0.67, 0.17, 0.27},
    {0.40, 0.40, 1.00},
    {0.53, 0.43, 0.93},
    {0.47, 0.83, 0.30},
    {0.73, 0.00, 0.70},
    {0.53, 0.93, 0.27},
    {0.67, 0.93, 0.27},
    {0.73, 0.57, 0.07},
    {0.80, 0.57, 0.17},
    {0.47, 0.13, 0.23},
    {0.53, 0.73, 0.67},
    {0.80, 0.47, 0.47},
    {1.00, 0.47, 0.47},
}};

// Out-of-range results are expected here and are clamped: at full saturation colour 15 has a green
// of about 1.03, which becomes 255.
std::uint32_t channel(double value) {
  return static_cast<std::uint32_t>(std::clamp(std::round(value * 255.0), 0.0, 255.0));
}

}  // namespace

std::array<std::uint32_t, 16> make_tms_palette(std::uint32_t saturation_pr, std::uint32_t saturation_pb) {
  const double pr = std::min<std::uint32_t>(saturation_pr, 100) / 100.0;
  const double pb = std::min<std::uint32_t>(saturation_pb, 100) / 100.0;
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Yuv& c = colours[i];
    // The differences are stored around 0.5, so they are centred before scaling; a saturation of 0
    // leaves a grey of the entry's luminance. Percentages above 100 were already cut to 100.
    const double cr = (c.r_y - 0.5) * pr;
    const double cb = (c.b_y - 0.5) * pb;
    const double red = c.y + 1.402 * cr;
    const double green = c.y - 0.344 * cb - 0.714 * cr;
    const double blue = c.y + 1.772 * cb;
    palette[i] = channel(red) << 16 | channel(green) << 8 | channel(blue);
  }
  return palette;
}

}  // namespace plena::cores::msx
