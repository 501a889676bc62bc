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
#include "frontend/input_router.hpp"
#include "frontend/loop_rules.hpp"
#include "frontend/picture_fit.hpp"
#include "frontend/state_slots.hpp"
#include "frontend/tape_deck.hpp"
#include "frontend/terminate_request.hpp"
#include "frontend/tool_windows.hpp"
#include "frontend/video_shape.hpp"
#include "frontend/window_entry.hpp"
#include "frontend/window_layout.hpp"
#include "session/cheats.hpp"
#include "session/emulation_session.hpp"
#include "session/launcher.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/machine_chooser_model.hpp"

namespace plena::frontend {

using MenuMode = ImGuiUi::ChromeMode;

// A modal question: title, text, the accepting button and the declining one.
using ConfirmFunction =
    std::function<bool(std::string_view title, std::string_view text, std::string_view yes, std::string_view no)>;
// A modal error box: title and text.
using ErrorBoxFunction = std::function<void(std::string_view title, std::string_view text)>;

// The file a content came from, for the question whether to switch machines.
struct ContentRecord {
  std::optional<std::filesystem::path> path;
  std::optional<std::uint32_t> crc32;
  std::string display_name;
};

// Takes a command in place of the session; answers whether it was queued.
using CommandSink = std::function<bool(SessionCommand command, std::int64_t wait_ms)>;

// What one pass of the main loop did, for the pass's callers and tests.
struct PassOutcome {
  bool took_frame = false;
  bool skipped_frame = false;
  bool slept = false;
};

// The message for a machine that cannot start for lack of a BIOS file.
// The light gun's crosshair at an output point: four arms, white over a black shadow.
void draw_crosshair(SDL_Renderer* renderer, float mx, float my);

std::string missing_bios_message(const MachineDefinition& definition, std::string_view file_name, std::uint32_t crc32);

// The pokes of the enabled cheats of one mode, in list order.
std::vector<CheatPoke> cheat_pokes(const std::vector<Cheat>& list, std::uint8_t mode);

// The window application: one object per run, never copied or moved.
class WindowApp {
 public:
  WindowApp(Launcher& launcher, std::optional<SessionSetup> setup, WindowOptions options, Logger& logger);
  ~WindowApp();
  WindowApp(const WindowApp&) = delete;
  WindowApp& operator=(const WindowApp&) = delete;

  // The whole life of the window; meant to be called once.
  std::expected<void, WindowError> run();
  // The chooser's entries: every machine a registered core runs, hidden ones only while
  // they run, with the option values the layers give them and their missing BIOS files.
  void load_machine_config(std::vector<MachineChooserEntry>& entries);
  // Opening content and switching machines.
  void open_content(const std::filesystem::path& path);
  // The answers parked since the last pass: picked file, machine choice, step-back list,
  // recent file.
  void apply_dialog_results();
  // The interface model of this frame, as far as the window knows it.
  UiModel build_ui_model() const;
  // The session runs free because the machine is loading: only at normal speed can that be
  // the reason, since at any other (the turbo key's too) the user asked for it.
  bool fast_loading() const noexcept { return unthrottled && speed == 1; }

  // Window creation, sizing and title.
  std::expected<void, WindowError> create_window(const VideoGeometry& geometry);
  // Takes the machine's picture size (0 counts as 320 x 240); refuses sizes the window
  // arithmetic cannot hold.
  std::expected<void, WindowError> take_video_geometry(const VideoGeometry& geometry);
  void toggle_fullscreen();
  void change_scale(int requested);
  std::string title_text() const;
  std::string shown_content_name() const;

  // Machine start and the status line.
  std::expected<void, WindowError> start_machine(SessionSetup setup, bool first_start);
  void show_status(std::string text);
  // A failure or refusal: shown as a status message that stays past its six seconds until
  // the user's next key press or click, so that it is not missed.
  void show_error(std::string text);

  // One pass of the main loop.
  PassOutcome run_pass();
  void handle_session_event(SessionEvent& event);
  void background_pause();
  // The interface half of a pass: the waiting requests, the picture, the tool windows,
  // both front ends and their requests, the presentation and the frame rate.
  void run_ui_frame(bool final_capture);
  // A repaint outside the loop's pass (live resizing, the chrome's modal loops).
  void redraw();
  // The port the host mouse drives.
  std::optional<std::uint32_t> mouse_port() const;

  // Host input: the keyboard, mouse and gamepad events.
  void handle_input_event(const SDL_Event& event);
  void handle_key_down(const SDL_KeyboardEvent& key);
  void handle_key_up(const SDL_KeyboardEvent& key);

  // Hotkey actions; the menu's requests call the same handlers.
  void run_hotkey(config::HotkeyAction action);
  void toggle_machine_keyboard();
  void save_state_slot();
  void load_state_slot();
  void reset_machine(std::uint32_t kind);
  void rewind_step();
  void playlist_step(std::int32_t step);
  void swap_ports();
  void paste_clipboard();

