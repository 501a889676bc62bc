#include <system_error>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "frontend/screen_image.hpp"
#include "frontend/window_app.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

constexpr int last_screenshot_number = 10000;

// A name that is there in any form, a dangling link included: never written through.
bool name_taken(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> WindowApp::frame_to_image(const VideoFrame& frame,
                                                                                bool cut_border) const {
  const ScreenCrop crop = screen_crop(frame.width, frame.height);
  const CropRect visible = visible_rect(crop, frame.width, frame.height);
  const double aspect = display_aspect(preferences.aspect, frame.aspect, frame.width, frame.height, visible);
  if (cut_border && crop.valid) {
    auto cut = crop_frame(frame, visible);
    if (!cut) return std::unexpected(cut.error());
    return encode_with_aspect(aspect, frame.width, frame.height, *cut);
  }
  return encode_with_aspect(aspect, frame.width, frame.height, frame);
}

void WindowApp::take_screenshot() {
  static const VideoFrame no_frame;
  const VideoFrame& shown = session ? session->frame_buffers.front_frame() : no_frame;
  auto image = frame_to_image(shown, false);
  if (!image) {
    show_error(format_text(current_ui_text(UiText::screenshot_not_taken), image.error()));
    return;
  }
  const std::string base = content_file_name(content_run.current().content_name);
  std::filesystem::path folder = launcher.folders.screenshots;
  if (content_run.current().definition) folder /= cli::utf8_to_wide(content_run.current().definition->id);
  std::optional<std::filesystem::path> target;
  for (int n = 1; n <= last_screenshot_number && !target; ++n) {
    std::filesystem::path candidate = folder / cli::utf8_to_wide(fmt::format("{}-{:04}.bmp", base, n));
    if (!name_taken(candidate)) target = std::move(candidate);
  }
  if (!target) {
    show_error(
        format_text(current_ui_text(UiText::screenshot_not_saved), current_ui_text(UiText::too_many_screenshots)));
    return;
  }
  if (auto written = write_file(*target, *image); !written) {
    show_error(format_text(current_ui_text(UiText::screenshot_not_saved), written.error().message));
    return;
  }
  show_status(format_text(current_ui_text(UiText::screenshot_saved), path_message_text(*target)));
}

}  // namespace plena::frontend
