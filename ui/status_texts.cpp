#include "ui/status_texts.hpp"

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint16_t text_normal_speed = 65;
constexpr std::uint16_t text_unlimited_speed = 66;
constexpr std::uint16_t text_fast_loading = 140;
constexpr std::uint16_t text_spinning = 144;
constexpr std::uint16_t text_side_b = 145;
constexpr std::uint16_t text_fps = 146;
constexpr std::uint16_t text_ago = 291;

}  // namespace

std::string speed_label(std::uint32_t multiplier) {
    if (multiplier == 1) return std::string(ui_text(text_normal_speed));
    if (multiplier == 0) return std::string(ui_text(text_unlimited_speed));
    return fmt::format("{}x", multiplier);
}

std::string format_fps(double rate) { return format_text(ui_text(text_fps), fmt::format("{:.0f}", rate)); }

std::string format_drive_activity(const DriveView& drive) {
    auto text = format_text(ui_text(text_spinning), drive.label);
    if (drive.side_b) text += ui_text(text_side_b);
    return text;
}

std::string format_fast_loading(std::uint32_t speed, bool fast_loading) {
    if (speed != 1) return speed_label(speed);
    return fast_loading ? std::string(ui_text(text_fast_loading)) : std::string("100%");
}

std::string format_age(std::uint64_t seconds) {
    const auto span = seconds < 60 ? fmt::format("{} s", seconds) : fmt::format("{}:{:02}", seconds / 60, seconds % 60);
    return format_text(ui_text(text_ago), span);
}

}  // namespace plena::frontend
