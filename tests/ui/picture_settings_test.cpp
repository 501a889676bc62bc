/*
 * Checks the texts that picture settings show and the way a settings record is indexed, comparing
 * fixed index and value pairs with the expected strings.
 */
#include "ui/picture_settings.hpp"

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

TEST(PictureSettingsTexts, ValueTexts) {
  struct Case {
    std::uint8_t index;
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "0"},     {0, 5, "+5"},     {0, -12, "-12"},  {1, 150, "150 %"}, {2, 0, "0 %"},
      {3, 50, "0.50"}, {3, 100, "1.00"}, {3, 200, "2.00"}, {4, 7, ""},
  };
  // The control index picks the format: index 3 shows hundredths, so 50 reads "0.50", and index 4
  // gives an empty text.
  for (const auto& c : cases) EXPECT_EQ(picture_value_text(c.index, c.value), c.text) << int{c.index} << " " << c.value;
}

TEST(PictureSettingsTexts, SliderLabels) {
  EXPECT_EQ(picture_slider_label(0), "Brillo");
  EXPECT_EQ(picture_slider_label(3), "Gamma");
  EXPECT_EQ(picture_slider_label(4), "");
}

TEST(PictureSettingsTexts, NeutralRecordAndIndexing) {
  PictureSettings settings;
  for (std::size_t i = 0; i < picture_control_count; ++i) EXPECT_EQ(settings[i], picture_ranges[i].neutral);
  settings[2] = 7;
  EXPECT_EQ(settings.saturation, 7);
}

}  // namespace
}  // namespace plena::frontend
