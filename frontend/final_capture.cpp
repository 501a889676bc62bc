/*
 * Captures the drawn picture and hands it to write_capture with a record of its frame number,
 * size, CRC and scanline state. The pixels go from the renderer's surface through a conversion
 * into a VideoFrame, whose unused bytes are cleared before the CRC is taken. Each way out sets
 * `final_capture_result_`, and failures go through one helper.
 */
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "frontend/frontend_messages.hpp"
#include "frontend/host_window.hpp"
#include "tools/capture.hpp"
#include "tools/headless_run.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

std::string crt_word(const CrtOverlay* overlay) {
  if (overlay && overlay->mode == 1) return "fallback";
  if (overlay && overlay->mode == 2) return "full";
  return "off";
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const noexcept { SDL_DestroySurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

// The picture as the window shows it, read back from the renderer: colour adjustment,
// blending and scanlines included.
void HostWindow::capture_final(const VideoFrame* frame) {
  // Without a prefix no capture was asked for, which counts as success.
  if (!capture_prefix_) {
    final_capture_result_ = std::expected<void, WindowError>{};
    return;
  }
  const SDL_FRect& d = picture_layout_.destination;
  // The layout is in fractions of a pixel but reading takes whole ones, so position and size are
  // each rounded: 10.5 becomes 11.
  const SDL_Rect rect{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)),
                      static_cast<int>(std::lround(d.w)), static_cast<int>(std::lround(d.h))};
  const auto fail = [this](std::string text) {
    final_capture_result_ = std::unexpected(window_error(std::move(text)));
  };
  // Must run after drawing and before presenting, since SDL does not keep the back buffer's
  // contents past a present.
  Surface read(SDL_RenderReadPixels(renderer_, &rect));
  if (!read) return fail(std::string(msg::capture_read_failed) + SDL_GetError());
  Surface converted(SDL_ConvertSurface(read.get(), SDL_PIXELFORMAT_XRGB8888));
  if (!converted) return fail(std::string(msg::capture_convert_failed) + SDL_GetError());
  if (converted->w <= 0 || converted->h <= 0 || converted->pitch < 0) return fail(std::string(msg::capture_bad_size));

  VideoFrame image;
  image.width = static_cast<std::uint32_t>(converted->w);
  image.height = static_cast<std::uint32_t>(converted->h);
  image.pitch = static_cast<std::uint32_t>(converted->pitch);
  // Format 1 is the four-byte layout, matching the conversion above.
  image.pixel_format = 1;
  image.aspect = static_cast<double>(image.width) / static_cast<double>(image.height);
  image.frame = frame ? frame->frame : 0;
  // Counts whole rows with any padding, so the surface's pitch stays valid for the copy.
  const std::size_t bytes = std::size_t{image.pitch} * image.height;
  image.pixels.resize(bytes);
  if (bytes != 0) std::memcpy(image.pixels.data(), converted->pixels, bytes);
  // Renderers disagree on the unused fourth byte of XRGB8888 (some read back 0xFF); the
  // documented layout is the integer 0x00RRGGBB, so the CRC sees a zero there everywhere.
  const std::size_t row_bytes = std::size_t{image.width} * 4;
  for (std::size_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.pixels.data() + y * image.pitch;
    // Starts at byte 3 and steps by 4: a little-endian 0x00RRGGBB lies in memory as blue, green,
    // red, unused. Row padding is left alone.
    for (std::size_t x = 3; x < row_bytes; x += 4) row[x] = 0;
  }

  const std::string crt = crt_word(crt_overlay_.get());
  nlohmann::ordered_json record;
  record["frame"] = image.frame;
  record["width"] = image.width;
  record["height"] = image.height;
  record["video_crc32"] = fmt::format("{:08x}", cli::visible_frame_crc32(image));
  record["crt"] = crt;
  if (auto written = write_capture(*capture_prefix_, image, record); !written) return fail(written.error());
  std::filesystem::path json_path = *capture_prefix_;
  // Appended, so a prefix "shot.v1" gives "shot.v1.json" and keeps its dot.
  json_path += ".json";
  logger_.info(fmt::runtime(msg::capture_written), image.frame, crt, path_message_text(json_path));
  final_capture_result_ = std::expected<void, WindowError>{};
}

}  // namespace plena::frontend
