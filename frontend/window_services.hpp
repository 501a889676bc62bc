#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "config/ui_preferences.hpp"
#include "frontend/file_dialogs.hpp"
#include "session/emulation_session.hpp"

namespace plena::frontend {

// What the owner of one of the window's concerns may ask of the window while it carries
// out a request: commands to the running machine and its media as the session shows them,
// the status bar, the file dialogs and a change of the user's preferences. The window
// application answers these; an owner reaches nothing else of it.
class WindowServices {
 public:
  // Posts a command, waiting at most `wait_ms` for room; false when it was dropped.
  virtual bool post(SessionCommand command, std::int64_t wait_ms) = 0;
  bool post(SessionCommand command) { return post(std::move(command), default_wait_ms); }
  virtual bool has_session() const = 0;
  // The drives as the session shows them; none without a session.
  virtual std::vector<MediaUnitInfo> media_units() const = 0;
  virtual void show_status(std::string text) = 0;
  // A failure or refusal, shown until the user's next key press or click.
  virtual void show_error(std::string text) = 0;
  // The same for a failure whose source (the session) has already logged it: the log
  // carries each failure once.
  virtual void show_logged_error(std::string text) { show_error(std::move(text)); }
  // The answer comes back through the dialog results of a later pass.
  virtual void open_file_dialog(FileDialogPurpose purpose, std::uint64_t number) = 0;
  // A whole new set of preferences, carried to the window and saved.
  virtual void apply_preferences(config::UiPreferences next) = 0;

  static constexpr std::int64_t default_wait_ms = 100;

 protected:
  ~WindowServices() = default;
};

}  // namespace plena::frontend
