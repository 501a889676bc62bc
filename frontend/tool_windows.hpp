#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/imgui/imgui_ui.hpp"
#include "ui/native_chrome.hpp"

namespace plena::frontend {

// A picture window's answer of one frame: new values to show, and whether to keep them.
struct PictureAnswer {
  std::optional<PictureSettings> values;
  bool save = false;
};

// The tool windows (machine chooser, tape recorder, picture settings, BASIC program,
// cheats, keys help, about) of whichever front end runs: the native chrome's when there is
// one, else the drawn interface's. The window application owns both front ends and may
// replace them; this only reaches them.
class ToolWindows {
 public:
  ToolWindows(const std::unique_ptr<NativeChrome>& chrome, const std::unique_ptr<ImGuiUi>& ui)
      : chrome_(chrome), ui_(ui) {}

  // The native chooser is modal and answers at once, replacing `answer`; the drawn one
  // answers in a later frame.
  void show_machine_chooser(std::vector<MachineChooserEntry> entries, const std::string& running, bool has_game,
                            std::optional<MachineChoice>& answer);
  void show_picture_settings(const PictureSettings& values);
  void show_tape_recorder(const std::vector<MediaBlockInfo>& blocks);
  void show_basic_program();
  void show_cheats(const std::vector<Cheat>& cheats, bool has_game);
  // The native boxes are modal and need the frame's model; the drawn windows only open.
  template <std::invocable MakeModel>
  void show_keys(MakeModel make_model) {
    if (chrome_) {
      chrome_->show_keys(build_keys_help(make_model()));
    } else if (ui_) {
      ui_->keys_open = true;
    }
  }
  template <std::invocable MakeModel>
  void show_about(MakeModel make_model) {
    if (chrome_) {
      chrome_->show_about(make_model().about_text);
    } else if (ui_) {
      ui_->about_open = true;
    }
  }

  bool tape_recorder_open() const;
  bool basic_program_open() const;
  bool cheats_open() const;
  void set_tape_blocks(const std::vector<MediaBlockInfo>& blocks);
  void set_tape_status(TapeStatus status);
  // The drawn window keeps the values being edited until the edit is done.
  void follow_picture_settings(const PictureSettings& values);
  void set_typing_status(BasicProgramStatus status);
  void set_basic_file(std::string path);
  void set_search_report(RamSearchReport report);

  // What the windows asked for since the last frame; each is taken once.
  CheatsModelRequests take_cheat_requests();
  TapeRecorderRequests take_tape_requests();
  PictureAnswer take_picture_requests();
  BasicProgramRequests take_basic_requests();

 private:
  const std::unique_ptr<NativeChrome>& chrome_;
  const std::unique_ptr<ImGuiUi>& ui_;
};

}  // namespace plena::frontend
