/*
 * Turns what the person asks for, by menu, key, dialog or window, into calls on the objects that
 * own the state. A key press ends up as a hotkey, a fixed key or input for the machine; hotkeys
 * that have a menu command become requests, and `carry_out` dispatches each request to its owner.
 * Picked files and delayed choices arrive through `picked_file` and `answers` and are acted on in
 * `apply_dialog_results`. Failures to open content or to apply a machine choice are left in
 * `pending_error`.
 */
#include <variant>

#include <SDL3/SDL.h>

#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/host_input.hpp"
#include "frontend/ui_request_list.hpp"
#include "frontend/window_app.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

constexpr float volume_step = 0.1f;

// Calls the overload that takes the visited alternative.
template <typename... Handlers>
struct Overloads : Handlers... {
  using Handlers::operator()...;
};

}  // namespace

// The app only routes: each request goes to the owner of the state it changes, with what
// that owner reads of the run.
void WindowApp::carry_out(const UiRequest& request) {
  namespace r = ui_request;
  // The view points into the current run's name, so it must be used before anything replaces that
  // run.
  const auto content_name = [this] { return std::string_view(content_run.current().content_name); };
  const auto& preferences = window_settings.preferences();
  // `std::visit` needs a handler for each alternative, and there is no catch-all here, so a
  // request type added to `UiRequest` without its own line does not compile.
  std::visit(Overloads{
                 [&](const r::SetPortDevice& q) { machine_settings_.request_port_device(q.port, q.device_id); },
                 [&](r::TogglePause) { pace_.toggle_pause(); },
                 [&](r::AdvanceFrame) { pace_.advance_frame(); },
                 [&](r::SwapPorts) { machine_settings_.swap_ports(); },
                 [&](const r::SetKeyboardMode& q) { machine_settings_.set_keyboard_mode(q.by_character); },
                 [&](r::ToggleMachineKeyboard) { machine_input_.toggle_keyboard(); },
                 [&](r::Reset) { switcher_.reset(0, media_drives_); },
                 [&](r::PowerCycle) { switcher_.reset(1, media_drives_); },
                 [&](r::PasteText) { text_typing_.paste_clipboard(); },
                 [&](r::PasteTextFile) { open_file_dialog(FileDialogPurpose::PasteTextFile, 0); },
                 [&](r::StepBack) { pace_.step_back(preferences.rewind); },
                 [&](r::ChooseStepBack) { pace_.choose_step_back(preferences.rewind, answers); },
                 [&](r::OpenFile) { open_file_dialog(FileDialogPurpose::OpenContent, 0); },
                 [&](const r::OpenRecent& q) {
                   try {
                     // The path is kept in `answers` until `apply_dialog_results` takes it, so the
                     // content is not opened in the middle of carrying out requests.
                     answers.open_later(cli::utf8_to_wide(q.path));
                   } catch (const std::exception&) {
                     // A recent entry that is not UTF-8 names no file this program wrote down.
                   }
                 },
                 [&](r::ToggleFullscreen) { host_window_.toggle_fullscreen(preferences); },
                 [&](const r::SetPreferences& q) { apply_preferences(q.preferences); },
                 [&](const r::SetSoundOutput& q) {
                   // The choice is saved with the machine's settings, so without a machine it is
                   // ignored, neither heard nor stored.
                   if (!content_run.current().definition) return;
                   audio.set_sound_output(q.output == 1);
                   machine_settings_.save_sound_output(q.output == 1);
                 },
                 [&](const r::SelectSlot& q) { slots_.choose(q.slot); },
                 [&](r::SaveState) { slots_.save_chosen(*this, content_run.current().keep_name); },
                 [&](r::LoadState) { slots_.load_chosen(*this, content_run.current().keep_name); },
                 [&](r::SaveStateAs) { open_file_dialog(FileDialogPurpose::SaveStateFile, 0); },
                 [&](r::LoadStateFrom) { open_file_dialog(FileDialogPurpose::LoadStateFile, 0); },
                 [&](r::Screenshot) {
                   // Pictures go into a subfolder named by the machine's id, or straight into the
                   // screenshots folder when no machine is defined.
                   std::filesystem::path folder = launcher.folders.screenshots;
                   if (content_run.current().definition)
                     folder /= cli::utf8_to_wide(content_run.current().definition->id);
                   host_window_.save_screenshot(*this, shown_frame(), folder, content_name(), preferences);
                 },
                 [&](const r::SetSpeed& q) { pace_.change_speed(q.speed); },
                 [&](r::ShowHardware) { switcher_.show_hardware(machine_settings_.tools(), answers); },
                 [&](r::ConfigureInputs) { machine_settings_.configure_inputs(); },
                 [&](r::InsertTape) { media_drives_.ask_insert(PLENA_MEDIA_TAPE, 0); },
                 [&](const r::InsertDisk& q) { media_drives_.ask_insert(PLENA_MEDIA_DISK, q.ordinal); },
                 [&](const r::EjectDisk& q) { media_drives_.eject(PLENA_MEDIA_DISK, q.ordinal); },
                 [&](const r::FlipDisk& q) { media_drives_.flip_disk(q.ordinal); },
                 [&](const r::NewDisk& q) { media_drives_.new_blank(PLENA_MEDIA_DISK, q.ordinal); },
                 [&](const r::ToggleWriteProtect& q) { media_drives_.toggle_write_protect(q.ordinal); },
                 [&](const r::SaveDiskAs& q) { media_drives_.ask_save_as(PLENA_MEDIA_DISK, q.ordinal); },
                 [&](const r::ListStep& q) { media_drives_.step_list(q.step); },
                 [&](const r::ListEntry& q) { media_drives_.insert_list_entry(q.entry); },
                 [&](const r::TapeOrder& q) { tape_deck_.carry_out(q, media_drives_); },
                 [&](r::NewTape) { media_drives_.new_blank(PLENA_MEDIA_TAPE, 0); },
                 [&](r::SaveTapeAs) { media_drives_.ask_save_as(PLENA_MEDIA_TAPE, 0); },
                 [&](r::ShowPictureSettings) { machine_settings_.show_picture_settings(); },
                 [&](r::ShowTapeRecorder) { tape_deck_.show_recorder(media_drives_, machine_settings_.tools()); },
                 [&](const r::InsertCartridge& q) { media_drives_.ask_insert(PLENA_MEDIA_CARTRIDGE, q.ordinal); },
                 [&](const r::EjectCartridge& q) { media_drives_.eject(PLENA_MEDIA_CARTRIDGE, q.ordinal); },
                 [&](r::ShowKeys) { machine_settings_.tools().show_keys([this] { return build_ui_model(); }); },
                 [&](r::ShowAbout) { machine_settings_.tools().show_about([this] { return build_ui_model(); }); },
                 [&](r::ReindexBios) { switcher_.reindex_bios(); },
                 [&](r::ResetSettings) { reset_settings(); },
                 [&](r::CopyImage) { host_window_.copy_image(*this, shown_frame(), preferences); },
                 [&](r::ShowBasicProgram) { machine_settings_.tools().show_basic_program(); },
                 [&](r::StopTyping) { text_typing_.stop(); },
                 [&](r::SaveBasicText) { text_typing_.ask_listing(true); },
                 [&](r::CopyListing) { text_typing_.ask_listing(false); },
                 [&](r::ShowCheats) { machine_settings_.show_cheats(); },
                 [&](r::Quit) { pace_.stop(); },
             },
             request);
}

