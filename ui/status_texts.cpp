#include "ui/status_texts.hpp"

#include <cmath>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

std::string speed_label(std::uint32_t multiplier) {
  if (multiplier == 1) return std::string(ui_text(UiText::speed_normal));
  if (multiplier == 0) return std::string(ui_text(UiText::speed_unlimited));
  return fmt::format("{}x", multiplier);
}

std::string format_fps(double rate) { return format_text(ui_text(UiText::status_fps), fmt::format("{:.0f}", rate)); }

std::string format_drive_activity(const DriveView& drive) {
  auto text = format_text(ui_text(UiText::status_spinning), drive.label);
  if (drive.side_b) text += ui_text(UiText::status_side_b);
  return text;
}

bool off_pace(std::optional<double> share) {
  // A measure of about a second counts one frame more or less than the machine ran, and the
  // sound device's clock is not quite the host's: a few hundredths either way are its pace.
  constexpr double tolerance = 0.05;
  return share && std::abs(*share - 1.0) >= tolerance;
}

std::string format_fast_loading(std::uint32_t speed, bool fast_loading, std::optional<double> share) {
  if (speed != 1) return speed_label(speed);
  if (fast_loading) return std::string(ui_text(UiText::status_fast_loading));
  return off_pace(share) ? fmt::format("{:.0f}%", *share * 100.0) : std::string("100%");
}

std::string format_age(std::uint64_t seconds) {
  const auto span = seconds < 60 ? fmt::format("{} s", seconds) : fmt::format("{}:{:02}", seconds / 60, seconds % 60);
  return format_text(ui_text(UiText::step_back_ago), span);
}

}  // namespace plena::frontend
