#pragma once
#include <SDL3/SDL.h>

#include <cstdint>
#include <optional>

#include "session/cheats.hpp"
#include "ui/cheats_model.hpp"
#include "ui/machine_chooser_model.hpp"
#include "ui/menu_command.hpp"
#include "ui/tape_recorder_model.hpp"
#include "ui/tool_window_records.hpp"
#include "ui/ui_model.hpp"
#include "util/log.hpp"

namespace plena::frontend {

// Stands in for the drawn interface until it is built: never ready, draws nothing and
// asks for nothing. The window states are plain members, as in the drawn one, so that
// the window application can fill and drain them already.
class ImGuiUi {
 public:
  enum class ChromeMode : std::uint8_t { full = 0, menu_only = 1, hidden = 2 };

  ImGuiUi(SDL_Window*, SDL_Renderer* target, Logger&) : renderer(target) {}
  ImGuiUi(const ImGuiUi&) = delete;
  ImGuiUi& operator=(const ImGuiUi&) = delete;

  UiRequests frame(const UiModel&, ChromeMode) { return {}; }

  SDL_Renderer* renderer = nullptr;
  MachineChooserModel picker_state;
  std::optional<MachineChoice> pending_machine;
  TapeRecorderModel tape_state;
  TapeRecorderRequests pending_tape;
  PictureSettings picture_values;
  bool picture_open = false;
  std::optional<PictureRequests> pending_picture;
  bool basic_open = false;
  BasicProgramRequests pending_basic;
  CheatsModel cheats_state;
  CheatsModelRequests pending_cheats;
  bool keys_open = false;
  bool about_open = false;
  bool platform_ready = false;
  bool renderer_ready = false;
};

using MenuMode = ImGuiUi::ChromeMode;

}  // namespace plena::frontend