// The list is complete before the first request runs, so what one handler changes does not alter
// which requests follow.
void WindowApp::apply_ui_requests(const UiRequests& requests) {
  for (const UiRequest& request : request_list(requests)) carry_out(request);
}

// Callers get a reference, so without a session it must refer to something that outlives the call:
// the static empty frame. With a session it refers to that session's front buffer and must not be
// kept beyond the session.
const VideoFrame& WindowApp::shown_frame() const {
  static const VideoFrame no_frame;
  return session ? session->frame_buffers.front_frame() : no_frame;
}

// Nothing changes unless a confirm hook exists and answers yes. The defaults are in force before
// the stored configuration is removed, so they stay in force for this run even when the removal
// fails and the error is shown.
void WindowApp::reset_settings() {
  if (!hooks.confirm ||
      !hooks.confirm(options.product_name, current_ui_text(UiText::reset_question),
                     current_ui_text(UiText::reset_button), current_ui_text(UiText::chooser_cancel))) {
    return;
  }
  apply_preferences(config::UiPreferences{});
  window_settings.forget_recent_files();
  // A default-constructed `expected<void>` holds success, so with no `launcher.config` there is
  // nothing to remove and the reset is reported as done.
  std::expected<void, ConfigSaveError> removed;
  if (launcher.config) removed = launcher.config->remove(ConfigTarget{});
  if (removed) {
    show_status(current_ui_string(UiText::settings_reset));
  } else {
    show_error(format_text(current_ui_text(UiText::reset_failed), path_message_text(removed.error().path),
                           removed.error().message));
  }
}

