#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "frontend/content_run.hpp"
#include "frontend/dialog_answers.hpp"
#include "frontend/machine_input.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/tool_windows.hpp"
#include "frontend/window_entry.hpp"
#include "frontend/window_hooks.hpp"
#include "frontend/window_services.hpp"
#include "frontend/window_settings.hpp"
#include "session/launcher.hpp"
#include "session/session_command.hpp"
#include "ui/machine_chooser_model.hpp"
#include "util/log.hpp"

namespace plena::frontend {

// The file a content came from, for the question whether to switch machines.
struct ContentRecord {
  std::optional<std::filesystem::path> path;
  std::optional<std::uint32_t> crc32;
  std::string display_name;
};

// The message for a machine that cannot start for lack of a BIOS file.
std::string missing_bios_message(const MachineDefinition& definition, std::string_view file_name, std::uint32_t crc32);

// The errors of the cores for which the interface has words of its own are shown in its
// language; any other keeps the core's text, as the log has it.
std::string shown_error_text(const SessionError& error);

// Which machine runs: the one chosen at start-up, the fallbacks when it cannot start, the
// switch a content asks for, the game's machine remembered once it runs, and its resets.
// A failure returned here means no machine could be brought back, and the run must end.
class MachineSwitcher {
 public:
  // What only the window can do for the switcher: the machine's start and the machine
  // chooser at start-up.
  struct Actions {
    std::function<std::expected<void, WindowError>(SessionSetup setup, bool first_start)> start_machine;
    std::function<std::optional<MachineChoice>(std::vector<MachineChooserEntry> entries,
                                               const std::string& preselected)>
        ask_machine_choice;
  };

  MachineSwitcher(Launcher& launcher, const WindowOptions& options, const WindowHooks& hooks, ContentRun& content_run,
                  WindowSettings& settings, MachineInput& input, Logger& logger, WindowServices& services,
                  Actions actions);
  MachineSwitcher(const MachineSwitcher&) = delete;
  MachineSwitcher& operator=(const MachineSwitcher&) = delete;

  // Start-up without a machine: the chooser until a machine it offers can be set up; none
  // when the user closed it.
  std::optional<SessionSetup> choose_at_start_up();
  // The first start; a content that wants another machine is offered that one, and when
  // nothing else starts the chosen machine starts bare.
  std::expected<void, WindowError> first_start(SessionSetup setup);
  // A file opened: into the running machine when it is the machine the file is set up
  // for, else on the machine it needs.
  [[nodiscard]] std::expected<void, WindowError> open_content(const std::filesystem::path& path);
  // The chooser's answer: its settings saved, applied in place when no restart is needed.
  [[nodiscard]] std::expected<void, WindowError> apply_machine_choice(MachineChoice choice);
  // A content load the running machine refused because the content wants another
  // machine; `last_error` is the session's last error, shown again when the user declines.
  [[nodiscard]] std::expected<void, WindowError> recover_wrong_machine(const std::optional<SessionError>& last_error);

  // The hardware window, with the running machine picked; its answer comes as a machine
  // choice.
  void show_hardware(ToolWindows& tools, DialogAnswers& answers);
  // A reset (`kind` 0) or power cycle (1) of the running machine; a power cycle rewinds the
  // tape when the user wants that.
  void reset(std::uint32_t kind, MediaDrives& drives);
  // The BIOS folder looked at afresh.
  void reindex_bios();

 private:
  // The machine that runs afterwards when the change worked; none when the previous
  // machine runs again.
  std::expected<std::optional<std::string>, WindowError> switch_machine(SessionSetup setup);
  // The setup of the machine the content needs, when the user agrees and it can start;
  // `selected` is the machine that does not take it, named in the question.
  std::optional<SessionSetup> resolve_machine(const std::string& machine_id, const ContentRecord& content,
                                              const MachineDefinition* selected);

  Launcher& launcher_;
  const WindowOptions& options_;
  const WindowHooks& hooks_;
  ContentRun& content_run_;
  WindowSettings& settings_;
  MachineInput& input_;
  Logger& logger_;
  WindowServices& services_;
  Actions actions_;
};

}  // namespace plena::frontend
