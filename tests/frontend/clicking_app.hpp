// A window application driven as a person drives it: clicks are SDL mouse events in SDL's
// queue, handled by the real main loop; widgets are found by their labels among the items
// the drawn interface submitted in the last frames.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/window_app_fixture.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/imgui/item_log.hpp"

namespace plena::frontend {

class ClickingApp : public WindowAppTest {
 protected:
  // The drawn interface as the run makes it, its items logged.
  void start_interface() {
    app.open_interface();
    ASSERT_TRUE(app.interface()->ready());
    app.interface()->context()->TestEngine = &items;
    app.interface()->context()->TestEngineHookItems = true;
  }

  PassOutcome pass() {
    items.items.clear();
    return app.run_pass();
  }

  // Passes until `done` holds, within `frames` new frames of the running machine.
  bool wait_until(const std::function<bool()>& done, int frames = 300) {
    return frames_until(app, done, frames, [this] { return pass(); });
  }

  // The topmost item whose shown text (before any "##") is `label`, or whose id part ends
  // with it when `label` starts with '#'.
  std::optional<LoggedItem> find(std::string_view label) const {
    std::optional<LoggedItem> found;
    for (const auto& [id, item] : items.items) {
      const std::string_view full = item.label;
      const bool match = label.starts_with('#') ? full.ends_with(label) : full.substr(0, full.find("##")) == label;
      if (match && (!found || item.y0 < found->y0)) found = item;
    }
    return found;
  }

  std::string dump() const {
    std::string all;
    for (const auto& [id, item] : items.items)
      all += fmt::format("\n{} {} {} {} {} {}", item.label, item.x0, item.y0, item.x1, item.y1, item.disabled);
    return all;
  }

  void mouse(Uint32 type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_EVENT_MOUSE_MOTION) {
      event.motion.windowID = SDL_GetWindowID(app.host_window().window());
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.windowID = SDL_GetWindowID(app.host_window().window());
      event.button.button = SDL_BUTTON_LEFT;
      event.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
      event.button.clicks = 1;
      event.button.x = x;
      event.button.y = y;
    }
    ASSERT_TRUE(SDL_PushEvent(&event));
  }

  // Clicks the item's centre over three passes.
  void click_item(const LoggedItem& item) {
    const float x = (item.x0 + item.x1) / 2;
    const float y = (item.y0 + item.y1) / 2;
    SDL_WarpMouseInWindow(app.host_window().window(), x, y);
    mouse(SDL_EVENT_MOUSE_MOTION, x, y);
    pass();
    mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, x, y);
    pass();
    mouse(SDL_EVENT_MOUSE_BUTTON_UP, x, y);
    pass();
    pass();
  }

  // Waits for the widget to be drawn enabled, then clicks it.
  void click(std::string_view part) {
    ASSERT_TRUE(wait_until([&] { return find(part) && !find(part)->disabled; })) << "no widget " << part << dump();
    click_item(*find(part));
  }

  ItemLog items;
  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

}  // namespace plena::frontend