  // Save-state slots and screenshots, named after the running content.
  void scan_state_slots();
  void take_screenshot();
  // The frame as a BMP file in the shape the window shows it; `cut_border` keeps only the
  // screen and the border the window shows around it.
  std::expected<std::vector<std::uint8_t>, std::string> frame_to_image(const VideoFrame& frame, bool cut_border) const;

  // Settings actions: each carries one change to the machine, the window and the
  // configuration files; none fails beyond a status text or a log line.
  void apply_preferences(config::UiPreferences next);
  bool save_machine_input(ConfigScope scope, nlohmann::json input);
  // A machine option; for "joystick<n>" the device waits for the session to confirm it.
  void apply_port_device(std::string option, nlohmann::json value);
  void paste_text(std::string text, UiText empty_text_id);
  void new_blank_medium(std::uint32_t drive, const std::optional<std::string>& format, std::string message);

  // The running machine's and game's settings from the configuration layers.
  void load_machine_settings();
  void change_machine_option(const std::string& option, bool value);
  void load_profile_cheats();
  void show_cheats();

  // The interface frame's parts.
  void take_cheat_requests();
  void take_basic_requests();
  void count_fps();

  // Interface requests.
  void apply_ui_requests(const UiRequests& requests);
  // The snapshot positions of the drives of one media kind (1 tape, 2 disk, 3 cartridge).
  std::vector<std::uint32_t> drive_indices(std::uint32_t kind) const;
  std::string drive_name(std::uint64_t ordinal) const;
  // Posts an interface command, waiting at most `wait_ms` for room; false when it was
  // dropped.
  bool post(SessionCommand command, std::int64_t wait_ms = 100);
  // The input settings dialog of the running machine.
  void open_input();
  // What the dialogs and the clipboard do for the requests.
  void open_file_dialog(FileDialogPurpose purpose, std::uint64_t number);
  void insert_media(std::uint64_t entry);
  void copy_image();

  // Members, in destruction-relevant order (destroyed in reverse).
  // Held from the start of a run until everything else is gone: a terminate request that
  // comes while the machine is taken down still ends the run the same way.
  std::optional<TerminateRequests> terminate_requests;
  WindowOptions options;

 private:
  std::string about_link;  // looked up once: the model asks for it every frame
  Logger& logger;

 public:
  Launcher& launcher;
  std::optional<SessionSetup> initial_setup;
  ContentRun content_run;
  DialogAnswers answers;
  std::vector<std::string> joystick_device_ids;
  std::vector<std::optional<std::string>> joystick_device_overrides;
  StateSlots slots;
  bool game_profile_active = false;
  bool keyboard_by_character = false;
  std::vector<Cheat> cheats;
  std::int64_t last_search_report_ns = 0;
  TapeDeck tape_deck;
  FrameRate frame_rate;
  // The modal questions and error boxes of request handling and machine switching; tests
  // answer them.
  ConfirmFunction confirm = confirm_box;
  ErrorBoxFunction error_box = show_error_box;
  // The file dialogs' answers, and how a dialog is shown; tests answer in its place.
  std::shared_ptr<PickedFile> picked_file = std::make_shared<PickedFile>();
  FileDialogShower file_dialog = show_sdl_file_dialog;
  // Where posted commands go instead of the session's queue; tests record them here.
  CommandSink command_sink;
  bool sdl_initialised = false;
  // Asked by create_window for a native chrome; tests replace it.
  ChromeFactory chrome_factory = default_chrome_factory;
  std::unique_ptr<NativeChrome> chrome;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  FramePresenter presenter;
  VideoShape video;
  std::unique_ptr<EmulationSession> session;
  // Destroyed before the session: no audio callback may read a ring that is gone.
  AudioOutput audio;
  bool running = true;
  bool paused = false;
  bool fullscreen = false;
  config::UiPreferences preferences;
  std::uint32_t speed = 1;
  std::optional<std::uint32_t> speed_before_fast_forward;
  std::string status_text;
  std::int64_t status_time_ns = 0;
  // The message is an error that waits for the user's next action.
  bool status_kept = false;
  std::unique_ptr<ImGuiUi> ui;
  ToolWindows tools{chrome, ui};

 private:
  // Textures of the renderer: destroyed before it.
  std::unique_ptr<CrtOverlay> crt_overlay;
  CornerMask corner_mask;

