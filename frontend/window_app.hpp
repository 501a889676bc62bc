#pragma once
#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/host_keyboard_map.hpp"
#include "config/input_editor.hpp"
#include "config/pad_keys.hpp"
#include "config/ui_preferences.hpp"
#include "defs/input_section.hpp"
#include "defs/joystick_table.hpp"
#include "defs/keyboard_layout.hpp"
#include "frontend/audio_output.hpp"
#include "frontend/chrome_factory.hpp"
#include "frontend/content_run.hpp"
#include "frontend/dialog_answers.hpp"
#include "frontend/file_dialogs.hpp"
#include "frontend/frame_presenter.hpp"
#include "frontend/host_input.hpp"
#include "frontend/host_window.hpp"
#include "frontend/input_router.hpp"
#include "frontend/loop_rules.hpp"
#include "frontend/machine_input.hpp"
#include "frontend/machine_pace.hpp"
#include "frontend/machine_settings.hpp"
#include "frontend/machine_switcher.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/picture_fit.hpp"
#include "frontend/state_slots.hpp"
#include "frontend/status_line.hpp"
#include "frontend/tape_deck.hpp"
#include "frontend/terminate_request.hpp"
#include "frontend/text_typing.hpp"
#include "frontend/tool_windows.hpp"
#include "frontend/video_shape.hpp"
#include "frontend/window_entry.hpp"
#include "frontend/window_hooks.hpp"
#include "frontend/window_layout.hpp"
#include "frontend/window_services.hpp"
#include "frontend/window_settings.hpp"
#include "session/cheats.hpp"
#include "session/emulation_session.hpp"
#include "session/launcher.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/machine_chooser_model.hpp"
#include "ui/ui_request.hpp"

namespace plena::frontend {

// What one pass of the main loop did, for the pass's callers and tests.
struct PassOutcome {
  bool took_frame = false;
  bool skipped_frame = false;
  bool slept = false;
};

// The window application: one object per run, never copied or moved.
class WindowApp : private WindowServices {
 public:
  WindowApp(Launcher& launcher, std::optional<SessionSetup> setup, WindowOptions options, Logger& logger,
            WindowHooks hooks = {});
  ~WindowApp();
  WindowApp(const WindowApp&) = delete;
  WindowApp& operator=(const WindowApp&) = delete;

  // The whole life of the window; meant to be called once. SDL is started here and quit
  // with the application, unless it was running already.
  std::expected<void, WindowError> run();
  // What the window's own parts and tests read of the run.
  EmulationSession* running_session() const noexcept { return session.get(); }
  const ContentRun& content() const noexcept { return content_run; }
  ImGuiUi* interface() const noexcept { return ui.get(); }
  const AudioOutput& audio_output() const noexcept { return audio; }
  // The error that ends the run, once there is one.
  const std::optional<WindowError>& run_error() const noexcept { return pending_error; }
  const std::optional<SessionError>& last_session_error() const noexcept { return last_error; }
  const DialogAnswers& dialog_answers() const noexcept { return answers; }
  // The drawn interface over the window's renderer, made once.
  void open_interface();
  // The answers parked since the last pass: picked file, machine choice, step-back list,
  // recent file.
  void apply_dialog_results();
  // The interface model of this frame, as far as the window knows it.
  UiModel build_ui_model() const;

  // The window's title: the machine, the content and the pause.
  std::string title_text() const;

  // Machine start and the status line.
  std::expected<void, WindowError> start_machine(SessionSetup setup, bool first_start);
  void show_status(std::string text) final;
  // A report the machine makes on its own, not an answer to the user: it does not push an
  // error the user has not seen yet off the bar.
  void show_machine_report(std::string text);
  // An interface text: the bar shows it in the interface's language, and the log, whose
  // lines are all Spanish, in Spanish.
  template <class... Args>
  void show_status(UiText text, const Args&... arguments) {
    show_status_logged_as(format_text(current_ui_text(text), arguments...),
                          format_text(ui_text_cell(text, UiLanguage::es), arguments...), false);
  }
  template <class... Args>
  void show_machine_report(UiText text, const Args&... arguments) {
    show_status_logged_as(format_text(current_ui_text(text), arguments...),
                          format_text(ui_text_cell(text, UiLanguage::es), arguments...), true);
  }
  // What is in the log already, in the session's own words (a medium written back, one
  // saved as): the bar only, so that the console says it once.
  void show_logged_status(std::string text, bool machine_report);
  // A failure or refusal: shown as a status message that stays past its six seconds until
  // the user's next key press or click, so that it is not missed.
  void show_error(std::string text) final;
  void show_logged_error(std::string text) final;
  void show_error(std::string text, bool logged) {
    if (logged) {
      show_logged_error(std::move(text));
    } else {
      show_error(std::move(text));
    }
  }

  // Stops the running machine and waits for its last writes; what could not be written is
  // kept for the close. The stopped session stays until the next start or the end.
  void finish_session();
  // At the close: the box that tells what was written and lost, and the error the run then
  // ends with; nothing when all was written.
  std::optional<WindowError> report_lost_writes();

  // One pass of the main loop.
  PassOutcome run_pass();
  void handle_session_event(SessionEvent& event);
  // The interface half of a pass: the waiting requests, the picture, the tool windows,
  // both front ends and their requests, the presentation and the frame rate.
  void run_ui_frame(bool final_capture);
  // A repaint outside the loop's pass (live resizing, the chrome's modal loops).
  void redraw();

  // Host input: the keyboard, mouse and gamepad events.
  void handle_input_event(const SDL_Event& event);

  // A program key: the request of its command, as the menu's; the few keys that no menu
  // item carries act here.
  void run_hotkey(config::HotkeyAction action);

