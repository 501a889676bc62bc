#pragma once
#include <algorithm>
#include <cstdint>

// What the two MSX video chips share of their geometry and line timing.
namespace plena::cores::msx {

inline constexpr std::uint32_t video_line_cycles = 1368;

// The parameters with their borders clamped: at most 32 columns a side, 24 rows top and bottom.
template <class Params>
Params clamp_borders(Params params) {
  params.border_left = std::min<std::uint32_t>(params.border_left, 32);
  params.border_right = std::min<std::uint32_t>(params.border_right, 32);
  params.border_top = std::min<std::uint32_t>(params.border_top, 24);
  params.border_bottom = std::min<std::uint32_t>(params.border_bottom, 24);
  return params;
}

struct LineOrFrameEnd {
  std::uint64_t when;
  bool line;  // else the frame end
};

// A line is drawn 258 master cycles into it while one is left before the frame's end.
constexpr LineOrFrameEnd next_line_or_frame_end(std::uint64_t frame_start, std::uint32_t next_line,
                                                std::uint32_t lines) {
  const std::uint64_t frame_end = frame_start + std::uint64_t{lines} * video_line_cycles;
  if (next_line < lines) {
    const std::uint64_t line_at = frame_start + std::uint64_t{next_line} * video_line_cycles + 258;
    if (line_at < frame_end) {
      return {line_at, true};
    }
  }
  return {frame_end, false};
}

}  // namespace plena::cores::msx
