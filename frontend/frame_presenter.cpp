/*
 * Puts machine frames on screen through SDL textures, with optional blending of two frames, and
 * builds the scanline and rounded-corner textures. upload() must come before draw(): it checks the
 * frame, recreates both textures when size or format changes, and swaps them on a new frame number
 * so that draw() has a previous picture. The overlay and the mask each keep a texture until its
 * measurements change. The textures belong to the renderer too, so they must be released before it
 * is destroyed.
 */
#include "frontend/frame_presenter.hpp"

#include <algorithm>
#include <cmath>

namespace plena::frontend {

namespace {

constexpr std::uint64_t size_limit = std::uint64_t{1} << 31;
constexpr std::uint8_t scanline_dark = 90;

std::uint64_t bytes_per_pixel(std::uint32_t format) {
  if (format == 1) return 4;
  if (format == 2) return 2;
  // Zero marks an unknown format, which upload() refuses.
  return 0;
}

void destroy(SDL_Texture*& texture) noexcept {
  if (texture) SDL_DestroyTexture(texture);
  texture = nullptr;
}

SDL_ScaleMode sdl_scale_mode(std::uint8_t mode) { return mode == 1 ? SDL_SCALEMODE_LINEAR : SDL_SCALEMODE_NEAREST; }

}  // namespace

FramePresenter::~FramePresenter() { release(); }

void FramePresenter::release() noexcept {
  destroy(current);
  destroy(previous);
  width = height = format = 0;
  last_frame = 0;
  has_previous = false;
}

void FramePresenter::set_blend(bool on) noexcept {
  if (blend == on) return;
  blend = on;
  // While blending is off `previous` is not refreshed, so it may hold an old picture; it counts
  // again only after the next swap.
  has_previous = false;
}

void FramePresenter::set_scale_mode(std::uint8_t mode) noexcept {
  scale_mode = mode;
  if (current) SDL_SetTextureScaleMode(current, sdl_scale_mode(mode));
  if (previous) SDL_SetTextureScaleMode(previous, sdl_scale_mode(mode));
}

bool FramePresenter::upload(SDL_Renderer* renderer, const VideoFrame& frame) {
  const std::uint64_t bpp = bytes_per_pixel(frame.pixel_format);
  // The limits keep the later casts to int in range, and the 64-bit products cannot wrap. A frame
  // 320 pixels wide in format 1 needs a pitch of at least 1280, and at 200 rows at least 256,000
  // bytes.
  if (frame.width == 0 || frame.height == 0 || frame.width >= size_limit || frame.height >= size_limit ||
      frame.pitch >= size_limit || bpp == 0 || frame.pitch < frame.width * bpp ||
      frame.pixels.size() < std::uint64_t{frame.pitch} * frame.height) {
    return false;
  }
  if (!current || frame.width != width || frame.height != height || frame.pixel_format != format) {
    const SDL_PixelFormat texture_format = frame.pixel_format == 2 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_XRGB8888;
    const auto make = [&] {
      SDL_Texture* texture = SDL_CreateTexture(renderer, texture_format, SDL_TEXTUREACCESS_STREAMING,
                                               static_cast<int>(frame.width), static_cast<int>(frame.height));
      if (texture) SDL_SetTextureScaleMode(texture, sdl_scale_mode(scale_mode));
      return texture;
    };
    destroy(current);
    destroy(previous);
    current = make();
    previous = make();
    width = frame.width;
    height = frame.height;
    format = frame.pixel_format;
    last_frame = 0;
    has_previous = false;
    // Only `current` is essential: without `previous` frames are drawn unblended. A null `current`
    // also makes the next upload try again, although the size is already recorded.
    if (!current) return false;
  }
  // A repeated frame number overwrites `current` without a swap, or the blend would mix a frame
  // with itself. For frames 1 and 2, the first swap finds `last_frame` 0 and leaves `has_previous`
  // false; the second makes frame 1 the previous picture.
  if (frame.frame != last_frame) {
    if (blend && previous) {
      std::swap(current, previous);
      has_previous = last_frame != 0;
    }
    last_frame = frame.frame;
  }
  const std::uint8_t* pixels = frame.pixels.data();
  // If the conversion fails, the frame's own pixels are shown. Either buffer is read with the
  // frame's pitch.
  if (!color.neutral() && convert_frame_colors(color, frame, scratch)) pixels = scratch.data();
  SDL_UpdateTexture(current, nullptr, pixels, static_cast<int>(frame.pitch));
  return true;
}

void FramePresenter::draw(SDL_Renderer* renderer, const SDL_FRect* source, const SDL_FRect* destination) const {
  if (!current) return;
  // The old frame is drawn opaque and the new one over it at 128 of 255, about half: 200 over 100
  // gives about 150.
  if (blend && previous && has_previous) {
    SDL_SetTextureBlendMode(previous, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(previous, 255);
    SDL_RenderTexture(renderer, previous, source, destination);
    SDL_SetTextureBlendMode(current, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(current, 128);
    SDL_RenderTexture(renderer, current, source, destination);
    return;
  }
  // Set at each draw, because the textures swap roles and keep the modes of an earlier blended
  // draw.
  SDL_SetTextureBlendMode(current, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(current, 255);
  SDL_RenderTexture(renderer, current, source, destination);
}

std::uint8_t scanline_alpha(int row, int height, int lines) noexcept {
  if (height <= 0) return 0;
  const std::uint64_t line = std::uint64_t(row) * std::uint64_t(lines) / std::uint64_t(height);
  return line % 2 ? scanline_dark : 0;
}

CrtOverlay::~CrtOverlay() { destroy(texture); }

void CrtOverlay::build(SDL_Renderer* renderer, int output_height, int picture_lines) {
  if (texture && height == output_height && lines == picture_lines) return;
  destroy(texture);
  if (picture_lines == 0 || output_height <= 0) return;
  // One pixel wide, to be stretched across the picture; the colour stays black and only the alpha
  // byte varies.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(output_height) * 4, 0);
  for (int i = 0; i < output_height; ++i)
    rows[static_cast<std::size_t>(i) * 4 + 3] = scanline_alpha(i, output_height, picture_lines);
  SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 1, output_height);
  // The texture stays null, so the next build tries again.
  if (!made) return;
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(made, SDL_SCALEMODE_NEAREST);
  SDL_UpdateTexture(made, nullptr, rows.data(), 4);
  texture = made;
  height = output_height;
  lines = picture_lines;
}

int corner_size(float width, float height) noexcept {
  const double m = std::min(width, height);
  if (m <= 0) return 0;
  // A shorter side of 480 gives 16.8, rounded to 17; a side of 40 gives 1, too small to round, so
  // there is no mask.
  const long n = std::lround(m * 0.035);
  return n < 2 ? 0 : static_cast<int>(n);
}

CornerMask::~CornerMask() { release(); }

void CornerMask::release() noexcept {
  destroy(texture);
  size = 0;
}

void CornerMask::draw(SDL_Renderer* renderer, const SDL_FRect& d) {
  const int n = corner_size(d.w, d.h);
  if (n == 0) return;
  if (!texture || size != n) {
    destroy(texture);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(n) * n * 4, 0);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // Distance from the pixel's centre to the arc's centre at (n, n), less the radius; the
        // added half spreads the edge over one pixel. With n = 10, pixel (0, 0) gives about 3.9
        // and is opaque, while (9, 9) is negative and clear.
        const double e = std::hypot(n - (x + 0.5), n - (y + 0.5)) - n + 0.5;
        mask[(static_cast<std::size_t>(y) * n + x) * 4 + 3] =
            static_cast<std::uint8_t>(std::lround(255.0 * std::clamp(e, 0.0, 1.0)));
      }
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, n, n);
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    SDL_UpdateTexture(texture, nullptr, mask.data(), n * 4);
    size = n;
  }
  // The one texture is drawn for the top left and mirrored for the others; half a turn equals both
  // flips.
  const float side = static_cast<float>(n);
  const SDL_FRect top_left{d.x, d.y, side, side};
  const SDL_FRect top_right{d.x + d.w - side, d.y, side, side};
  const SDL_FRect bottom_left{d.x, d.y + d.h - side, side, side};
  const SDL_FRect bottom_right{d.x + d.w - side, d.y + d.h - side, side, side};
  SDL_RenderTexture(renderer, texture, nullptr, &top_left);
  SDL_RenderTextureRotated(renderer, texture, nullptr, &top_right, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
  SDL_RenderTextureRotated(renderer, texture, nullptr, &bottom_left, 0.0, nullptr, SDL_FLIP_VERTICAL);
  SDL_RenderTextureRotated(renderer, texture, nullptr, &bottom_right, 180.0, nullptr, SDL_FLIP_NONE);
}

}  // namespace plena::frontend
