#pragma once

#include <string>
#include <vector>

#include "frontend/window_services.hpp"

namespace plena::frontend {

// The window as an owner meets it, in a test: the commands posted (taken while `accept`
// holds) and the texts the status bar was given.
struct RecordingServices : WindowServices {
  bool accept = true;
  std::vector<SessionCommand> posted;
  std::vector<std::string> shown;

  using WindowServices::post;
  bool post(SessionCommand command, std::int64_t) override {
    posted.push_back(std::move(command));
    return accept;
  }
  bool has_session() const override { return false; }
  std::vector<MediaUnitInfo> media_units() const override { return {}; }
  void show_status(std::string text) override { shown.push_back(std::move(text)); }
  void show_error(std::string text) override { shown.push_back(std::move(text)); }
  void open_file_dialog(FileDialogPurpose, std::uint64_t) override {}
  void apply_preferences(config::UiPreferences) override {}
};

}  // namespace plena::frontend
