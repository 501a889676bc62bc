#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/rewind_list.hpp"
#include "ui/machine_chooser_model.hpp"
#include "ui/menu_command.hpp"

namespace plena::frontend {

// The answers the dialogs and the session give between two passes, parked until the
// pass takes them: a machine choice, a recent file to open, the step-back list, the
// BASIC listing the session was asked for and the interface's requests of a repaint.
class DialogAnswers {
 public:
  const std::optional<MachineChoice>& machine_choice() const noexcept { return machine_choice_; }
  void set_machine_choice(std::optional<MachineChoice> choice) { machine_choice_ = std::move(choice); }
  std::optional<MachineChoice> take_machine_choice() { return std::exchange(machine_choice_, std::nullopt); }

  void open_later(std::filesystem::path path) { open_path_ = std::move(path); }
  std::optional<std::filesystem::path> take_open_path() { return std::exchange(open_path_, std::nullopt); }

  // The step-back list: asked for once at a time; `resume` when the machine was running
  // and runs again once the user has chosen.
  bool rewind_list_asked() const noexcept { return rewind_list_requested_; }
  void ask_rewind_list(bool posted, bool resume) {
    resume_after_step_back_ = resume;
    rewind_list_requested_ = posted;
  }
  // The session's list: kept only when it was asked for.
  void rewind_list_arrived(std::vector<RewindListEntry> entries) {
    if (!rewind_list_requested_) return;
    rewind_list_requested_ = false;
    rewind_list_ = std::move(entries);
  }
  std::optional<std::vector<RewindListEntry>> take_rewind_list() { return std::exchange(rewind_list_, std::nullopt); }
  bool resume_after_step_back() const noexcept { return resume_after_step_back_; }
  bool take_resume_after_step_back() { return std::exchange(resume_after_step_back_, false); }

  // The BASIC listing, to the clipboard or (`to_file`) through a save dialog.
  void ask_listing(bool to_file) {
    listing_to_file_ = to_file;
    listing_requested_ = true;
  }
  // The session's listing came: none when it was not asked for, else whether it goes to
  // a file.
  std::optional<bool> listing_arrived() {
    if (!std::exchange(listing_requested_, false)) return std::nullopt;
    return listing_to_file_;
  }
  void keep_listing(std::string text) { listing_text_ = std::move(text); }
  std::string take_listing() { return std::exchange(listing_text_, std::string()); }

  // What the drawn interface asked for during a repaint outside the pass (a live resize,
  // the native chrome's modal loops): carried out first by the next pass.
  void park_requests(const UiRequests& requests) { requests_.merge(requests); }
  UiRequests take_requests() { return std::exchange(requests_, UiRequests{}); }
  const UiRequests& parked_requests() const noexcept { return requests_; }

  // A machine starting: the old one's answers will never come.
  void forget_session_answers() {
    rewind_list_.reset();
    rewind_list_requested_ = false;
    listing_requested_ = false;
  }

 private:
  std::optional<MachineChoice> machine_choice_;
  std::optional<std::filesystem::path> open_path_;
  bool rewind_list_requested_ = false;
  std::optional<std::vector<RewindListEntry>> rewind_list_;
  bool resume_after_step_back_ = false;
  bool listing_requested_ = false;
  bool listing_to_file_ = false;
  std::string listing_text_;
  UiRequests requests_;
};

}  // namespace plena::frontend
