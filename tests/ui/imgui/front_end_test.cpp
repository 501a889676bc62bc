/*
 * Drives the ImGui front end through whole frames on a test driver and checks its life cycle. It
 * covers a back end that refuses to start, a second object taking over from a live one, a dragged
 * window that must leave no settings file, and close boxes that clear the flags which opened their
 * windows. A frame has to be drawn before find can see an item or read_pixels can show it, so
 * model, mouse and flag changes are followed by frame calls.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/capture_logger.hpp"
#include "support/imgui_driver.hpp"
#include "support/temp_dir.hpp"
#include "ui/menu_model.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

bool refuse_platform(SDL_Window*, SDL_Renderer*) { return false; }
bool refuse_renderer(SDL_Renderer*) { return false; }

// Each case lets one of the two starts fail, and the expected warning names the one that did.
TEST(ImGuiFrontEnd, AFailedBackEndLeavesItInert) {
  struct Case {
    ImGuiBackendStarts starts;
    const char* warning;
  };
  const Case cases[] = {
      {{refuse_platform, nullptr}, "aviso: interfaz: ImGui_ImplSDL3_InitForSDLRenderer fallo"},
      {{nullptr, refuse_renderer}, "aviso: interfaz: ImGui_ImplSDLRenderer3_Init fallo"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    ImGuiDriver driver(test::capture_logger(lines), c.starts);
    // A refused back end must not fail the driver itself, otherwise there would be no renderer
    // left to read pixels from.
    ASSERT_TRUE(driver.ok()) << driver.error();
    // Comparing the whole list also rejects a second warning.
    EXPECT_EQ(lines, std::vector<std::string>{c.warning});
    EXPECT_FALSE(driver.ui().ready());
    UiModel model;
    model.paused = true;
    // An inert front end asks for nothing and draws nothing: the requests equal a default record
    // and the picture below stays one colour.
    EXPECT_EQ(driver.frame(model), UiRequests{});
    const auto pixels = driver.read_pixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(test::single_colour(*pixels)) << c.warning;
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_MOTION;
    EXPECT_FALSE(driver.ui().process_event(event));
  }
}

// The window application builds the new object before it destroys the old one.
TEST(ImGuiFrontEnd, ASecondObjectOutlivesTheFirst) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;
  // The first object draws a frame before it is replaced, so the new one starts while the old one
  // has been in use.
  driver.frame(model);
  driver.replace_ui();
  ASSERT_TRUE(driver.ui().ready());
  driver.frame(model);
  ASSERT_TRUE(driver.find("Archivo"));
  // The click has to come back as the same request as the menu's open command, which shows that
  // input reaches the new object.
  EXPECT_EQ(driver.click("##tool0", model), request_for_command(MenuCommand::open, 0, model));
  const auto pixels = driver.read_pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_FALSE(test::single_colour(*pixels));
}

TEST(ImGuiFrontEnd, KeepsNoSettingsFileAfterAWindowMoved) {
  test::TempDir folder;
  const auto previous = std::filesystem::current_path();
  // ImGui's default settings path is relative to the working directory, so the test works in an
  // empty folder where a stray imgui.ini would show.
  std::filesystem::current_path(folder.path());
  {
    // The inner block destroys the driver before the file check, because ImGui also saves its
    // settings when a context is destroyed.
    ImGuiDriver driver;
    ASSERT_TRUE(driver.ok()) << driver.error();
    UiModel model;
    driver.ui().keys_open = true;
    for (int i = 0; i < 3; ++i) driver.frame(model);
    const auto window = driver.find("Teclas###keys");
    ASSERT_TRUE(window);
    const float x0 = window->x0;
    const float y0 = window->y0;
    driver.move_to(x0 + 20, y0 + 8);  // on the title bar
    driver.frame(model);
    driver.mouse_button(true);
    driver.frame(model);
    // Four steps of 25 pixels put the pointer 100 to the right of where it took hold, at the same
    // height, so x0 grows by 100 and y0 stays.
    for (int step = 1; step <= 4; ++step) {
      driver.move_to(x0 + 20 + 25.0f * static_cast<float>(step), y0 + 8);
      driver.frame(model);
    }
    driver.mouse_button(false);
    driver.frame(model);
    const auto moved = driver.find("Teclas###keys");
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(moved->x0, x0 + 100);
    EXPECT_FLOAT_EQ(moved->y0, y0);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "imgui.ini"));
  std::filesystem::current_path(previous);
}

TEST(ImGuiFrontEnd, CloseBoxesClearTheirFlags) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;
  model.about_text = "Plenumbra 0.1.0\nEmulador de computadoras y consolas.";
  for (auto* flag : {&driver.ui().keys_open, &driver.ui().about_open}) {
    *flag = true;
    for (int i = 0; i < 3; ++i) driver.frame(model);
    // The flag's address tells which of the two windows this round opened.
    const char* name = flag == &driver.ui().keys_open ? "Teclas###keys" : "Acerca de Plenumbra###about";
    const auto window = driver.find(name);
    ASSERT_TRUE(window) << name;
    // The close box sits in the title bar's right end, inside the frame padding.
    driver.click_at(window->x1 - 10.5f, window->y0 + 9.5f, model);
    EXPECT_FALSE(*flag);
  }
}

}  // namespace
}  // namespace plena::frontend
