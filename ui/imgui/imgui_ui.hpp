#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "config/input_editor.hpp"
#include "ui/basic_program_model.hpp"
#include "ui/imgui/cheats_window.hpp"
#include "ui/imgui/picture_window.hpp"
#include "ui/imgui/rewind_window.hpp"
#include "ui/machine_chooser_model.hpp"
#include "ui/menu_command.hpp"
#include "ui/menu_model.hpp"
#include "ui/tape_recorder_model.hpp"
#include "ui/ui_model.hpp"
#include "util/log.hpp"

struct ImGuiContext;

namespace plena::frontend {

// How the drawn interface starts its two back ends; tests put failing ones in their place.
struct ImGuiBackendStarts {
  bool (*platform)(SDL_Window* window, SDL_Renderer* renderer) = nullptr;  // null: SDL3's own
  bool (*renderer)(SDL_Renderer* renderer) = nullptr;                      // null: SDL_Renderer's own
};

// The drawn interface: one ImGui context with its SDL3 and SDL_Renderer back ends, the
// drawn chrome and the state of the windows it shows. Only the main thread touches it.
// Each object keeps its own context and makes it current only while it works, so a new
// object can be built before the old one is destroyed.
class ImGuiUi {
 public:
  enum class ChromeMode : std::uint8_t { full = 0, menu_only = 1, hidden = 2 };

  // Never fails for a back end that does not start: it logs it and stays inert.
  ImGuiUi(SDL_Window* window, SDL_Renderer* renderer, Logger& logger, ImGuiBackendStarts starts = {});
  ~ImGuiUi();
  ImGuiUi(const ImGuiUi&) = delete;
  ImGuiUi& operator=(const ImGuiUi&) = delete;

  // One interface frame drawn into the renderer; the requests of the user's clicks in it.
  // Inert: draws nothing and asks for nothing.
  UiRequests frame(const UiModel& model, ChromeMode mode);

  // Hands one SDL event to ImGui; false when ImGui did not take it or the object is inert.
  bool process_event(const SDL_Event& event);

  bool ready() const noexcept { return platform_ready_ && renderer_ready_; }
  ImGuiContext* context() const noexcept { return context_; }

  // The entries of one open menu, submenus included; a clicked entry's request is merged.
  static void draw_menu(const std::vector<MenuItem>& items, const UiModel& model, UiRequests& requests);

  // One frame of the machine picker; the choice when the user accepted in it.
  std::optional<MachineChoice> machine_picker(MachineChooserModel& model);
  // One frame of the input configuration window; the settings when the user pressed OK.
  static std::optional<config::InputEditorResult> input_window(config::InputEditor& editor);
  // The input window's right-hand page; true when OK was pressed.
  static bool input_detail_pane(config::InputEditor& editor);
  // One frame of the picture settings window.
  static PictureSettingsRequests picture_window(PictureWindowState& state);
  // One frame of the step-back window; a closed window releases its thumbnails.
  static RewindWindowResult rewind_window(RewindWindowState& state);
  // One frame of the tape recorder window.
  static TapeRecorderRequests tape_recorder_window(TapeRecorderModel& model);
  // One frame of the BASIC program window.
  static BasicProgramRequests basic_program_window(BasicProgramModel& model);

  // The tool windows' states, which the window application opens and refreshes, and
  // what each asked for since the application last took it.
  MachineChooserModel picker_state;
  std::optional<MachineChoice> pending_machine;
  // Never shown as built: opening replaces it with an editor of the current settings.
  config::InputEditor input_state{config::default_joystick_mappings(), config::PointerSettings{}, 0,
                                  config::InputSettings{}, config::InputBindings::defaults()};
  std::optional<config::InputEditorResult> pending_input;
  RewindWindowState rewind_state;
  RewindWindowResult pending_rewind;  // how the step-back window last closed
  TapeRecorderModel tape_state;
  TapeRecorderRequests pending_tape;
  PictureWindowState picture_state;
  PictureSettingsRequests pending_picture;
  BasicProgramModel basic_state;
  BasicProgramRequests pending_basic;
  CheatsWindowState cheats_state;
  CheatsModelRequests pending_cheats;

  bool keys_open = false;
  bool about_open = false;

 private:
  void draw_fps_overlay(const UiModel& model, ChromeMode mode);
  void draw_indicators_overlay(const UiModel& model);
  void draw_keys_window(const UiModel& model);
  void draw_about_box(const UiModel& model);
  void make_banner();
  void machine_list(MachineChooserModel& model);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* about_banner_ = nullptr;
  bool banner_made_ = false;
  bool platform_ready_ = false;
  bool renderer_ready_ = false;
  ImGuiContext* context_ = nullptr;
  // The picker's search field, cleared at each opening, and the tree's one-frame
  // expand/collapse request (high byte: apply; low byte: open).
  std::array<char, 64> picker_search_{};
  std::uint16_t picker_tree_request_ = 0;
  bool picker_shown_ = false;
};

}  // namespace plena::frontend
