#pragma once
#include <filesystem>
#include <string>

#include "data/ui_text.hpp"
#include "frontend/content_run.hpp"
#include "frontend/dialog_answers.hpp"
#include "frontend/machine_input.hpp"
#include "frontend/window_services.hpp"

namespace plena::frontend {

// Text the user hands the machine to type (the clipboard, a text file) and the BASIC
// listing the machine hands back (to the clipboard or a file).
class TextTyping {
 public:
  TextTyping(WindowServices& services, const ContentRun& content_run, const MachineInput& input, DialogAnswers& answers)
      : services_(services), content_run_(content_run), input_(input), answers_(answers) {}
  TextTyping(const TextTyping&) = delete;
  TextTyping& operator=(const TextTyping&) = delete;

  // A text with line numbers on a machine with BASIC goes in as a program; any other is
  // typed. `empty_text_id` says why nothing was typed when there is nothing to type.
  void paste(std::string text, UiText empty_text_id);
  // Only a machine the host keyboard types on takes the clipboard.
  void paste_clipboard();
  void paste_file(const std::filesystem::path& path);
  void stop();
  // The listing of the program in memory, asked of the machine; it arrives as an event.
  void ask_listing(bool to_file);
  // The machine's listing: to the clipboard, or kept for the save dialog it opens.
  void listing_arrived(std::string text);
  // The listing kept, written where the save dialog answered.
  void save_listing(const std::filesystem::path& path);

 private:
  WindowServices& services_;
  const ContentRun& content_run_;
  const MachineInput& input_;
  DialogAnswers& answers_;
};

}  // namespace plena::frontend
