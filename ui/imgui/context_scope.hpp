#pragma once

#include "imgui.h"

namespace plena::frontend {

// Makes a context current for one scope and gives the previous one back, since the back
// ends act on whichever context is current.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* context) noexcept : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

}  // namespace plena::frontend
