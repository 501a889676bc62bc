#pragma once

// Each tool window opened on typical content, for the fit test and the gallery: open,
// draw a few frames, look, close.
#include <functional>
#include <string>
#include <vector>

#include "support/imgui_driver.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend {

struct ToolWindowScene {
  std::string name;
  std::string window;  // the ImGui name of its window, "###" and the fixed id
  std::function<void(test::ImGuiDriver&)> open;
  std::function<void(test::ImGuiDriver&)> close;
};

// A Spectrum 48K running a game, with its key legends in the current language.
UiModel scene_model();

std::vector<ToolWindowScene> tool_window_scenes();

}  // namespace plena::frontend
