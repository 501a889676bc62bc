/*
 * Checks the three ways a control is handled: as text such as "key:82" or "axis:-0", packed into
 * 32 bits, and picked from a gamepad sample during a capture. Text that is not in an accepted form
 * yields nullopt, while empty text is valid and means no control.
 */
#include <optional>

#include <gtest/gtest.h>

#include "config/input_source.hpp"
#include "config/joystick_mapping.hpp"

namespace plena::config {
namespace {

using K = InputSourceKind;

TEST(InputSourceText, ParsesExactlyTheWrittenForms) {
  struct Case {
    const char* text;
    std::optional<InputSource> source;
  };
  // The largest indexes are 511 for keys, 25 for buttons and 5 for axes. Leading zeros are
  // accepted, but signs on keys, spaces and capitals are not.
  const Case cases[] = {
      {"", InputSource{}},
      {"key:82", InputSource{K::key, 82}},
      {"key:511", InputSource{K::key, 511}},
      {"button:25", InputSource{K::button, 25}},
      {"axis:+5", InputSource{K::axis_positive, 5}},
      {"axis:-0", InputSource{K::axis_negative, 0}},
      {"key:007", InputSource{K::key, 7}},
      {"axis:5+", std::nullopt},
      {"key:512", std::nullopt},
      {"button:26", std::nullopt},
      {"axis:-6", std::nullopt},
      {"axis:5", std::nullopt},
      {"key:", std::nullopt},
      {"key:+1", std::nullopt},
      {"key: 1", std::nullopt},
      {"key:1 ", std::nullopt},
      {"Key:1", std::nullopt},
      {"key:99999999999999999999999", std::nullopt},
      {"mouse:1", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_input_source(c.text), c.source) << c.text;
    if (c.source) {
      // Compares sources rather than texts, since "key:007" is written back without its zeros.
      EXPECT_EQ(parse_input_source(input_source_text(*c.source)), c.source) << c.text;
    }
  }
  EXPECT_EQ(input_source_text({K::axis_negative, 1}), "axis:-1");
  EXPECT_EQ(input_source_text({static_cast<K>(5), 1}), "");
}

TEST(InputSourceText, PackedFormHasTheKindLowAndTheIndexHigh) {
  const InputSource source{K::button, 11};
  // 11 is 0x0B in the upper 16 bits and button is 2 in the lower ones. Likewise 0x01FF is 511 and
  // 1 is key.
  EXPECT_EQ(source.packed(), 0x000B0002u);
  EXPECT_EQ(InputSource::from_packed(0x01FF0001u), (InputSource{K::key, 511}));
}

// Buttons come before axes, and within each the lowest index wins. An axis counts from 12001 in
// either direction; exactly 12000 is still rest.
TEST(GamepadCapture, FirstButtonThenFirstAxisPastTheThreshold) {
  GamepadSample sample;
  EXPECT_EQ(capture_input_source(sample), InputSource{});
  sample.axes[4] = 12001;
  EXPECT_EQ(capture_input_source(sample), (InputSource{K::axis_positive, 4}));
  sample.axes[1] = -20000;
  EXPECT_EQ(capture_input_source(sample), (InputSource{K::axis_negative, 1}));
  sample.axes[1] = -12000;
  EXPECT_EQ(capture_input_source(sample), (InputSource{K::axis_positive, 4}));
  sample.buttons[20] = 1;
  sample.buttons[3] = 1;
  EXPECT_EQ(capture_input_source(sample), (InputSource{K::button, 3}));
}

}  // namespace
}  // namespace plena::config
