// Every tool window at the smallest main window a machine opens with (the 48K at scale 2)
// and at a roomy one, in all six languages: nothing a person must read or press lies out
// of reach. Content wider or taller than a window needs that window's scrollbar, table
// columns may not spill past their table or cut their own text, and a column that wraps
// its text keeps a readable width.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "config/hotkey_text.hpp"
#include "config/input_editor.hpp"
#include "defs/ui_language.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/imgui_driver.hpp"
#include "tool_window_scenes.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

// Narrower than this, a wrapping column shows a word or two a line.
constexpr float min_wrapping_column = 80;
constexpr float slack = 1;

struct FitCase {
  ImGuiDriver::Size size;
  UiLanguage language;
};

std::string case_name(const ::testing::TestParamInfo<FitCase>& info) {
  return fmt::format("{}x{}_{}", info.param.size.width, info.param.size.height, ui_language_code(info.param.language));
}

std::string plain_name(const char* name) {
  std::string text(name);
  for (auto& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '#') c = '.';
  }
  return text;
}

// What cannot be read or reached in the window `id` ("###keys") and everything drawn in it.
std::vector<std::string> fit_problems(ImGuiContext* context, const char* id) {
  std::vector<std::string> problems;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context);
  ImGuiContext& g = *context;
  ImGuiWindow* root = ImGui::FindWindowByName(id);
  if (root == nullptr || !root->Active) {
    problems.push_back(fmt::format("{} was not drawn", id));
    ImGui::SetCurrentContext(previous);
    return problems;
  }
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImRect work(viewport->WorkPos,
                    ImVec2(viewport->WorkPos.x + viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y));
  if (root->Pos.x < work.Min.x - slack || root->Pos.y < work.Min.y - slack ||
      root->Pos.x + root->Size.x > work.Max.x + slack || root->Pos.y + root->Size.y > work.Max.y + slack) {
    problems.push_back(fmt::format("{} ({:.0f},{:.0f} {:.0f}x{:.0f}) leaves the work area", id, root->Pos.x,
                                   root->Pos.y, root->Size.x, root->Size.y));
  }
  for (ImGuiWindow* window : g.Windows) {
    if (window->RootWindow != root || !window->Active) continue;
    if (window->ScrollMax.x > slack && !window->ScrollbarX) {
      problems.push_back(fmt::format("{} cuts {:.0f} px on the right without a scrollbar", plain_name(window->Name),
                                     window->ScrollMax.x));
    }
    if (window->ScrollMax.y > slack && !window->ScrollbarY) {
      problems.push_back(fmt::format("{} cuts {:.0f} px at the bottom without a scrollbar", plain_name(window->Name),
                                     window->ScrollMax.y));
    }
  }
  for (int i = 0; i < g.Tables.GetMapSize(); ++i) {
    const ImGuiTable* table = g.Tables.TryGetMapData(i);
    if (table == nullptr || table->LastFrameActive != g.FrameCount || table->OuterWindow->RootWindow != root) {
      continue;
    }
    const auto where = plain_name(table->OuterWindow->Name);
    for (int n = 0; n < table->ColumnsCount; ++n) {
      const ImGuiTableColumn& column = table->Columns[n];
      if (!column.IsEnabled) continue;
      // Without horizontal scrolling a table shows no further than its own width (the
      // outer cell padding included); a column shows no further than its own edge.
      float visible = column.MaxX;
      if ((table->Flags & ImGuiTableFlags_ScrollX) == 0) {
        visible = std::min(visible, table->WorkRect.Max.x + table->CellPaddingX);
      }
      const float content =
          std::max({column.ContentMaxXFrozen, column.ContentMaxXUnfrozen, column.ContentMaxXHeadersIdeal});
      if (content > visible + slack) {
        problems.push_back(fmt::format("{}: column {} cuts {:.0f} px of what it shows", where, n, content - visible));
      }
      if ((column.Flags & ImGuiTableColumnFlags_WidthStretch) != 0 && column.WidthGiven < min_wrapping_column) {
        problems.push_back(fmt::format("{}: column {} is only {:.0f} px wide", where, n, column.WidthGiven));
      }
    }
  }
  ImGui::SetCurrentContext(previous);
  return problems;
}

class ToolWindowFit : public ::testing::TestWithParam<FitCase> {
 protected:
  void SetUp() override { set_current_ui_language(GetParam().language); }
  void TearDown() override { set_current_ui_language(saved_); }

  const UiLanguage saved_ = current_ui_language();
};

TEST_P(ToolWindowFit, EveryWindowReachable) {
  ImGuiDriver driver(GetParam().size);
  ASSERT_TRUE(driver.ok()) << driver.error();
  const auto model = scene_model();
  // The menu bar takes its rows from the work area from the next frame on, as in the
  // program, where it is drawn before any of these windows opens.
  for (int i = 0; i < 2; ++i) driver.frame(model);
  for (const auto& scene : tool_window_scenes()) {
    scene.open(driver);
    // Windows sized to their content settle within a few frames.
    for (int i = 0; i < 4; ++i) driver.frame(model);
    for (const auto& problem : fit_problems(driver.ui().context(), scene.window.c_str())) {
      ADD_FAILURE() << scene.name << ": " << problem;
    }
    scene.close(driver);
    driver.frame(model);
  }
}

std::vector<FitCase> fit_cases() {
  std::vector<FitCase> cases;
  for (const auto size : {ImGuiDriver::Size{544, 484}, ImGuiDriver::Size{1024, 768}}) {
    for (const auto language : ui_language_order) cases.push_back({size, language});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SixLanguages, ToolWindowFit, ::testing::ValuesIn(fit_cases()), case_name);

}  // namespace
}  // namespace plena::frontend

namespace plena::frontend {
namespace {

// The key column of the shortcut page is fixed: sized by ImGui from wrapped text it would
// stay as narrow as its header and break every chord over several lines.
TEST(ShortcutPage, ChordsShowOnOneLine) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  auto& editor = driver.ui().input_state;
  editor = config::InputEditor(config::default_joystick_mappings(), config::PointerSettings{}, 2,
                               config::InputSettings{}, config::InputBindings::defaults());
  editor.hotkeys_page = true;
  editor.open = true;
  for (int i = 0; i < 4; ++i) driver.frame(scene_model());

  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(driver.ui().context());
  float widest = 0;
  for (const auto& chord : editor.bindings.chords)
    widest = std::max(widest, ImGui::CalcTextSize(config::chord_text(chord).c_str()).x);
  const ImGuiWindow* window = ImGui::FindWindowByName("###input");
  const ImGuiTable* keys = nullptr;
  ImGuiContext& g = *driver.ui().context();
  for (int i = 0; i < g.Tables.GetMapSize(); ++i) {
    const ImGuiTable* table = g.Tables.TryGetMapData(i);
    if (table != nullptr && table->LastFrameActive == g.FrameCount && table->OuterWindow->RootWindow == window) {
      keys = table;
    }
  }
  ImGui::SetCurrentContext(previous);
  ASSERT_NE(keys, nullptr);
  EXPECT_GE(keys->Columns[1].WidthGiven + 0.5f, widest);
}

}  // namespace
}  // namespace plena::frontend