// Carries out the built-in keys, which `handle_input_event` uses when there is no keyboard map.
// Scale steps start from the effective scale, so they are visible at once: with a preference of 6
// on a screen that allows 4, scale down asks for 3 rather than 5.
void WindowApp::run_fixed_key(FixedKey key) {
  // The effective scale: the preference within what the screen allows.
  const int scale = host_window_.allowed_scale(window_settings.preferences().scale);
  const auto change_scale = [&](int requested) {
    const int allowed = host_window_.allowed_scale(requested);
    // The comparison is with the stored preference, not the effective scale. With 6 stored and 4
    // allowed, scale up asks for 5, gets 4, and stores 4; pressing it again changes nothing.
    if (allowed == window_settings.preferences().scale) return;
    config::UiPreferences next = window_settings.preferences();
    next.scale = allowed;
    apply_preferences(std::move(next));
  };
  switch (key) {
    // Returns before the title update below, as no key was recognised.
    case FixedKey::none: return;
    case FixedKey::scale_up: change_scale(scale + 1); break;
    case FixedKey::scale_down: change_scale(scale - 1); break;
    case FixedKey::volume_up: apply_preferences(window_settings.volume_changed(volume_step)); break;
    case FixedKey::volume_down: apply_preferences(window_settings.volume_changed(-volume_step)); break;
    case FixedKey::mute: apply_preferences(window_settings.mute_toggled()); break;
    case FixedKey::open: open_file_dialog(FileDialogPurpose::OpenContent, 0); break;
    // Goes through `run_hotkey`, so the fixed key and the configurable one take the same path to a
    // pause.
    case FixedKey::pause: run_hotkey(config::HotkeyAction::pause); break;
    case FixedKey::reset: switcher_.reset(0, media_drives_); break;
  }
  host_window_.update_title(title_text());
}

// An error is kept in `pending_error` instead of being shown here, and a later failure overwrites
// it.
void WindowApp::open_content(const std::filesystem::path& path) {
  if (auto opened = switcher_.open_content(path); !opened) pending_error = opened.error();
}

