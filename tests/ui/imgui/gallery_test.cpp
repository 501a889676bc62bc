// Saves the drawn chrome and the small windows as pictures for a person to look at
// (scripts/ui-gallery.sh runs it on an X server); here it checks they were drawn at all.
// Every tool window is drawn again in English and German over the smallest main window a
// machine opens with (the 48K at scale 2, 544x484) and over a 1024x768 one.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "catalogue_entries.hpp"
#include "config/input_editor.hpp"
#include "defs/keyboard_layout.hpp"
#include "support/imgui_driver.hpp"
#include "support/testdata.hpp"
#include "tool_window_samples.hpp"
#include "tool_window_scenes.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

std::filesystem::path gallery_folder() {
  const char* folder = std::getenv("PLENUMBRA_GALLERY");
  return folder != nullptr && *folder != '\0' ? std::filesystem::path(folder)
                                              : std::filesystem::path(PLENUMBRA_GALLERY_DEFAULT);
}

// A machine at work: a tape playing, a disk spinning, a fresh message.
UiModel busy_model() {
  UiModel model;
  model.machine_name = "ZX Spectrum 48K";
  model.content_name = "juego.tzx";
  model.fps = 50;
  model.status_bar_visible = true;
  model.tape = TapeView{true, true, 3, 12, true, false, std::nullopt};
  model.about_text = "Plenumbra 0.1.0\nEmulador de computadoras y consolas.";
  return model;
}

void save(const ImGuiDriver& driver, const std::string& name) {
  const auto pixels = driver.read_pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->w, driver.size().width);
  EXPECT_EQ(pixels->h, driver.size().height);
  EXPECT_FALSE(test::single_colour(*pixels)) << name;
  const auto folder = gallery_folder();
  std::filesystem::create_directories(folder);
  const auto path = (folder / name).string();
  EXPECT_TRUE(SDL_SaveBMP(pixels.get(), path.c_str())) << path << ": " << SDL_GetError();
}

TEST(ImGuiGallery, ChromeMenuKeysAbout) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  const auto model = busy_model();
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "chrome.bmp");

  driver.click("Archivo", model);
  driver.frame(model);
  save(driver, "menu.bmp");
  driver.click_at(600, 400, model);  // closes the menu

  driver.ui().keys_open = true;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "keys.bmp");
  driver.ui().keys_open = false;

  driver.ui().about_open = true;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "about.bmp");
}

TEST(ImGuiGallery, PickerAndPicture) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;
  model.about_text = "Plenumbra 0.1.0\nEmulador de computadoras y consolas.";

  // At start: no chrome, a black picture, the machines with the CPC 464's ROM at hand.
  const auto rom = test::testdata_file("roms/cpc464.rom");
  driver.ui().picker_state.set_entries(catalogue_entries(rom.value_or(std::filesystem::path())), "cpc-464", false,
                                       true);
  for (int i = 0; i < 3; ++i) driver.frame(model, ImGuiDriver::Mode::hidden);
  save(driver, "picker.bmp");
  driver.ui().picker_state.open = false;

  auto& picture = driver.ui().picture_state;
  picture.values = {10, 120, 100, 180};
  picture.open = true;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "picture.bmp");
  picture.open = false;

  // A gamepad's page on a CPC: its joystick rows and the machine keys it presses.
  config::InputSettings settings;
  settings.layout = find_keyboard_layout("amstrad-cpc");
  settings.pad_keys.sets[0][0] = {{config::InputSourceKind::button, 0}, "space", ""};
  settings.pad_keys.sets[0][1] = {{config::InputSourceKind::button, 1}, "shift", "a"};
  driver.ui().input_state = config::InputEditor(config::default_joystick_mappings(), config::PointerSettings{}, 2,
                                                settings, config::InputBindings::defaults());
  driver.ui().input_state.device = 4;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "input.bmp");
}

TEST(ImGuiGallery, ToolWindows) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  const auto model = busy_model();
  auto& ui = driver.ui();

  fill_cheats(ui.cheats_state);
  ui.cheats_state.select_candidate(1);
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "cheats.bmp");
  ui.cheats_state.window_open = false;

  ui.rewind_state.show(driver.renderer(), {{30, 2, thumbnail(128, 96, 0x3050A0)},
                                           {29, 3, thumbnail(128, 96, 0xA05030)},
                                           {28, 75, thumbnail(96, 72, 0x30A050)}});
  ui.rewind_state.selected = 1;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "rewind.bmp");
  ui.rewind_state.open = false;

  fill_playing_tape(ui.tape_state);
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "tape.bmp");
  ui.tape_state.open = false;

  fill_basic_job(ui.basic_state);
  ui.basic_state.open = true;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  save(driver, "basic.bmp");
}

TEST(ImGuiGallery, ToolWindowsBySizeAndLanguage) {
  const UiLanguage saved = current_ui_language();
  for (const auto size : {ImGuiDriver::Size{544, 484}, ImGuiDriver::Size{1024, 768}}) {
    for (const auto language : {UiLanguage::en, UiLanguage::de}) {
      set_current_ui_language(language);
      ImGuiDriver driver(size);
      ASSERT_TRUE(driver.ok()) << driver.error();
      const auto model = scene_model();
      for (int i = 0; i < 2; ++i) driver.frame(model);
      for (const auto& scene : tool_window_scenes()) {
        scene.open(driver);
        for (int i = 0; i < 4; ++i) driver.frame(model);
        save(driver, fmt::format("{}-{}x{}-{}.bmp", scene.name, size.width, size.height, ui_language_code(language)));
        scene.close(driver);
        driver.frame(model);
      }
    }
  }
  set_current_ui_language(saved);
}

}  // namespace
}  // namespace plena::frontend
