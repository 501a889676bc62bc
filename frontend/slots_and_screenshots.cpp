/*
 * Saves the shown frame as a BMP file under the first free numbered name. take_screenshot makes
 * the image, takes folder and base name from the running content, looks for a free number and
 * writes the file. Each failure on the way shows an error and ends the call, so the status message
 * follows only a successful write.
 */
#include <system_error>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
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
  // symlink_status describes the link itself where status would follow it, so a link to nothing
  // still counts as a name in use.
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

void WindowApp::take_screenshot() {
  static const VideoFrame no_frame;
  const VideoFrame& shown = session ? session->frame_buffers.front_frame() : no_frame;
  auto image = host_window_.frame_to_image(shown, false, window_settings.preferences());
  if (!image) {
    show_error(format_text(current_ui_text(UiText::screenshot_not_taken), image.error()));
    return;
  }
  const std::string base = content_file_name(content_run.current().content_name);
  std::filesystem::path folder = launcher.folders.screenshots;
  if (content_run.current().definition) folder /= cli::utf8_to_wide(content_run.current().definition->id);
  std::optional<std::filesystem::path> target;
  // The search starts at 1 on each call and fills gaps: with 0001 and 0003 present the next file
  // gets 0002. If all numbers up to 10000 are in use, target stays empty.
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