// `index` is the value stored with the dialog's pick. Disk and cartridge inserts and `save_as` use
// it; tape inserts pass 0 instead, and the other purposes ignore it.
void WindowApp::apply_picked_file(const std::filesystem::path& path, FileDialogPurpose purpose, std::uint64_t index) {
  switch (purpose) {
    case FileDialogPurpose::OpenContent: open_content(path); break;
    case FileDialogPurpose::LoadStateFile: post(commands::LoadState{path}); break;
    case FileDialogPurpose::SaveStateFile: post(commands::SaveState{state_save_path(path)}); break;
    case FileDialogPurpose::InsertTape:
      // With autoload on, a picked tape is opened as content, the same way as a file chosen with
      // Open; otherwise it is inserted as a tape into the present machine.
      if (window_settings.preferences().tape_autoload) {
        open_content(path);
      } else {
        media_drives_.insert_file(path, PLENA_MEDIA_TAPE, 0);
      }
      break;
    case FileDialogPurpose::InsertDisk: media_drives_.insert_file(path, PLENA_MEDIA_DISK, index); break;
    case FileDialogPurpose::InsertCartridge: media_drives_.insert_file(path, PLENA_MEDIA_CARTRIDGE, index); break;
    case FileDialogPurpose::SaveMedium: media_drives_.save_as(path, index); break;
    case FileDialogPurpose::PasteTextFile: text_typing_.paste_file(path); break;
    case FileDialogPurpose::BasicProgramFile: machine_settings_.tools().set_basic_file(path_message_text(path)); break;
    case FileDialogPurpose::SaveBasicListing: text_typing_.save_listing(path); break;
  }
}

// Hotkeys with a menu command are turned into that command's requests against a freshly built
// model, so they follow the same route as the menu. The switch handles those without one, which is
// why its default does nothing.
void WindowApp::run_hotkey(config::HotkeyAction action) {
  using A = config::HotkeyAction;
  if (const std::optional<MenuCommand> command = command_for_hotkey(action)) {
    apply_ui_requests(request_for_key(*command, build_ui_model()));
    return;
  }
  switch (action) {
    case A::toggle_menu: host_window_.toggle_fullscreen_menu(); return;
    case A::joystick_1: machine_settings_.cycle_joystick(0); return;
    case A::joystick_2: machine_settings_.cycle_joystick(1); return;
    case A::turbo: pace_.start_turbo(); return;
    case A::tape_play_stop: {
      // One key both starts and stops, so the direction comes from the tape's state at this
      // moment: a playing tape is stopped, any other is started. Without a tape unit in the model
      // there is nothing to direct, and the person is told so.
      const UiModel model = build_ui_model();
      if (!model.tape) {
        show_error(current_ui_string(UiText::no_tape_recorder));
        return;
      }
      apply_ui_requests(
          request_for_command(model.tape->playing ? MenuCommand::tape_stop : MenuCommand::tape_play, 0, model));
      return;
    }
    default: return;  // carried by its menu command above
  }
}

// Acts on answers that arrived from dialogs and windows, in a fixed order: picked file, machine
// choice, rewind list, then the path to open. When a machine choice and a path wait together, the
// path is therefore opened after the choice has been applied.
void WindowApp::apply_dialog_results() {
  std::optional<std::filesystem::path> path;
  std::optional<std::string> dialog_error;
  FileDialogPurpose purpose = FileDialogPurpose::OpenContent;
  std::uint64_t index = 0;
  {
    // The mutex guards the fields of `picked_file`. The lock covers just the copying, so logging,
    // error display and opening content run without holding it. Path and error are emptied as they
    // are read, so each pick is handled once; `purpose` and `index` stay behind and mean something
    // only together with a path.
    const std::lock_guard lock(picked_file->mutex);
    path = std::exchange(picked_file->path, std::nullopt);
    dialog_error = std::exchange(picked_file->error, std::nullopt);
    purpose = picked_file->purpose;
    index = picked_file->index;
  }
  if (dialog_error) {
    logger.log(LogLevel::warn, fmt::runtime(msg::file_dialog_failed), *dialog_error);
    show_logged_error(format_text(current_ui_text(UiText::dialog_failed), *dialog_error));
  }
  if (path) apply_picked_file(*path, purpose, index);
  if (auto choice = answers.take_machine_choice()) {
    if (auto applied = switcher_.apply_machine_choice(std::move(*choice)); !applied) pending_error = applied.error();
  }
  if (auto list = answers.take_rewind_list()) {
    std::vector<RewindListEntry> points = std::move(*list);
    // The native chooser returns its point at once, so the rewind and any resume are posted here.
    // The drawn window is merely shown, and `run_ui_frame` picks up its answer from
    // `pending_rewind` once it closes. With neither front end the list is dropped.
    if (NativeChrome* chrome = host_window_.chrome()) {
      if (auto point = chrome->step_back(points)) post(commands::RewindTo{*point});
      if (answers.take_resume_after_step_back()) post(commands::Resume{});
    } else if (ui) {
      ui->rewind_state.show(host_window_.renderer(), std::move(points));
    }
  }
  if (const auto opened = answers.take_open_path()) open_content(*opened);
}

