// The SDL window on its own, without a window application: on SDL's offscreen driver
// unless the environment names another.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/frontend_messages.hpp"
#include "frontend/host_window.hpp"
#include "support/fake_chrome.hpp"

namespace plena::frontend {
namespace {

class HostWindowTest : public testing::Test {
 protected:
  HostWindowTest() {
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    EXPECT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  }
  ~HostWindowTest() override {
    host.close();
    SDL_Quit();
  }

  ChromeFactory fake_chrome(VideoSize room) {
    return [this, room](std::string_view, std::string_view, Logger&) {
      auto made = std::make_unique<test::FakeChrome>(log);
      made->room = room;
      return made;
    };
  }

  Logger logger;
  std::shared_ptr<test::FakeChromeLog> log = std::make_shared<test::FakeChromeLog>();
  int models = 0;
  const std::function<UiModel()> model = [this] {
    ++models;
    return UiModel{};
  };
  HostWindow host{"Plenumbra", std::nullopt, nullptr, model, logger};
};

TEST_F(HostWindowTest, ChromeIsAskedForItsRoomRefreshedSizedAndTitledOnlyOnChange) {
  HostWindow chromed("Plenumbra", std::nullopt, fake_chrome(VideoSize{700, 500}), model, logger);
  config::UiPreferences preferences;
  preferences.scale = 3;
  ASSERT_TRUE(chromed.create_window(VideoGeometry{320, 240, 320, 240, 0.0}, preferences).has_value());
  ASSERT_NE(chromed.chrome(), nullptr);
  ASSERT_NE(chromed.window(), nullptr);
  // Scale 3 does not fit in 700 x 500: the window is made at the largest that does.
  EXPECT_EQ(chromed.max_scale(), 2);
  EXPECT_EQ(log->fits, (std::vector<VideoSize>{{640, 480}}));
  EXPECT_EQ(models, 1);
  EXPECT_EQ(log->refreshes, 1);

  chromed.update_title("Plenumbra - uno");
  chromed.update_title("Plenumbra - uno");
  chromed.update_title("Plenumbra - dos");
  EXPECT_EQ(log->titles, (std::vector<std::string>{"Plenumbra - uno", "Plenumbra - dos"}));

  chromed.toggle_fullscreen(preferences);
  EXPECT_TRUE(chromed.fullscreen());
  EXPECT_EQ(log->fullscreen_changes, (std::vector<bool>{true}));
  EXPECT_EQ(chromed.menu_mode(), MenuMode::hidden);  // the chrome has menus of its own
  chromed.close();
  EXPECT_EQ(chromed.window(), nullptr);
  EXPECT_TRUE(log->destroyed);
}

TEST_F(HostWindowTest, MenuKeyShowsTheDrawnMenuOnlyInFullScreen) {
  const config::UiPreferences preferences;
  ASSERT_TRUE(host.create_window(VideoGeometry{320, 240, 320, 240, 0.0}, preferences).has_value());
  EXPECT_EQ(models, 0);  // no chrome to refresh
  EXPECT_EQ(host.menu_mode(), MenuMode::full);
  host.toggle_fullscreen_menu();
  EXPECT_EQ(host.menu_mode(), MenuMode::full);
  host.toggle_fullscreen(preferences);
  host.toggle_fullscreen_menu();
  EXPECT_EQ(host.menu_mode(), MenuMode::menu_only);
  host.toggle_fullscreen(preferences);
  EXPECT_FALSE(host.fullscreen());
  EXPECT_EQ(host.menu_mode(), MenuMode::full);
}

// The first machine's look from the command line: the full CRT, which this window cannot
// draw, says so and falls back to scanlines; full screen is taken at once.
TEST_F(HostWindowTest, FirstLookTakesFullScreenAndSaysTheFullCrtFallsBack) {
  config::UiPreferences preferences;
  ASSERT_TRUE(host.create_window(VideoGeometry{320, 240, 320, 240, 0.0}, preferences).has_value());
  std::vector<std::string> lines;
  logger.sink = [&](LogLevel, std::string_view text) { lines.emplace_back(text); };
  host.take_first_look(true, 2, false, preferences);
  EXPECT_TRUE(host.fullscreen());
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(msg::crt_full_missing)}));
  HostWindow plain("Plenumbra", std::nullopt, nullptr, model, logger);
  ASSERT_TRUE(plain.create_window(VideoGeometry{320, 240, 320, 240, 0.0}, preferences).has_value());
  lines.clear();
  plain.take_first_look(false, 1, true, preferences);
  EXPECT_FALSE(plain.fullscreen());
  EXPECT_TRUE(lines.empty());
  plain.close();
}

}  // namespace
}  // namespace plena::frontend
