#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "frontend/chooser_entries.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/ui_request_list.hpp"
#include "frontend/window_app.hpp"
#include "ui/keys_help.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint32_t kind_tape = 1;
constexpr std::uint32_t kind_disk = 2;
constexpr std::uint32_t kind_cartridge = 3;
constexpr std::uint32_t order_flip = 4;
constexpr std::uint32_t order_protect = 5;
constexpr std::uint32_t order_unprotect = 6;

std::string text_of(UiText id) { return std::string(current_ui_text(id)); }

}  // namespace

// One handler per request kind: a kind without its handler does not compile.
class WindowApp::RequestHandler {
 public:
  explicit RequestHandler(WindowApp& app) : app_(app) {}

  void operator()(const ui_request::SetPortDevice& r) {
    app_.apply_port_device(fmt::format("{}{}", "joystick", r.port + 1), nlohmann::json(r.device_id));
  }
  void operator()(ui_request::TogglePause) {
    app_.post(app_.pace().paused() ? SessionCommand{commands::Resume{}} : SessionCommand{commands::Pause{}});
  }
  void operator()(ui_request::AdvanceFrame) {
    if (app_.options.frame_limit) return;
    if (app_.pace().paused()) {
      app_.post(commands::RunFrames{1, true, std::nullopt});
    } else {
      app_.post(commands::Pause{});
    }
  }
  void operator()(ui_request::SwapPorts) { app_.swap_ports(); }
  void operator()(const ui_request::SetKeyboardMode& r) {
    if (!app_.machine_input().has_keyboard_map() || !app_.content_run.current().definition) return;
    app_.machine_input().set_keyboard_by_character(r.by_character);
    app_.show_status(
        format_text(current_ui_text(UiText::keyboard_mode),
                    current_ui_text(r.by_character ? UiText::keyboard_by_character : UiText::keyboard_by_position)));
    app_.save_machine_input(app_.settings().game_profile_active() ? ConfigScope::game : ConfigScope::system,
                            nlohmann::json{{"keyboard_mode", r.by_character ? "character" : "position"}});
  }
  void operator()(ui_request::ToggleMachineKeyboard) { app_.machine_input().toggle_keyboard(); }
  void operator()(ui_request::Reset) { app_.reset_machine(0); }
  void operator()(ui_request::PowerCycle) { app_.reset_machine(1); }
  void operator()(ui_request::PasteText) { app_.paste_clipboard(); }
  void operator()(ui_request::PasteTextFile) { app_.open_file_dialog(FileDialogPurpose::PasteTextFile, 0); }
  void operator()(ui_request::StepBack) { app_.rewind_step(); }
  void operator()(ui_request::ChooseStepBack) {
    if (!app_.settings().preferences().rewind) {
      app_.show_error(text_of(UiText::step_back_off));
    } else if (!app_.answers.rewind_list_asked()) {
      const bool resume = !app_.pace().paused();
      if (resume) app_.post(commands::Pause{});
      app_.answers.ask_rewind_list(app_.post(commands::ListRewind{}), resume);
    }
  }
  void operator()(ui_request::OpenFile) { app_.open_file_dialog(FileDialogPurpose::OpenContent, 0); }
  void operator()(const ui_request::OpenRecent& r) {
    try {
      app_.answers.open_later(cli::utf8_to_wide(r.path));
    } catch (const std::exception&) {
      // A recent entry that is not UTF-8 names no file this program wrote down.
    }
  }
  void operator()(ui_request::ToggleFullscreen) {
    app_.host_window().toggle_fullscreen(app_.window_settings.preferences());
  }
  void operator()(const ui_request::SetPreferences& r) { app_.apply_preferences(r.preferences); }
  void operator()(const ui_request::SetSoundOutput& r) {
    const MachineDefinition* definition = app_.content_run.current().definition;
    if (!definition) return;
    const bool tv = r.output == 1;
    app_.audio.set_sound_output(tv);
    const config::SoundOutput own = definition->tv_audio ? config::SoundOutput::tv : config::SoundOutput::none;
    const nlohmann::json patch =
        config::write_sound_output(tv ? config::SoundOutput::tv : config::SoundOutput::none, own);
    std::expected<void, ConfigSaveError> saved;
    if (app_.launcher.config) {
      saved = app_.launcher.config->save(ConfigTarget{ConfigScope::system, definition->id, {}}, patch);
    }
    if (saved) {
      app_.show_status(format_text(current_ui_text(UiText::sound_output_for_machine),
                                   current_ui_text(tv ? UiText::tv_speaker : UiText::unfiltered)));
    } else {
      app_.show_error(format_text(current_ui_text(UiText::config_not_saved), path_message_text(saved.error().path),
                                  saved.error().message));
    }
  }
  void operator()(const ui_request::SelectSlot& r) { app_.slots().choose(r.slot); }
  void operator()(ui_request::SaveState) { app_.save_state_slot(); }
  void operator()(ui_request::LoadState) { app_.load_state_slot(); }
  void operator()(ui_request::SaveStateAs) { app_.open_file_dialog(FileDialogPurpose::SaveStateFile, 0); }
  void operator()(ui_request::LoadStateFrom) { app_.open_file_dialog(FileDialogPurpose::LoadStateFile, 0); }
  void operator()(ui_request::Screenshot) { app_.take_screenshot(); }
  void operator()(const ui_request::SetSpeed& r) { app_.pace().change_speed(r.speed); }
  void operator()(ui_request::ShowHardware) {
    std::vector<MachineChooserEntry> entries = chooser_entries(app_.launcher, app_.content_run.current(), app_.logger);
    const std::string running =
        app_.content_run.current().definition ? app_.content_run.current().definition->id : std::string();
    std::optional<MachineChoice> chosen = app_.answers.machine_choice();
    app_.tools.show_machine_chooser(std::move(entries), running, app_.settings().game_profile_active(), chosen);
    app_.answers.set_machine_choice(std::move(chosen));
  }
  void operator()(ui_request::ConfigureInputs) { app_.open_input(); }
  void operator()(ui_request::InsertTape) { app_.open_file_dialog(FileDialogPurpose::InsertTape, 0); }
  void operator()(const ui_request::InsertDisk& r) { app_.open_file_dialog(FileDialogPurpose::InsertDisk, r.ordinal); }
  void operator()(const ui_request::EjectDisk& r) {
    if (const auto drive = drive_of(kind_disk, r.ordinal)) {
      status_if_sent(app_.post(commands::MediaEject{*drive}), text_of(UiText::disk_ejected));
    }
  }
  void operator()(const ui_request::FlipDisk& r) {
    if (const auto drive = drive_of(kind_disk, r.ordinal)) {
      status_if_sent(app_.post(commands::MediaControl{*drive, order_flip}), text_of(UiText::disk_flipped));
    }
  }
  void operator()(const ui_request::NewDisk& r) {
    if (const auto drive = drive_of(kind_disk, r.ordinal)) {
      app_.new_blank_medium(*drive, app_.blank_disk_format,
                            format_text(current_ui_text(UiText::new_disk_inserted),
                                        drive_name(app_.content_run.current().definition, r.ordinal)));
    }
  }
  void operator()(const ui_request::ToggleWriteProtect& r) {
    if (const auto drive = drive_of(kind_disk, r.ordinal)) {
      const std::vector<MediaUnitInfo> units = app_.session->media_snapshot();
      const bool protect = *drive < units.size() && !units[*drive].write_protected;
      app_.post(commands::MediaControl{*drive, protect ? order_protect : order_unprotect});
      app_.show_status(format_text(current_ui_text(protect ? UiText::write_protected : UiText::write_protection_off),
                                   drive_name(app_.content_run.current().definition, r.ordinal)));
    }
  }
  void operator()(const ui_request::SaveDiskAs& r) {
    if (const auto drive = drive_of(kind_disk, r.ordinal)) app_.open_file_dialog(FileDialogPurpose::SaveMedium, *drive);
  }
  void operator()(const ui_request::ListStep& r) { app_.playlist_step(r.step); }
  void operator()(const ui_request::ListEntry& r) { app_.insert_media(r.entry); }
  void operator()(const ui_request::TapeOrder& r) {
    const auto tape = drive_of(kind_tape, 0);
    if (!tape) return;
    if (r.eject) status_if_sent(app_.post(commands::MediaEject{*tape}), text_of(UiText::tape_ejected));
    if (r.seek_block) {
      status_if_sent(app_.post(commands::MediaSeek{*tape, *r.seek_block}),
                     format_text(current_ui_text(UiText::tape_at_block), std::uint64_t{*r.seek_block} + 1));
    }
    if (r.control) app_.post(commands::MediaControl{*tape, *r.control});
    app_.tape_deck().ordered(r.pause);
  }
  void operator()(ui_request::NewTape) {
    if (const auto tape = drive_of(kind_tape, 0)) {
      app_.new_blank_medium(*tape, app_.blank_tape_format, text_of(UiText::new_tape_inserted));
    }
  }
  void operator()(ui_request::SaveTapeAs) {
    if (const auto tape = drive_of(kind_tape, 0)) app_.open_file_dialog(FileDialogPurpose::SaveMedium, *tape);
  }
  void operator()(ui_request::ShowPictureSettings) {
    const config::UiPreferences& p = app_.settings().preferences();
    app_.tools.show_picture_settings(PictureSettings{p.brightness, p.contrast, p.saturation, p.gamma});
  }
  void operator()(ui_request::ShowTapeRecorder) {
    if (!drive_of(kind_tape, 0)) {
      app_.show_error(text_of(UiText::no_tape_recorder));
    } else {
      app_.tools.show_tape_recorder(app_.tape_deck().blocks());
    }
  }
  void operator()(const ui_request::InsertCartridge& r) {
    app_.open_file_dialog(FileDialogPurpose::InsertCartridge, r.ordinal);
  }
  void operator()(const ui_request::EjectCartridge& r) {
    if (const auto drive = drive_of(kind_cartridge, r.ordinal)) {
      status_if_sent(app_.post(commands::MediaEject{*drive}), text_of(UiText::cartridge_ejected));
    }
  }
  void operator()(ui_request::ShowKeys) {
    app_.tools.show_keys([this] { return app_.build_ui_model(); });
  }
  void operator()(ui_request::ShowAbout) {
    app_.tools.show_about([this] { return app_.build_ui_model(); });
  }
  void operator()(ui_request::ReindexBios) {
    app_.launcher.bios.reset();
    app_.launcher.bios_index();
    app_.show_status(text_of(UiText::bios_reindexed));
  }
  void operator()(ui_request::ResetSettings) {
    if (!app_.hooks.confirm ||
        !app_.hooks.confirm(app_.options.product_name, current_ui_text(UiText::reset_question),
                            current_ui_text(UiText::reset_button), current_ui_text(UiText::chooser_cancel))) {
      return;
    }
    app_.apply_preferences(config::UiPreferences{});
    app_.settings().forget_recent_files();
    std::expected<void, ConfigSaveError> removed;
    if (app_.launcher.config) removed = app_.launcher.config->remove(ConfigTarget{});
    if (removed) {
      app_.show_status(text_of(UiText::settings_reset));
    } else {
      app_.show_error(format_text(current_ui_text(UiText::reset_failed), path_message_text(removed.error().path),
                                  removed.error().message));
    }
  }
  void operator()(ui_request::CopyImage) { app_.copy_image(); }
  void operator()(ui_request::ShowBasicProgram) { app_.tools.show_basic_program(); }
  void operator()(ui_request::StopTyping) {
    if (app_.session) status_if_sent(app_.post(commands::TypingStop{}), text_of(UiText::typing_stopped));
  }
  void operator()(ui_request::SaveBasicText) { ask_listing(true); }
  void operator()(ui_request::CopyListing) { ask_listing(false); }
  void operator()(ui_request::ShowCheats) { app_.show_cheats(); }
  void operator()(ui_request::Quit) { app_.pace().stop(); }

 private:
  std::optional<std::uint32_t> drive_of(std::uint32_t kind, std::uint64_t ordinal) const {
    const std::vector<std::uint32_t> indices = drive_indices(app_.session.get(), kind);
    if (ordinal >= indices.size()) return std::nullopt;
    return indices[ordinal];
  }
  void status_if_sent(bool sent, std::string text) {
    app_.show_status(sent ? std::move(text) : text_of(UiText::not_sent));
  }
  void ask_listing(bool to_file) {
    if (!app_.session) return;
    app_.answers.ask_listing(to_file);
    app_.post(commands::BasicList{});
  }

  WindowApp& app_;
};

// Swapping ports, the machine keyboard, reset, power, pasting the clipboard, a step back,
// the slot's save and load and the list steps go through the hotkeys' handlers.
void WindowApp::apply_ui_requests(const UiRequests& requests) {
  RequestHandler handler(*this);
  for (const UiRequest& request : request_list(requests)) std::visit(handler, request);
}

}  // namespace plena::frontend
