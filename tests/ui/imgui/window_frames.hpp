#pragma once

// Frames of one tool window alone, drawn through the driver's raw frames, with clicks at
// widgets found by label; every frame's result is kept in order.
#include <functional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/imgui_driver.hpp"

namespace plena::frontend {

template <typename Result>
struct WindowFrames {
  test::ImGuiDriver& driver;
  std::function<Result()> draw;
  std::vector<Result> results;

  void frame() {
    driver.raw_frame([&] { results.push_back(draw()); });
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
  // The widget with this label in the last frame; an empty rectangle (and a failure)
  // when there is none.
  LoggedItem item(std::string_view label) const {
    const auto found = driver.find(label);
    if (!found) ADD_FAILURE() << "no item labelled \"" << label << "\"";
    return found.value_or(LoggedItem{});
  }
  void press_at(float x, float y) {
    driver.move_to(x, y);
    frame();
    driver.mouse_button(true);
    frame();
    driver.mouse_button(false);
    frame();
  }
  void click(std::string_view label) {
    const auto box = item(label);
    press_at((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
  }
  void double_click(std::string_view label) {
    const auto box = item(label);
    driver.move_to((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    frame();
    for (int i = 0; i < 2; ++i) {
      driver.mouse_button(true);
      frame();
      driver.mouse_button(false);
      frame();
    }
  }
  // The window's close box, at the right end of its title bar.
  void close_box(std::string_view window) {
    const auto box = item(window);
    press_at(box.x1 - 10.5f, box.y0 + 9.5f);
  }
  // Every result since the last call, taken.
  std::vector<Result> take() { return std::exchange(results, {}); }
};

}  // namespace plena::frontend
