#include "ui/status_texts.hpp"

#include <fmt/format.h>

#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint16_t text_normal_speed = 65;
constexpr std::uint16_t text_unlimited_speed = 66;

}  // namespace

std::string speed_label(std::uint32_t multiplier) {
    if (multiplier == 1) return std::string(ui_text(text_normal_speed));
    if (multiplier == 0) return std::string(ui_text(text_unlimited_speed));
    return fmt::format("{}x", multiplier);
}

}  // namespace plena::frontend
