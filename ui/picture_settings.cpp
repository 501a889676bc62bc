/*
 * Maps a control number from 0 to 3 to its stored value, label and value text, so a window can
 * loop over the sliders. The number-to-control order must match in both switches and in the label
 * texts.
 */
#include "ui/picture_settings.hpp"

#include <fmt/format.h>

#include "ui/ui_text.hpp"

namespace plena::frontend {

std::int32_t& PictureSettings::operator[](std::size_t index) noexcept {
  switch (index) {
    case 0: return brightness;
    case 1: return contrast;
    case 2: return saturation;
    // There is no range check: 3 and anything above it reach gamma.
    default: return gamma;
  }
}

std::int32_t PictureSettings::operator[](std::size_t index) const noexcept {
  return const_cast<PictureSettings&>(*this)[index];
}

std::string picture_slider_label(std::uint8_t index) {
  if (index >= picture_control_count) return {};
  // The sliders follow the texts Brightness, Contrast, Saturation, Gamma in order.
  return std::string(ui_text(ui_text_after(UiText::brightness, index)));
}

std::string picture_value_text(std::uint8_t index, std::int32_t value) {
  switch (index) {
    case 0: return value == 0 ? std::string("0") : fmt::format("{:+}", value);
    case 1:
    case 2: return fmt::format("{} %", value);
    // Gamma is held in hundredths, so 150 reads "1.50".
    case 3: return fmt::format("{:.2f}", value / 100.0);
    default: return {};
  }
}

}  // namespace plena::frontend
