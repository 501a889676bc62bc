#include "frontend/win32/picture_sliders.hpp"

#include <gtest/gtest.h>

namespace plena::frontend::win32 {
namespace {

enum class Event { track, step, normal, reset, close, outside };

struct Case {
  Event event;
  std::size_t row;
  std::int64_t position;  // the slider's position, or the outside contrast
  std::int32_t contrast;  // the window's contrast afterwards
  bool changed;
  bool finished;
};

// Each event is followed by a take, as the window application does once per frame.
TEST(PictureSliders, EventsGiveChangesAndFinishedAdjustments) {
  const Case cases[] = {
      {Event::track, 1, 110, 110, true, false},
      {Event::track, 1, 130, 130, true, false},
      {Event::outside, 1, 170, 130, false, false},  // ignored during the drag
      {Event::track, 1, 150, 150, true, false},
      {Event::step, 1, 150, 150, false, true},      // the closing code of the drag
      {Event::outside, 1, 170, 170, false, false},  // taken after it
      {Event::step, 1, 171, 171, true, true},       // a keyboard step
      {Event::step, 1, 300, 200, true, true},       // clamped
      {Event::normal, 1, 0, 100, true, true},
      {Event::normal, 1, 0, 100, false, false},  // at the default, no drag: nothing
      {Event::track, 1, 120, 120, true, false},
      {Event::close, 1, 0, 120, false, true},  // closing mid-drag finishes
      {Event::reset, 0, 0, 100, true, true},
      {Event::reset, 0, 0, 100, true, true},  // also at the defaults
  };
  PictureSliders sliders;
  sliders.open(PictureSettings{});
  int line = 0;
  for (const Case& c : cases) {
    ++line;
    switch (c.event) {
      case Event::track: sliders.scroll(c.row, c.position, true); break;
      case Event::step: sliders.scroll(c.row, c.position, false); break;
      case Event::normal: sliders.normal(c.row); break;
      case Event::reset: sliders.reset(); break;
      case Event::close: sliders.close(); break;
      case Event::outside: {
        PictureSettings values = sliders.values();
        values.contrast = static_cast<std::int32_t>(c.position);
        sliders.set_from_outside(values);
        break;
      }
    }
    const PictureRequests taken = sliders.take();
    EXPECT_EQ(sliders.values().contrast, c.contrast) << "event " << line;
    EXPECT_EQ(taken.changed, c.changed) << "event " << line;
    EXPECT_EQ(taken.finished, c.finished) << "event " << line;
    if (taken.changed) {
      EXPECT_EQ(taken.values, sliders.values()) << "event " << line;
    }
  }
}

TEST(PictureSliders, PositionsClampToTheRowsRange) {
  PictureSliders sliders;
  sliders.scroll(0, -80, false);
  EXPECT_EQ(sliders.values().brightness, -50);
  sliders.scroll(1, 300, false);
  EXPECT_EQ(sliders.values().contrast, 200);
  sliders.scroll(2, std::int64_t{1} << 40, false);  // not a 32-bit position: 0
  EXPECT_EQ(sliders.values().saturation, 0);
  sliders.scroll(4, 10, false);  // no such row
  EXPECT_EQ(sliders.take().values, (PictureSettings{-50, 200, 0, 100}));
}

TEST(PictureSliders, ButtonsEnabledOnlyAwayFromTheDefaults) {
  PictureSliders sliders;
  EXPECT_FALSE(sliders.reset_enabled());
  sliders.scroll(3, 150, false);
  EXPECT_TRUE(sliders.normal_enabled(3));
  EXPECT_FALSE(sliders.normal_enabled(0));
  EXPECT_TRUE(sliders.reset_enabled());
}

TEST(PictureSliders, ValueTexts) {
  EXPECT_EQ(picture_value_text(0, 0), "0");
  EXPECT_EQ(picture_value_text(0, 5), "+5");
  EXPECT_EQ(picture_value_text(0, -5), "-5");
  EXPECT_EQ(picture_value_text(1, 120), "120 %");
  EXPECT_EQ(picture_value_text(3, 150), "1.50");
}

}  // namespace
}  // namespace plena::frontend::win32
