/*
 * Draws the machine's frame into the renderer and turns the same frame into a BMP for a screenshot
 * file or the clipboard. draw_picture places the frame and keeps the result in picture_layout_,
 * which draw_crosshair_at_mouse later reads to relate the mouse to the picture, so a picture has
 * to be drawn first. Saving and copying both pass no_picture_yet, then frame_to_image, and report
 * through WindowServices; they work from the frame's pixels and do not read the renderer.
 */
#include <cmath>

#include <fmt/format.h>

#include "config/pointer_input.hpp"
#include "defs/ui_language.hpp"
#include "frontend/file_dialogs.hpp"
#include "frontend/host_window.hpp"
#include "frontend/screen_image.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

// Numbers are padded to four digits, so names run from -0001 to -9999 and the last one, -10000,
// has five.
constexpr int last_screenshot_number = 10000;

// A name that is there in any form, a dangling link included: never written through.
bool name_taken(const std::filesystem::path& path) {
  // A query that fails counts as free: the search stops at that name and write_file decides the
  // outcome, instead of every number being tried.
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

// The crop depends on full screen as well as the border preference. Drawing and image export both
// come through here, so they agree on what is visible.
ScreenCrop HostWindow::screen_crop(std::uint32_t frame_width, std::uint32_t frame_height,
                                   const config::UiPreferences& preferences) const {
  return video_.screen_crop(frame_width, frame_height, preferences.border, fullscreen_);
}

// Without a frame, or when the upload fails, the output is just cleared to black and
// picture_layout_ keeps its earlier values. A requested capture still runs then, so capture_final
// can be handed a null frame.
bool HostWindow::draw_picture(const VideoFrame* frame, const config::UiPreferences& preferences, bool capture) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const bool bars = !chrome_ && !fullscreen_;
  const bool uploaded = frame && presenter_.upload(renderer_, *frame);
  if (uploaded) {
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    SDL_GetRenderOutputSize(renderer_, &out_w, &out_h);
    SDL_GetWindowSize(window_, &win_w, &win_h);
    // Output pixels per window unit: an output 1440 high in a window 720 high gives 2.0. A window
    // of height 0 takes 1.0 and avoids the division.
    const float density = win_h > 0 ? static_cast<float>(out_h) / static_cast<float>(win_h) : 1.0f;
    const SDL_FRect area = picture_area(out_w, out_h, density, bars, preferences.toolbar, preferences.status_bar);

    const std::uint32_t W = frame->width;
    const std::uint32_t H = frame->height;
    const ScreenCrop crop = screen_crop(W, H, preferences);
    const double aspect = display_aspect(preferences.aspect, frame->aspect, W, H, visible_rect(crop, W, H));
    const PicturePlacement placed =
        fit_video_rect(area, W, H, aspect, crop, static_cast<std::uint8_t>(preferences.scaling));
    presenter_.draw(renderer_, &placed.source, &placed.destination);

    const long lines_rounded = std::lround(placed.source.h);
    // A negative source height stands for the whole frame, so the overlay is then built for H
    // lines.
    const int lines = lines_rounded < 0 ? static_cast<int>(H) : static_cast<int>(lines_rounded);
    const int height = static_cast<int>(std::lround(placed.destination.h));
    if (crt_overlay_ && crt_overlay_->mode != 0 && height > 0) {
      crt_overlay_->build(renderer_, height, lines);
      if (crt_overlay_->texture) SDL_RenderTexture(renderer_, crt_overlay_->texture, nullptr, &placed.destination);
    }
    picture_layout_ = PictureLayout{placed.source, placed.destination, density, W, H};
  }
  // The capture comes after the picture and its CRT overlay but before the corner mask, so rounded
  // corners are not in the captured image.
  if (capture) capture_final(frame);
  if (!uploaded) return false;
  if (preferences.rounded_corners && fullscreen_) corner_mask_.draw(renderer_, picture_layout_.destination);
  return true;
}

// SDL gives the mouse in window units while the layout is in output pixels, hence the density: x =
// 100 at density 2 becomes 200. The mapped pixel itself is not used, only whether there is one.
bool HostWindow::draw_crosshair_at_mouse() {
  if (!has_mouse_focus()) return false;
  float x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  const float mx = x * picture_layout_.density;
  const float my = y * picture_layout_.density;
  if (!window_to_screen_pixel(picture_layout_.mapping(), mx, my, picture_layout_.frame_width,
                              picture_layout_.frame_height)) {
    return false;
  }
  draw_crosshair(renderer_, mx, my);
  return true;
}