 public:
  std::vector<std::string> recent_files;
  std::optional<SessionError> last_error;
  std::optional<WindowError> pending_error;
  std::optional<std::uint32_t> keyboard_port;
  std::vector<std::uint32_t> joystick_ports;
  FrameSkip frame_skip;
  bool auto_paused = false;
  bool frame_limit_reached = false;
  bool in_ui_frame = false;
  int max_scale = 1;
  PictureLayout picture_layout;
  InputRouter input;
  std::optional<std::string> blank_tape_format;
  std::optional<std::string> blank_disk_format;
  const KeyboardLayout* keyboard_layout = nullptr;
  std::optional<config::HostKeyboardMap> host_keyboard_map;
  UiRequests pending_requests;

 private:
  // Content and machine switching.
  // The machine that runs afterwards when the change worked; none when the previous
  // machine runs again or the run must end (`pending_error`).
  std::optional<std::string> switch_machine(SessionSetup setup);
  // The setup of the machine the content needs, when the user agrees and it can start;
  // `selected` is the machine that does not take it, named in the question.
  std::optional<SessionSetup> resolve_machine(const std::string& machine_id, const ContentRecord& content,
                                              const MachineDefinition* selected);
  // The machine to offer for a content `refusing` does not take: the one that ran before
  // the change when it takes it, else the launcher's suggestion, else `named` (the machine
  // the core named, if any).
  std::string proposed_machine(const std::filesystem::path& content, const MachineDefinition& refusing,
                               const MachineDefinition* previous, std::string named) const;
  void insert_media_member(const std::filesystem::path& path, std::uint32_t drive, std::string_view kind_name,
                           std::int32_t media_kind, UiText text_id);
  void apply_picked_file(const std::filesystem::path& path, FileDialogPurpose purpose, std::uint64_t index);
  void apply_machine_choice(MachineChoice choice);
  std::filesystem::path dialog_folder(FileDialogPurpose purpose) const;
  nlohmann::json current_machine_info() const;

  // Window sizing and title.
  void compute_max_scale();
  void fit_window();
  // Sets the title when it changed since it was last set.
  void update_title();
  void pick_ui_language();
  UnitSize current_unit_size() const;
  static bool SDLCALL live_resize_watch(void* data, SDL_Event* event);

  // The main loop's steps.
  void handle_sdl_events();
  void handle_sdl_event(const SDL_Event& event);
  void handle_session_events();
  void recover_wrong_machine();
  bool take_new_frame();
  bool idle();
  // The audio side of the skip rule; a stream sets it once it is open.
  AudioFill audio_fill() const;

  // The interface frame's steps.
  // The picture into the renderer's output, without presenting; the final capture runs
  // inside it when asked for.
  void draw_picture(bool capture);
  void capture_final();
  MenuMode menu_mode() const;
  ScreenCrop screen_crop(std::uint32_t frame_width, std::uint32_t frame_height) const;
  void draw_light_gun_crosshair();
  void settle_tape_identity();
  void refresh_tool_windows();
  void run_front_ends(MenuMode mode);
  void take_tool_window_answers();
  void take_tape_requests();
  void take_picture_requests();
  TapeStatus tape_status() const;
  std::optional<std::uint32_t> next_tape_block() const;
  BasicProgramStatus basic_status() const;

  // Host input.
  // Hands the event to the drawn interface; true when the interface keeps it from the machine.
  bool ui_takes_event(const SDL_Event& event);
  bool ui_wants_mouse() const;
  bool ui_wants_keyboard() const;
  std::vector<std::uint8_t> port_device_kinds() const;
  void update_machine_input();
  void mouse_capture(bool on);
  bool mouse_can_be_captured() const;
  void run_fixed_key(FixedKey key);
  void end_turbo();
  void cycle_joystick(std::uint32_t port);
  void toggle_mute();
  void change_volume(float volume);
  config::InputSettings input_settings() const;

  // Settings written back.
  std::filesystem::path screenshot_folder() const;
  void save_preferences();
  void save_recent_files(const std::filesystem::path& opened);
  void save_game_profile(const ContentRecord& content, std::string_view machine_id);
  void apply_machine_settings(const config::InputEditorResult& result);

  // Start-up.
  void start_up_chooser();
  std::optional<MachineChoice> ask_machine_choice(std::vector<MachineChooserEntry> entries,
                                                  const std::string& preselected);
  void build_keyboard_map();
  std::expected<void, WindowError> first_start_with_fallbacks(SessionSetup setup);
  void after_first_start();

  // State of the steps above; no SDL object among it.
  std::function<void(std::string_view)> trace_writer;
  bool ran = false;
  InputSection input_section;
  const JoystickTable* joystick_table = nullptr;
  std::vector<std::vector<std::string>> port_device_ids;
  config::PadKeyMap pad_key_sets;
  std::optional<std::vector<config::ResolvedPadKey>> resolved_pad_keys;
  bool fullscreen_menu_shown = false;
  std::string shown_title;
  std::optional<std::expected<void, WindowError>> final_capture_result;
  bool unthrottled = false;
  bool watch_added = false;
  bool cursor_hidden = false;
};

}  // namespace plena::frontend
