/*
 * Gives the window code one way to drive the tool windows, whichever of two front ends holds them.
 * Each method tries chrome_ first and turns to the state in ui_ only without it; with neither,
 * calls that show or set something do nothing and the others answer false or empty. Data goes in
 * through the show and set methods, and the user's requests come back through the take methods.
 */
#include "frontend/tool_windows.hpp"

#include <utility>

namespace plena::frontend {

// With chrome_ the choice is in `answer` when the call returns. With ui_ the call only fills the
// picker and leaves `answer` as it was; an earlier choice still in pending_machine is dropped, so
// that it cannot pass for an answer to the new list.
void ToolWindows::show_machine_chooser(std::vector<MachineChooserEntry> entries, const std::string& running,
                                       bool has_game, std::optional<MachineChoice>& answer) {
  if (chrome_) {
    answer = chrome_->choose_machine(std::move(entries), running, has_game, false);
  } else if (ui_) {
    ui_->picker_state.set_entries(std::move(entries), running, has_game, false);
    ui_->pending_machine.reset();
  }
}

void ToolWindows::show_picture_settings(const PictureSettings& values) {
  if (chrome_) {
    chrome_->show_picture_settings(values);
  } else if (ui_) {
    PictureWindowState& state = ui_->picture_state;
    // Values are loaded only when the window opens. A call while it is open just asks for the
    // focus, so that an edit under way is not overwritten.
    if (!state.open) {
      state.values = values;
      state.open = true;
      state.edit_pending = false;
    }
    state.focus_request = true;
  }
}

void ToolWindows::show_tape_recorder(const std::vector<MediaBlockInfo>& blocks) {
  if (chrome_) {
    chrome_->show_tape_recorder();
    chrome_->set_tape_blocks(blocks);
  } else if (ui_) {
    TapeRecorderModel& state = ui_->tape_state;
    // Clearing comes before the lines that fill the state, or it could undo them. A recorder
    // already open keeps its state and just gets the blocks anew.
    if (!state.open) state.clear();
    state.open = true;
    state.focus_request = true;
    state.set_blocks(blocks);
  }
}

void ToolWindows::show_basic_program() {
  if (chrome_) {
    chrome_->show_basic_program();
  } else if (ui_) {
    ui_->basic_state.open = true;
    ui_->basic_state.focus_request = true;
  }
}

void ToolWindows::show_cheats(const std::vector<Cheat>& cheats, bool has_game) {
  if (chrome_) {
    chrome_->show_cheats(cheats, has_game);
  } else if (ui_) {
    ui_->cheats_state.load_profile_cheats(cheats, has_game);
  }
}

bool ToolWindows::tape_recorder_open() const {
  // The conditional binds more loosely than &&, so without chrome_ the answer is ui_ && open,
  // which is false when ui_ is null too.
  return chrome_ ? chrome_->tape_recorder_open() : ui_ && ui_->tape_state.open;
}

bool ToolWindows::basic_program_open() const {
  return chrome_ ? chrome_->basic_program_open() : ui_ && ui_->basic_state.open;
}

bool ToolWindows::cheats_open() const {
  return chrome_ ? chrome_->cheats_open() : ui_ && ui_->cheats_state.window_open;
}

void ToolWindows::set_tape_blocks(const std::vector<MediaBlockInfo>& blocks) {
  if (chrome_) {
    chrome_->set_tape_blocks(blocks);
  } else if (ui_) {
    ui_->tape_state.set_blocks(blocks);
  }
}

void ToolWindows::set_tape_status(TapeStatus status) {
  if (chrome_) {
    chrome_->set_tape_status(std::move(status));
  } else if (ui_) {
    ui_->tape_state.set_status(std::move(status));
  }
}

void ToolWindows::follow_picture_settings(const PictureSettings& values) {
  if (chrome_) {
    if (chrome_->picture_settings_open()) chrome_->set_picture_settings(values);
  } else if (ui_ && ui_->picture_state.open && !ui_->picture_state.edit_pending &&
             ui_->picture_state.values != values) {
    ui_->picture_state.values = values;
  }
}

void ToolWindows::set_typing_status(BasicProgramStatus status) {
  if (chrome_) {
    chrome_->set_typing_status(std::move(status));
  } else if (ui_) {
    ui_->basic_state.set_status(std::move(status));
  }
}

void ToolWindows::set_basic_file(std::string path) {
  if (chrome_) {
    chrome_->set_basic_file(std::move(path));
  } else if (ui_) {
    ui_->basic_state.file_path = std::move(path);
  }
}

void ToolWindows::set_search_report(RamSearchReport report) {
  if (chrome_) {
    chrome_->refresh_cheats(std::move(report));
  } else if (ui_) {
    ui_->cheats_state.set_search_report(std::move(report));
  }
}

CheatsModelRequests ToolWindows::take_cheat_requests() {
  if (chrome_) return chrome_->take_cheat_requests();
  // Reads and resets in one step, so a request is handed out once and not carried out again on the
  // next call.
  if (ui_) return std::exchange(ui_->pending_cheats, CheatsModelRequests{});
  return {};
}

TapeRecorderRequests ToolWindows::take_tape_requests() {
  if (chrome_) return chrome_->take_tape_requests();
  if (ui_) return std::exchange(ui_->pending_tape, TapeRecorderRequests{});
  return {};
}

PictureAnswer ToolWindows::take_picture_requests() {
  PictureAnswer answer;
  if (chrome_) {
    const PictureRequests taken = chrome_->take_picture_requests();
    // Values are passed on only when they changed, while save is set on its own account: a
    // finished edit can ask for saving without bringing new values.
    if (taken.changed) answer.values = taken.values;
    answer.save = taken.finished;
  } else if (ui_) {
    const PictureSettingsRequests taken = std::exchange(ui_->pending_picture, PictureSettingsRequests{});
    if (taken.changed) answer.values = taken.values;
    answer.save = taken.commit;
  }
  return answer;
}

BasicProgramRequests ToolWindows::take_basic_requests() {
  if (chrome_) return chrome_->take_basic_requests();
  if (ui_) return std::exchange(ui_->pending_basic, BasicProgramRequests{});
  return {};
}

}  // namespace plena::frontend