// The shadow goes first, shifted one pixel right and down, so white wins where they overlap. At mx
// = 100 the white horizontal arms span 88 to 97 and 103 to 112, leaving the aimed point open;
// their shadows span 89 to 98 and 104 to 113.
void draw_crosshair(SDL_Renderer* renderer, float mx, float my) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderLine(renderer, mx - 11, my + 1, mx - 2, my + 1);
  SDL_RenderLine(renderer, mx + 4, my + 1, mx + 13, my + 1);
  SDL_RenderLine(renderer, mx + 1, my - 11, mx + 1, my - 2);
  SDL_RenderLine(renderer, mx + 1, my + 4, mx + 1, my + 13);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderLine(renderer, mx - 12, my, mx - 3, my);
  SDL_RenderLine(renderer, mx + 3, my, mx + 12, my);
  SDL_RenderLine(renderer, mx, my - 12, mx, my - 3);
  SDL_RenderLine(renderer, mx, my + 3, mx, my + 12);
}

std::expected<std::vector<std::uint8_t>, std::string> HostWindow::frame_to_image(
    const VideoFrame& frame, bool cut_border, const config::UiPreferences& preferences) const {
  const ScreenCrop crop = screen_crop(frame.width, frame.height, preferences);
  const CropRect visible = visible_rect(crop, frame.width, frame.height);
  const double aspect = display_aspect(preferences.aspect, frame.aspect, frame.width, frame.height, visible);
  // Without a valid crop the whole frame is encoded, even when the cut was asked for.
  if (cut_border && crop.valid) {
    auto cut = crop_frame(frame, visible);
    if (!cut) return std::unexpected(cut.error());
    // The pixels are the cut ones, but width and height stay those of the uncut frame, the same
    // that display_aspect was given.
    return encode_with_aspect(aspect, frame.width, frame.height, *cut);
  }
  return encode_with_aspect(aspect, frame.width, frame.height, frame);
}

// True means the user has been told and the caller must stop; both callers ask before encoding.
bool HostWindow::no_picture_yet(WindowServices& services, const VideoFrame& frame) {
  // Until the machine's first frame reaches the window there is nothing to take: a person
  // pressing the key at once is told so, which is no failure.
  if (!frame.pixels.empty()) return false;
  services.show_status(current_ui_string(UiText::screenshot_no_picture_yet));
  return true;
}

void HostWindow::save_screenshot(WindowServices& services, const VideoFrame& frame, const std::filesystem::path& folder,
                                 std::string_view content_name, const config::UiPreferences& preferences) const {
  if (no_picture_yet(services, frame)) return;
  auto image = frame_to_image(frame, false, preferences);
  if (!image) {
    services.show_error(format_text(current_ui_text(UiText::screenshot_not_taken), image.error()));
    return;
  }
  const std::string base = content_file_name(content_name);
  std::optional<std::filesystem::path> target;
  // Takes the lowest free number, so gaps are refilled: with -0001 and -0003 present the next file
  // is -0002.
  for (int n = 1; n <= last_screenshot_number && !target; ++n) {
    // The name is fitted anew for each number because the suffix can grow, from 9 characters in
    // "-0001.bmp" to 10 in "-10000.bmp".
    std::filesystem::path candidate =
        folder / cli::utf8_to_wide(fitted_file_name(base, fmt::format("-{:04}.bmp", n), max_file_name_length));
    if (!name_taken(candidate)) target = std::move(candidate);
  }
  if (!target) {
    services.show_error(
        format_text(current_ui_text(UiText::screenshot_not_saved), current_ui_text(UiText::too_many_screenshots)));
    return;
  }
  if (auto written = write_file(*target, *image); !written) {
    services.show_error(format_text(current_ui_text(UiText::screenshot_not_saved), file_error_text(written.error())));
    return;
  }
  services.show_status(format_text(current_ui_text(UiText::screenshot_saved), path_message_text(*target)));
}

void HostWindow::copy_image(WindowServices& services, const VideoFrame& frame,
                            const config::UiPreferences& preferences) const {
  if (no_picture_yet(services, frame)) return;
  auto image = frame_to_image(frame, true, preferences);
  if (!image) {
    services.show_error(format_text(current_ui_text(UiText::image_not_copied), image.error()));
    return;
  }
  // The image is moved into the clipboard call, so it must not be used afterwards.
  if (auto copied = ClipboardImage::copy(std::move(*image)); copied) {
    services.show_status(current_ui_string(UiText::image_copied));
  } else {
    services.show_error(format_text(current_ui_text(UiText::image_not_copied), copied.error()));
  }
}

}  // namespace plena::frontend