// The order of the key-down checks decides who gets a key: capture by the input editor, then the
// focus key, Alt+F4, hotkeys, and finally the fixed keys or the machine. Moving one check changes
// which meaning wins when two share a key.
void WindowApp::handle_input_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_EVENT_KEY_DOWN: {
      const SDL_KeyboardEvent& key = event.key;
      // A held key reaches the machine's input as repeats but goes no further, so holding a hotkey
      // or a fixed key acts once. Without a keyboard map, or while the editor captures, repeats
      // are dropped.
      if (key.repeat) {
        if (!(ui && ui->input_state.capturing) && machine_input_.has_keyboard_map()) machine_input_.key_repeated(key);
        return;
      }
      // The input editor reads the keyboard state itself while it picks a key.
      if (ui && ui->input_state.capturing) return;
      const std::uint16_t scancode = static_cast<std::uint16_t>(key.scancode);
      // Tested ahead of the hotkeys, so the key that moves the keyboard focus works whichever side
      // has it; a hotkey on the same scancode would not be reached.
      if (scancode == config::focus_key_scancode(window_settings.preferences().shortcuts.focus_key)) {
        machine_input_.toggle_keyboard();
        host_window_.update_title(title_text());
        return;
      }
      // Alt+F4, shown beside File > Exit, ends the run as Exit does, also where no desktop
      // takes it first.
      if (const HotkeyModifiers m = hotkey_modifiers(key.mod); key.scancode == SDL_SCANCODE_F4 && m.alt && !m.shift) {
        carry_out(ui_request::Quit{});
        return;
      }
      // False whenever there is no keyboard map, whatever the focus, so `match_hotkey` is told of
      // the machine's focus only when keys can reach its keyboard.
      const bool joystick_only = machine_input_.has_keyboard_map() && machine_input_.keyboard_focus();
      if (const auto action = match_hotkey(window_settings.preferences().shortcuts, scancode, key.mod, joystick_only)) {
        run_hotkey(*action);
        host_window_.update_title(title_text());
      } else if (!machine_input_.has_keyboard_map()) {
        run_fixed_key(fixed_key(key.key, hotkey_modifiers(key.mod).ctrl));
      } else {
        machine_input_.key_down(key);
      }
      break;
    }
    case SDL_EVENT_KEY_UP: {
      // Releases skip the capture and hotkey checks above, so a key already held when capture
      // begins still has its release passed on.
      machine_input_.key_up(static_cast<std::uint16_t>(event.key.scancode), event.key.timestamp);
      const auto turbo =
          window_settings.preferences().shortcuts.chords[static_cast<std::size_t>(config::HotkeyAction::turbo)];
      // Only the scancode is compared, not the chord's modifiers: for a chord with Ctrl, letting
      // go of Ctrl first leaves turbo running until the key itself comes up.
      if (pace_.turbo_held() && event.key.scancode == turbo.scancode) pace_.end_turbo();
      break;
    }
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      // Once the window has lost the focus, the release of a held turbo key may go to another
      // window, so turbo ends here. The event is still passed on to the machine's input.
      pace_.end_turbo();
      machine_input_.handle_event(event, host_window_.window());
      break;
    default: machine_input_.handle_event(event, host_window_.window()); break;
  }
}

}  // namespace plena::frontend
