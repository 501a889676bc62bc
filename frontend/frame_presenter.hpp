#pragma once
#include <SDL3/SDL.h>

#include <cstdint>
#include <vector>

#include "frontend/color_adjust.hpp"
#include "session/video_frame.hpp"

namespace plena::frontend {

// The two streaming textures of the emulated picture: the frame shown now and the one
// before it, which frame blending mixes in against flicker.
class FramePresenter {
 public:
  FramePresenter() = default;
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // Brings the frame into `current`; false when there is nothing to draw: an empty or
  // absurd size, fewer bytes than its rows, a pitch shorter than a row, or a pixel
  // format that is neither XRGB8888 nor RGB565.
  bool upload(SDL_Renderer* renderer, const VideoFrame& frame);
  void draw(SDL_Renderer* renderer, const SDL_FRect* source, const SDL_FRect* destination) const;
  // A blended frame must not mix with one from before a machine change or a switch.
  void forget_previous() noexcept { has_previous = false; }
  void set_blend(bool on) noexcept;
  void set_scale_mode(std::uint8_t mode) noexcept;
  // Drops both textures, for a renderer that is about to go.
  void release() noexcept;

  SDL_Texture* current = nullptr;
  SDL_Texture* previous = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t format = 0;
  std::uint64_t last_frame = 0;
  bool has_previous = false;
  bool blend = false;
  std::uint8_t scale_mode = 0;  // 0 nearest, 1 linear
  ColorAdjust color;
  std::vector<std::uint8_t> scratch;
};

// The scanline effect: a column one pixel wide, stretched over the picture, that darkens
// every second picture line.
struct CrtOverlay {
  explicit CrtOverlay(std::uint8_t crt_mode) : mode(crt_mode) {}
  ~CrtOverlay();
  CrtOverlay(const CrtOverlay&) = delete;
  CrtOverlay& operator=(const CrtOverlay&) = delete;

  // Makes sure the texture fits a picture drawn `output_height` pixels tall that shows
  // `lines` picture lines.
  void build(SDL_Renderer* renderer, int output_height, int lines);

  std::uint8_t mode = 0;  // 0 off, 1 fallback, 2 full
  SDL_Texture* texture = nullptr;
  int height = 0;
  int lines = 0;
};

// The alpha of row `row` of a scanline column `height` rows tall over `lines` lines.
std::uint8_t scanline_alpha(int row, int height, int lines) noexcept;

// Rounded corners drawn over the picture in full screen.
struct CornerMask {
  CornerMask() = default;
  ~CornerMask();
  CornerMask(const CornerMask&) = delete;
  CornerMask& operator=(const CornerMask&) = delete;

  void draw(SDL_Renderer* renderer, const SDL_FRect& destination);
  void release() noexcept;

  SDL_Texture* texture = nullptr;
  int size = 0;
};

// The corner's edge for a picture of that size: none (0) below 2 pixels.
int corner_size(float width, float height) noexcept;

}  // namespace plena::frontend
