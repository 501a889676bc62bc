// What a person must be able to read and reach in the drawn interface: every text's
// letters in the font, a status message longer than its bar, the bars beside the tool
// windows, and the menus after Esc.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "data/ui_text.hpp"
#include "defs/ui_language.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/imgui_driver.hpp"
#include "tool_window_scenes.hpp"
#include "ui/imgui/chrome_bars.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

class InLanguage {
 public:
  explicit InLanguage(UiLanguage language) { set_current_ui_language(language); }
  ~InLanguage() { set_current_ui_language(saved_); }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;

 private:
  const UiLanguage saved_ = current_ui_language();
};

// The window named `name` in the driver's context, when it was drawn in the last frame.
const ImGuiWindow* drawn_window(ImGuiDriver& driver, const char* name) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(driver.ui().context());
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  ImGui::SetCurrentContext(previous);
  return window != nullptr && window->Active ? window : nullptr;
}

// A letter the built-in font lacks is drawn as a question mark: every text of every
// language must keep to the letters it has.
TEST(DrawnText, EveryInterfaceTextHasItsLettersInTheFont) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  driver.frame(UiModel{});
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(driver.ui().context());
  ImFont* font = ImGui::GetFont();
  for (const UiTextRow& row : ui_text_rows()) {
    for (std::size_t column = 0; column < row.texts.size(); ++column) {
      const std::string_view text = row.texts[column];
      const char* end = text.data() + text.size();
      for (const char* at = text.data(); at < end;) {
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        if (c == '\n') continue;
        EXPECT_TRUE(font->IsGlyphInFont(static_cast<ImWchar>(c)))
            << fmt::format("row {} ({}) lacks U+{:04X}", row.id, ui_language_code(static_cast<UiLanguage>(column)), c);
      }
    }
  }
  ImGui::SetCurrentContext(previous);
}

// The bar has room for a few words: a longer message shows whole, wrapped, just above the
// bar while it is on it, without waiting for the pointer; a long file name on the bar reads
// in full by pointing at it.
TEST(DrawnStatusBar, AMessageCutByTheBarIsShownWhole) {
  ImGuiDriver driver(ImGuiDriver::Size{544, 484});
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model = scene_model();
  model.status_message =
      "could not open the file dialog: File dialog driver unsupported (supported values for "
      "SDL_HINT_FILE_DIALOG_DRIVER are 'zenity' and 'portal')";
  model.status_message_fresh = true;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  const auto shows_whole = [&](const ImGuiWindow* box) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(driver.ui().context());
    const ImVec2 wrapped = ImGui::CalcTextSize(model.status_message.c_str(), nullptr, false, box->ContentSize.x);
    ImGui::SetCurrentContext(previous);
    EXPECT_GE(box->Pos.x, 0);
    EXPECT_LE(box->Pos.x + box->Size.x, 544);
    EXPECT_LE(wrapped.y, box->ContentSize.y + 1) << "the box shows only part of the message";
  };
  const ImGuiWindow* box = drawn_window(driver, "##status_message");
  ASSERT_NE(box, nullptr) << "the cut message is not shown whole";
  shows_whole(box);
  EXPECT_LE(box->Pos.y + box->Size.y, 484 - status_bar_height + 0.5f) << "the box covers the bar";
  EXPECT_EQ(drawn_window(driver, "##Tooltip_00"), nullptr);

  // Gone with the message; a message that fits needs no box.
  model.status_message_fresh = false;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  EXPECT_EQ(drawn_window(driver, "##status_message"), nullptr);
  model.status_message = "state saved";
  model.status_message_fresh = true;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  EXPECT_EQ(drawn_window(driver, "##status_message"), nullptr);

  model.status_message_fresh = false;
  model.content_name = std::string(120, 'x') + ".tap";
  for (int i = 0; i < 2; ++i) driver.frame(model);
  EXPECT_EQ(drawn_window(driver, "##Tooltip_00"), nullptr) << "a tooltip before the pointer came";
  driver.move_to(100, 484 - status_bar_height / 2);
  for (int i = 0; i < 3; ++i) driver.frame(model);
  const ImGuiWindow* tip = drawn_window(driver, "##Tooltip_00");
  ASSERT_NE(tip, nullptr) << "no tooltip over the cut name";
  EXPECT_GE(tip->Pos.x, 0);
  EXPECT_LE(tip->Pos.x + tip->Size.x, 544);
}

// A message raised from a tool window shows on the status bar, which the window must leave
// in sight, and the toolbar with it.
TEST(ToolWindows, OpenFirstTimeBesideTheToolbarAndTheStatusBar) {
  const InLanguage english(UiLanguage::en);
  for (const auto size : {ImGuiDriver::Size{544, 484}, ImGuiDriver::Size{1024, 768}}) {
    ImGuiDriver driver(size);
    ASSERT_TRUE(driver.ok()) << driver.error();
    const UiModel model = scene_model();
    for (int i = 0; i < 2; ++i) driver.frame(model);
    const float bars_top = menu_bar_height;
    const float bars_bottom = menu_bar_height + toolbar_height;
    const float status_top = static_cast<float>(size.height) - status_bar_height;
    for (const auto& scene : tool_window_scenes()) {
      scene.open(driver);
      for (int i = 0; i < 4; ++i) driver.frame(model);
      const ImGuiWindow* window = drawn_window(driver, scene.window.c_str());
      ASSERT_NE(window, nullptr) << scene.name;
      const float top = window->Pos.y;
      const float bottom = window->Pos.y + window->Size.y;
      EXPECT_GE(top, bars_bottom - 0.5f) << scene.name << " at " << size.width << "x" << size.height
                                         << " covers the toolbar (" << top << " < " << bars_bottom << ")";
      EXPECT_LE(bottom, status_top + 0.5f) << scene.name << " at " << size.width << "x" << size.height
                                           << " covers the status bar (" << bottom << " > " << status_top << ")";
      EXPECT_GE(top, bars_top);
      scene.close(driver);
      driver.frame(model);
    }
  }
}

// Esc closes a menu; a click on another menu's title, the pointer having rested on it,
// opens that menu at once.
TEST(DrawnMenuBar, ATitleClickedAfterEscClosedAMenuOpensItsMenu) {
  const InLanguage english(UiLanguage::en);
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  const UiModel model = scene_model();
  for (int i = 0; i < 2; ++i) driver.frame(model);
  for (int attempt = 0; attempt < 3; ++attempt) {
    driver.click("File", model);
    ASSERT_TRUE(driver.find_containing("Screenshot##")) << "the File menu did not open";
    driver.key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
    driver.frame(model);
    driver.key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
    driver.frame(model);
    ASSERT_FALSE(driver.find_containing("Screenshot##")) << "Esc left the File menu open";

    const auto input = driver.find("Input");
    ASSERT_TRUE(input);
    driver.move_to((input->x0 + input->x1) / 2, (input->y0 + input->y1) / 2);
    for (int i = 0; i < 20; ++i) driver.frame(model);
    driver.mouse_button(true);
    driver.frame(model);
    driver.mouse_button(false);
    driver.frame(model);
    driver.frame(model);
    EXPECT_TRUE(driver.find_containing("Configure inputs...##"))
        << "attempt " << attempt << ": one click only highlighted Input";

    driver.key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
    driver.frame(model);
    driver.key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
    driver.frame(model);
  }
}

}  // namespace
}  // namespace plena::frontend