  // Settings actions: each carries one change to the machine, the window and the
  // configuration files; none fails beyond a status text or a log line.
  void apply_preferences(config::UiPreferences next) final;
  // A machine option; for "joystick<n>" the device waits for the session to confirm it.
  void apply_port_device(std::string option, nlohmann::json value) {
    machine_input_.request_device(std::move(option), std::move(value));
  }
  void paste_text(std::string text, UiText empty_text_id) { text_typing_.paste(std::move(text), empty_text_id); }

  // Interface requests.
  void apply_ui_requests(const UiRequests& requests);
  // What the dialogs and the clipboard do for the requests.
  void open_file_dialog(FileDialogPurpose purpose, std::uint64_t number) final;

  // Read views of the owners of the window's concerns; each keeps its state private and
  // changes only through the requests above.
  const HostWindow& host_window() const noexcept { return host_window_; }
  const MachineInput& machine_input() const noexcept { return machine_input_; }
  const StatusLine& status() const noexcept { return status_line; }
  const WindowSettings& settings() const noexcept { return window_settings; }
  const MachinePace& pace() const noexcept { return pace_; }
  const StateSlots& slots() const noexcept { return slots_; }

 private:
  void show_status_logged_as(std::string text, std::string_view logged, bool machine_report);
  // Tests set up, through it, states a person reaches only in many steps.
  friend struct WindowAppProbe;

  // Members, in destruction-relevant order (destroyed in reverse).
  // Held from the start of a run until everything else is gone: a terminate request that
  // comes while the machine is taken down still ends the run the same way.
  std::optional<TerminateRequests> terminate_requests;
  WindowOptions options;
  std::string about_link;  // looked up once: the model asks for it every frame
  Logger& logger;
  WindowHooks hooks;
  // Where the file dialogs leave their answers.
  std::shared_ptr<PickedFile> picked_file = std::make_shared<PickedFile>();
  StatusLine status_line;
  WindowSettings window_settings;
  // Reads the settings' preferences: made after them.
  MachineInput machine_input_;

  Launcher& launcher;
  std::optional<SessionSetup> initial_setup;
  ContentRun content_run;
  DialogAnswers answers;
  // Refers to the options, hooks, settings and content run above, which outlive it.
  MachineSwitcher switcher_{
      launcher,
      options,
      hooks,
      content_run,
      window_settings,
      machine_input_,
      logger,
      *this,
      {.start_machine = [this](SessionSetup setup,
                               bool first_start) { return start_machine(std::move(setup), first_start); },
       .ask_machine_choice =
           [this](std::vector<MachineChooserEntry> entries, const std::string& preselected) {
             return ask_machine_choice(std::move(entries), preselected);
           }}};
  // Goes after the drawn interface, the audio and the session, which are gone before it.
  HostWindow host_window_;
  std::unique_ptr<EmulationSession> session;
  // Destroyed before the session: no audio callback may read a ring that is gone.
  AudioOutput audio;
  std::unique_ptr<ImGuiUi> ui;
  std::optional<SessionError> last_error;
  // The start-up program or text that did not get in: a run given a number of frames fails.
  std::optional<SessionError> start_up_error;
  std::optional<WindowError> pending_error;
  // What the machines wrote and could not save, in the session's words: lost for good.
  std::vector<std::string> lost_writes_;
  // Why the preferences could not be saved, while their last save has not landed.
  std::optional<std::string> settings_unsaved_;
  // The running session has said it ended: stopping it has nothing left to wait for.
  bool session_ended_ = false;
  // What the session said after its machine started, while the window was still waiting
  // for that start: the first pass hears it before anything newer.
  std::vector<SessionEvent> events_after_start_;
  bool in_ui_frame = false;

 private:
  // What the owners of the window's concerns ask of it.
  using WindowServices::post;
  bool post(SessionCommand command, std::int64_t wait_ms) final;
  bool has_session() const final { return session != nullptr; }
  std::vector<MediaUnitInfo> media_units() const final;

  // Each interface request to the owner of the state it changes.
  void carry_out(const UiRequest& request);
  // What the file dialog answered for the request that opened it.
  void apply_picked_file(const std::filesystem::path& path, FileDialogPurpose purpose, std::uint64_t index);
  // The keys that act without a PC key map: a machine without its own keyboard has them free.
  void run_fixed_key(FixedKey key);
  // A file to open; when the switch it needs brings no machine back, the run ends.
  void open_content(const std::filesystem::path& path);
  // The frame the window shows; an empty one without a session.
  const VideoFrame& shown_frame() const;
  void reset_settings();

  // The interface frame's steps.
  // The picture and the light gun's crosshair into the renderer's output, without
  // presenting; the final capture runs inside it when asked for.
  void draw_picture(bool capture);

  // The machine chooser at start-up, drawn or native.
  std::optional<MachineChoice> ask_machine_choice(std::vector<MachineChooserEntry> entries,
                                                  const std::string& preselected);

  MachinePace pace_{*this, options.frame_limit.has_value()};
  TapeDeck tape_deck_;
  StateSlots slots_;
  MediaDrives media_drives_{*this, content_run, window_settings};
  TextTyping text_typing_{*this, content_run, machine_input_, answers};
  // Reads the settings, the machine input, the run, the tape deck and both front ends: made
  // after them all.
  MachineSettings machine_settings_{
      launcher, window_settings, machine_input_, content_run, answers, tape_deck_, host_window_, ui, *this};

  // State of the steps above; no SDL object among it.
  std::function<void(std::string_view)> trace_writer;
  bool ran = false;
  bool owns_sdl = false;
  bool owns_audio = false;
};

}  // namespace plena::frontend
