#include <algorithm>
#include <system_error>
#include <variant>

#include <SDL3/SDL.h>

#include <fmt/format.h>

#include "defs/display_name.hpp"
#include "defs/media_kinds.hpp"
#include "defs/ui_language.hpp"
#include "frontend/chooser_entries.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/host_input.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/ui_request_list.hpp"
#include "frontend/window_app.hpp"
#include "session/archive_containers.hpp"
#include "ui/keys_help.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint32_t order_flip = 4;
constexpr std::uint32_t order_protect = 5;
constexpr std::uint32_t order_unprotect = 6;

std::string text_of(UiText id) { return std::string(current_ui_text(id)); }

constexpr std::uint32_t tape_order_rewind_code = 3;
constexpr std::uint8_t tape_play_command = 53;
constexpr std::uint8_t tape_stop_command = 54;
constexpr float volume_step = 0.1f;
constexpr int last_screenshot_number = 10000;

// A name that is there in any form, a dangling link included: never written through.
bool name_taken(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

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
  void operator()(ui_request::SwapPorts) { swap_ports(); }
  void operator()(const ui_request::SetKeyboardMode& r) {
    if (!app_.machine_input().has_keyboard_map() || !app_.content_run.current().definition) return;
    app_.machine_input().set_keyboard_by_character(r.by_character);
    app_.show_status(
        format_text(current_ui_text(UiText::keyboard_mode),
                    current_ui_text(r.by_character ? UiText::keyboard_by_character : UiText::keyboard_by_position)));
    app_.machine_settings_.save_machine_input(
        app_.settings().game_profile_active() ? ConfigScope::game : ConfigScope::system,
        nlohmann::json{{"keyboard_mode", r.by_character ? "character" : "position"}});
  }
  void operator()(ui_request::ToggleMachineKeyboard) { app_.machine_input().toggle_keyboard(); }
  void operator()(ui_request::Reset) { reset_machine(0); }
  void operator()(ui_request::PowerCycle) { reset_machine(1); }
  void operator()(ui_request::PasteText) { paste_clipboard(); }
  void operator()(ui_request::PasteTextFile) { app_.open_file_dialog(FileDialogPurpose::PasteTextFile, 0); }
  void operator()(ui_request::StepBack) { rewind_step(); }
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
  void operator()(ui_request::SaveState) { save_state_slot(); }
  void operator()(ui_request::LoadState) { load_state_slot(); }
  void operator()(ui_request::SaveStateAs) { app_.open_file_dialog(FileDialogPurpose::SaveStateFile, 0); }
  void operator()(ui_request::LoadStateFrom) { app_.open_file_dialog(FileDialogPurpose::LoadStateFile, 0); }
  void operator()(ui_request::Screenshot) { take_screenshot(); }
  void operator()(const ui_request::SetSpeed& r) { app_.pace().change_speed(r.speed); }
  void operator()(ui_request::ShowHardware) {
    std::vector<MachineChooserEntry> entries = chooser_entries(app_.launcher, app_.content_run.current(), app_.logger);
    const std::string running =
        app_.content_run.current().definition ? app_.content_run.current().definition->id : std::string();
    std::optional<MachineChoice> chosen = app_.answers.machine_choice();
    tools().show_machine_chooser(std::move(entries), running, app_.settings().game_profile_active(), chosen);
    app_.answers.set_machine_choice(std::move(chosen));
  }
  void operator()(ui_request::ConfigureInputs) { open_input(); }
  void operator()(ui_request::InsertTape) { app_.open_file_dialog(FileDialogPurpose::InsertTape, 0); }
  void operator()(const ui_request::InsertDisk& r) { app_.open_file_dialog(FileDialogPurpose::InsertDisk, r.ordinal); }
  void operator()(const ui_request::EjectDisk& r) {
    if (const auto drive = drive_of(PLENA_MEDIA_DISK, r.ordinal)) eject(*drive, UiText::disk_ejected);
  }
  void operator()(const ui_request::FlipDisk& r) {
    if (const auto drive = drive_of(PLENA_MEDIA_DISK, r.ordinal)) {
      status_if_sent(app_.post(commands::MediaControl{*drive, order_flip}), text_of(UiText::disk_flipped));
    }
  }
  void operator()(const ui_request::NewDisk& r) {
    if (const auto drive = drive_of(PLENA_MEDIA_DISK, r.ordinal)) {
      new_blank_medium(*drive, app_.blank_disk_format, UiText::new_disk,
                       format_text(current_ui_text(UiText::new_disk_inserted),
                                   drive_name(app_.content_run.current().definition, r.ordinal)));
    }
  }
  void operator()(const ui_request::ToggleWriteProtect& r) {
    if (const auto drive = drive_of(PLENA_MEDIA_DISK, r.ordinal)) {
      const std::vector<MediaUnitInfo> units = app_.session->media_snapshot();
      const bool protect = *drive < units.size() && !units[*drive].write_protected;
      app_.post(commands::MediaControl{*drive, protect ? order_protect : order_unprotect});
      app_.show_status(format_text(current_ui_text(protect ? UiText::write_protected : UiText::write_protection_off),
                                   drive_name(app_.content_run.current().definition, r.ordinal)));
    }
  }
  void operator()(const ui_request::SaveDiskAs& r) {
    if (const auto drive = drive_of(PLENA_MEDIA_DISK, r.ordinal))
      app_.open_file_dialog(FileDialogPurpose::SaveMedium, *drive);
  }
  void operator()(const ui_request::ListStep& r) { playlist_step(r.step); }
  void operator()(const ui_request::ListEntry& r) { insert_media(r.entry); }
  void operator()(const ui_request::TapeOrder& r) {
    const auto tape = drive_of(PLENA_MEDIA_TAPE, 0);
    if (!tape) return;
    if (r.eject) eject(*tape, UiText::tape_ejected);
    if (r.seek_block) {
      status_if_sent(app_.post(commands::MediaSeek{*tape, *r.seek_block}),
                     format_text(current_ui_text(UiText::tape_at_block), std::uint64_t{*r.seek_block} + 1));
    }
    if (r.control) app_.post(commands::MediaControl{*tape, *r.control});
    app_.tape_deck_.ordered(r.pause);
  }
  void operator()(ui_request::NewTape) {
    if (const auto tape = drive_of(PLENA_MEDIA_TAPE, 0)) {
      new_blank_medium(*tape, app_.blank_tape_format, UiText::new_tape, text_of(UiText::new_tape_inserted));
    }
  }
  void operator()(ui_request::SaveTapeAs) {
    if (const auto tape = drive_of(PLENA_MEDIA_TAPE, 0)) app_.open_file_dialog(FileDialogPurpose::SaveMedium, *tape);
  }
  void operator()(ui_request::ShowPictureSettings) {
    const config::UiPreferences& p = app_.settings().preferences();
    tools().show_picture_settings(PictureSettings{p.brightness, p.contrast, p.saturation, p.gamma});
  }
  void operator()(ui_request::ShowTapeRecorder) {
    if (!drive_of(PLENA_MEDIA_TAPE, 0)) {
      app_.show_error(text_of(UiText::no_tape_recorder));
    } else {
      tools().show_tape_recorder(app_.tape_deck_.blocks());
    }
  }
  void operator()(const ui_request::InsertCartridge& r) {
    app_.open_file_dialog(FileDialogPurpose::InsertCartridge, r.ordinal);
  }
  void operator()(const ui_request::EjectCartridge& r) {
    if (const auto drive = drive_of(PLENA_MEDIA_CARTRIDGE, r.ordinal)) eject(*drive, UiText::cartridge_ejected);
  }
  void operator()(ui_request::ShowKeys) {
    tools().show_keys([this] { return app_.build_ui_model(); });
  }
  void operator()(ui_request::ShowAbout) {
    tools().show_about([this] { return app_.build_ui_model(); });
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
  void operator()(ui_request::CopyImage) { copy_image(); }
  void operator()(ui_request::ShowBasicProgram) { tools().show_basic_program(); }
  void operator()(ui_request::StopTyping) {
    if (app_.session) status_if_sent(app_.post(commands::TypingStop{}), text_of(UiText::typing_stopped));
  }
  void operator()(ui_request::SaveBasicText) { ask_listing(true); }
  void operator()(ui_request::CopyListing) { ask_listing(false); }
  void operator()(ui_request::ShowCheats) { app_.machine_settings_.show_cheats(); }
  void operator()(ui_request::Quit) { app_.pace().stop(); }

  // The actions the hotkeys share with the menus.
  // The session's answer reports a save or load it took; one it never took is reported here.
  void save_state_slot() {
    if (!app_.post(
            commands::SaveState{app_.slots_.path(app_.content_run.current().content_name, app_.slots_.chosen())})) {
      app_.show_status(text_of(UiText::not_sent));
    }
  }
  void load_state_slot() {
    // The same test that greys the menu item, made afresh: the file may have come or gone
    // since the last scan.
    app_.slots_.scan(app_.content_run.current().content_name);
    const int slot = app_.slots_.chosen();
    if (!app_.slots_.used()[static_cast<std::size_t>(slot - 1)]) {
      app_.show_error(format_text(current_ui_text(UiText::slot_empty), slot));
      return;
    }
    if (!app_.post(commands::LoadState{app_.slots_.path(app_.content_run.current().content_name, slot)})) {
      app_.show_status(text_of(UiText::not_sent));
    }
  }
  void reset_machine(std::uint32_t kind) {
    const bool sent = app_.post(commands::Reset{kind});
    if (kind != 0 && app_.window_settings.preferences().rewind_tape_on_power) {
      const std::vector<std::uint32_t> tapes = drive_indices(app_.session.get(), PLENA_MEDIA_TAPE);
      if (!tapes.empty()) app_.post(commands::MediaControl{tapes.front(), tape_order_rewind_code});
    }
    // A reset that never reached the machine must not be reported as done.
    app_.show_status(text_of(!sent ? UiText::not_sent : kind == 0 ? UiText::machine_reset : UiText::power_cycled));
  }
  void rewind_step() {
    if (app_.window_settings.preferences().rewind) {
      app_.post(commands::RewindTo{});
    } else {
      app_.show_error(text_of(UiText::step_back_off));
    }
  }
  void playlist_step(std::int32_t step) {
    if (!app_.content_run.current().playlist) {
      app_.show_error(text_of(UiText::no_list));
      return;
    }
    const std::uint64_t count = app_.content_run.current().playlist->entries.size();
    if (count == 0) return;
    insert_media(playlist_target(app_.content_run.current().playlist_index, count, step));
  }
  void cycle_joystick(std::uint32_t port) {
    if (app_.machine_input_.has_device_port(port)) {
      if (const auto next = app_.machine_input_.next_device(port)) {
        app_.apply_port_device(fmt::format("joystick{}", port + 1), nlohmann::json(*next));
      }
      return;
    }
    app_.show_error(format_text(current_ui_text(UiText::no_joystick_port), port + 1));
  }
  void swap_ports() {
    if (!app_.content_run.current().definition || !app_.machine_input_.swap_ports()) {
      app_.show_error(format_text(current_ui_text(UiText::no_joystick_port), 2));
      return;
    }
    app_.machine_settings_.save_machine_input(
        app_.window_settings.game_profile_active() ? ConfigScope::game : ConfigScope::system,
        nlohmann::json{{"swap_ports", app_.machine_input_.ports_swapped()}});
  }
  void paste_clipboard() {
    std::string text;
    if (SDL_HasClipboardText()) {
      if (char* clipboard = SDL_GetClipboardText(); clipboard != nullptr) {
        text = clipboard;
        SDL_free(clipboard);
      }
    }
    app_.paste_text(std::move(text), UiText::clipboard_empty);
  }
  void open_input() {
    const std::size_t ports = std::min<std::size_t>(app_.machine_input_.joystick_ports().size(), 4);
    if (NativeChrome* chrome = app_.host_window_.chrome()) {
      // The native capture dialog's modal loop pumps no SDL events: the sampler updates the pads.
      GamepadSampler sampler = [this] { return app_.machine_input_.poll_gamepads(); };
      auto result = chrome->configure_inputs(
          app_.window_settings.preferences().input, app_.window_settings.preferences().pointer,
          app_.window_settings.preferences().shortcuts, ports,
          app_.machine_input_.input_settings(app_.window_settings.game_profile_active()), std::move(sampler));
      if (result) app_.machine_settings_.apply_machine_settings(*result);
    } else if (app_.ui) {
      app_.ui->input_state =
          config::InputEditor(app_.window_settings.preferences().input, app_.window_settings.preferences().pointer,
                              ports, app_.machine_input_.input_settings(app_.window_settings.game_profile_active()),
                              app_.window_settings.preferences().shortcuts);
    }
  }
  void copy_image() {
    auto image = shown_image(true, UiText::image_not_copied);
    if (!image) return;
    if (auto copied = ClipboardImage::copy(std::move(*image)); copied) {
      app_.show_status(std::string(current_ui_text(UiText::image_copied)));
    } else {
      app_.show_error(format_text(current_ui_text(UiText::image_not_copied), copied.error()));
    }
  }
  void insert_media(std::uint64_t entry) {
    if (!app_.session || !app_.content_run.current().playlist || !app_.content_run.current().definition) return;
    const std::vector<MediaUnitInfo> units = app_.session->media_snapshot();
    if (!app_.content_run.current().playlist_unit) {
      for (std::size_t i = 0; i < units.size(); ++i) {
        const bool fits = app_.content_run.current().playlist_name.empty()
                              ? !units[i].loaded
                              : units[i].medium_name == app_.content_run.current().playlist_name;
        if (fits) {
          app_.content_run.current().playlist_unit = static_cast<std::uint32_t>(i);
          break;
        }
      }
    }
    std::optional<std::uint32_t> drive = app_.content_run.current().playlist_unit;
    if (!drive) {
      for (const std::uint32_t kind : {PLENA_MEDIA_DISK, PLENA_MEDIA_TAPE}) {
        for (std::size_t i = 0; i < units.size() && !drive; ++i) {
          if (units[i].kind == kind) drive = static_cast<std::uint32_t>(i);
        }
      }
    }
    if (!drive) return;
    const std::vector<PlaylistEntry>& entries = app_.content_run.current().playlist->entries;
    if (entry >= entries.size()) return;
    const ArchiveContainers containers;
    const std::vector<std::string> extensions = media_extensions(*app_.content_run.current().definition, "");
    auto content = load_archive_member(containers, entries[entry], extensions);
    if (!content) {
      app_.show_error(content.error().message);
      return;
    }
    app_.content_run.current().playlist_index = entry;
    app_.content_run.current().playlist_name = content->name;
    app_.content_run.current().playlist_unit = drive;
    const std::string shown = content_display_name(entries[entry]);
    const bool sent = app_.post(commands::MediaInsert{*drive, std::move(*content)});
    app_.show_status(sent ? format_text(current_ui_text(UiText::list_entry), entry + 1, entries.size(), shown)
                          : std::string(current_ui_text(UiText::not_sent)));
  }
  void take_screenshot() {
    auto image = shown_image(false, UiText::screenshot_not_taken);
    if (!image) return;
    const std::string base = content_file_name(app_.content_run.current().content_name);
    std::filesystem::path folder = app_.launcher.folders.screenshots;
    if (app_.content_run.current().definition) folder /= cli::utf8_to_wide(app_.content_run.current().definition->id);
    std::optional<std::filesystem::path> target;
    for (int n = 1; n <= last_screenshot_number && !target; ++n) {
      std::filesystem::path candidate =
          folder / cli::utf8_to_wide(fitted_file_name(base, fmt::format("-{:04}.bmp", n), max_file_name_length));
      if (!name_taken(candidate)) target = std::move(candidate);
    }
    if (!target) {
      app_.show_error(
          format_text(current_ui_text(UiText::screenshot_not_saved), current_ui_text(UiText::too_many_screenshots)));
      return;
    }
    if (auto written = write_file(*target, *image); !written) {
      app_.show_error(format_text(current_ui_text(UiText::screenshot_not_saved), file_error_text(written.error())));
      return;
    }
    app_.show_status(format_text(current_ui_text(UiText::screenshot_saved), path_message_text(*target)));
  }
  // The new medium is named in the interface's language of the moment.
  void new_blank_medium(std::uint32_t drive, const std::optional<std::string>& format, UiText base_name,
                        std::string message) {
    if (!format) return;
    if (app_.post(commands::NewMedium{drive, *format, std::string(current_ui_text(base_name))})) {
      app_.show_status(std::move(message));
    } else {
      app_.show_error(std::string(current_ui_text(UiText::not_sent)));
    }
  }

  // The keys that act without a PC key map: a machine without its own keyboard has them free.
  void run_fixed_key(FixedKey key) {
    // The effective scale: the preference within what the screen allows.
    const int scale = app_.host_window_.allowed_scale(app_.window_settings.preferences().scale);
    switch (key) {
      case FixedKey::none: return;
      case FixedKey::scale_up: change_scale(scale + 1); break;
      case FixedKey::scale_down: change_scale(scale - 1); break;
      case FixedKey::volume_up: app_.apply_preferences(app_.window_settings.volume_changed(volume_step)); break;
      case FixedKey::volume_down: app_.apply_preferences(app_.window_settings.volume_changed(-volume_step)); break;
      case FixedKey::mute: app_.apply_preferences(app_.window_settings.mute_toggled()); break;
      case FixedKey::open: app_.open_file_dialog(FileDialogPurpose::OpenContent, 0); break;
      case FixedKey::pause: app_.run_hotkey(config::HotkeyAction::pause); break;
      case FixedKey::reset: reset_machine(0); break;
    }
    app_.host_window_.update_title(app_.title_text());
  }

  // A file to open; when the switch it needs brings no machine back, the run ends.
  void open_content(const std::filesystem::path& path) {
    if (auto opened = app_.switcher_.open_content(path); !opened) app_.pending_error = opened.error();
  }

  // What the file dialog answered for the request that opened it.
  void apply_picked_file(const std::filesystem::path& path, FileDialogPurpose purpose, std::uint64_t index) {
    switch (purpose) {
      case FileDialogPurpose::OpenContent: open_content(path); break;
      case FileDialogPurpose::LoadStateFile: app_.post(commands::LoadState{path}); break;
      case FileDialogPurpose::SaveStateFile: app_.post(commands::SaveState{state_save_path(path)}); break;
      case FileDialogPurpose::InsertTape:
        if (app_.window_settings.preferences().tape_autoload) {
          open_content(path);
        } else {
          insert_media_member(path, PLENA_MEDIA_TAPE, "tape", 0, UiText::tape_inserted, UiText::no_tape_recorder);
        }
        break;
      case FileDialogPurpose::InsertDisk:
        insert_media_member(path, PLENA_MEDIA_DISK, "disk", index, UiText::disk_inserted, UiText::no_such_drive);
        break;
      case FileDialogPurpose::InsertCartridge:
        insert_media_member(path, PLENA_MEDIA_CARTRIDGE, "cartridge", index, UiText::cartridge_inserted,
                            UiText::no_cartridges);
        break;
      case FileDialogPurpose::SaveMedium: {
        const std::vector<MediaUnitInfo> units =
            app_.session ? app_.session->media_snapshot() : std::vector<MediaUnitInfo>{};
        const std::filesystem::path target =
            index < units.size() ? medium_save_path(path, units[index].medium_name) : path;
        if (index <= UINT32_MAX) app_.post(commands::SaveMediumAs{static_cast<std::uint32_t>(index), target});
        break;
      }
      case FileDialogPurpose::PasteTextFile: {
        auto bytes = read_file(path, text_file_limit);
        if (!bytes) {
          app_.show_error(format_text(current_ui_text(UiText::text_unreadable), bytes.error().message));
        } else {
          app_.paste_text(decode_text(*bytes), UiText::no_text);
        }
        break;
      }
      case FileDialogPurpose::BasicProgramFile: tools().set_basic_file(path_message_text(path)); break;
      case FileDialogPurpose::SaveBasicListing: {
        const std::filesystem::path target = listing_save_path(path);
        const std::string text = app_.answers.take_listing();
        if (auto written = write_file(target, text); written) {
          app_.show_status(format_text(current_ui_text(UiText::listing_saved), path_message_text(target)));
        } else {
          app_.show_error(format_text(current_ui_text(UiText::listing_not_saved), file_error_text(written.error())));
        }
        break;
      }
    }
  }

 private:
  ToolWindows& tools() { return app_.machine_settings_.tools(); }
  // The shown frame as a BMP file; none, after saying why under `failed`, when it cannot be.
  std::optional<std::vector<std::uint8_t>> shown_image(bool cut_border, UiText failed) {
    static const VideoFrame no_frame;
    const VideoFrame& shown = app_.session ? app_.session->frame_buffers.front_frame() : no_frame;
    auto image = app_.host_window_.frame_to_image(shown, cut_border, app_.window_settings.preferences());
    if (!image) {
      app_.show_error(format_text(current_ui_text(failed), image.error()));
      return std::nullopt;
    }
    return std::move(*image);
  }
  std::optional<std::uint32_t> drive_of(std::uint32_t kind, std::uint64_t ordinal) const {
    const std::vector<std::uint32_t> indices = drive_indices(app_.session.get(), kind);
    if (ordinal >= indices.size()) return std::nullopt;
    return indices[ordinal];
  }
  void status_if_sent(bool sent, std::string text) {
    app_.show_status(sent ? std::move(text) : text_of(UiText::not_sent));
  }
  // An eject of the drive that holds the running content, sent: a machine picked later
  // starts without that content.
  void eject(std::uint32_t drive, UiText done) {
    const std::vector<MediaUnitInfo> units = app_.session->media_snapshot();
    const std::string held = drive < units.size() && units[drive].loaded != 0
                                 ? std::string(last_path_component(units[drive].medium_name))
                                 : std::string();
    const bool sent = app_.post(commands::MediaEject{drive});
    RunInfo& run = app_.content_run.current();
    if (sent && !held.empty() && (held == run.content_name || held == run.playlist_name)) run.content_ejected = true;
    status_if_sent(sent, text_of(done));
  }
  void ask_listing(bool to_file) {
    if (!app_.session) return;
    app_.answers.ask_listing(to_file);
    app_.post(commands::BasicList{});
  }

  void change_scale(int requested) {
    const int scale = app_.host_window_.allowed_scale(requested);
    if (scale == app_.window_settings.preferences().scale) return;
    config::UiPreferences next = app_.window_settings.preferences();
    next.scale = scale;
    app_.apply_preferences(std::move(next));
  }

  // The file into the `ordinal`-th drive of its kind, or why not.
  void insert_media_member(const std::filesystem::path& path, std::uint32_t kind, std::string_view kind_name,
                           std::uint64_t ordinal, UiText inserted, UiText no_drive) {
    const std::optional<std::uint32_t> drive = drive_of(kind, ordinal);
    if (!drive) {
      app_.show_error(text_of(no_drive));
      return;
    }
    if (!app_.content_run.current().definition) return;
    const std::vector<std::string> extensions = media_extensions(*app_.content_run.current().definition, kind_name);
    const ArchiveContainers containers;
    auto content = load_content_file(containers, path, extensions);
    if (!content) {
      app_.show_error(content.error().message);
      return;
    }
    content->kind = static_cast<std::int32_t>(kind);
    const bool sent = app_.post(commands::MediaInsert{*drive, std::move(*content)});
    // A medium put into a drive is a file opened as much as one opened from File.
    if (sent) app_.window_settings.save_recent_files(path);
    status_if_sent(sent, format_text(current_ui_text(inserted), path_message_text(path.filename())));
  }

  WindowApp& app_;
};

// Swapping ports, the machine keyboard, reset, power, pasting the clipboard, a step back,
// the slot's save and load and the list steps go through the hotkeys' handlers.
void WindowApp::apply_ui_requests(const UiRequests& requests) {
  RequestHandler handler(*this);
  for (const UiRequest& request : request_list(requests)) std::visit(handler, request);
}

void WindowApp::run_hotkey(config::HotkeyAction action) {
  RequestHandler handler(*this);
  switch (action) {
    case config::HotkeyAction::toggle_menu: host_window_.toggle_fullscreen_menu(); return;
    case config::HotkeyAction::save_state: handler.save_state_slot(); return;
    case config::HotkeyAction::open: open_file_dialog(FileDialogPurpose::OpenContent, 0); return;
    case config::HotkeyAction::load_state: handler.load_state_slot(); return;
    case config::HotkeyAction::reset: handler.reset_machine(0); return;
    case config::HotkeyAction::power_cycle: handler.reset_machine(1); return;
    case config::HotkeyAction::pause:
      post(pace_.paused() ? SessionCommand{commands::Resume{}} : SessionCommand{commands::Pause{}});
      return;
    case config::HotkeyAction::frame_advance:
      if (options.frame_limit) return;
      post(pace_.paused() ? SessionCommand{commands::RunFrames{1, true, std::nullopt}}
                          : SessionCommand{commands::Pause{}});
      return;
    case config::HotkeyAction::rewind: handler.rewind_step(); return;
    case config::HotkeyAction::playlist_next: handler.playlist_step(1); return;
    case config::HotkeyAction::playlist_previous: handler.playlist_step(-1); return;
    case config::HotkeyAction::screenshot: handler.take_screenshot(); return;
    case config::HotkeyAction::joystick_1: handler.cycle_joystick(0); return;
    case config::HotkeyAction::joystick_2: handler.cycle_joystick(1); return;
    case config::HotkeyAction::swap_ports: handler.swap_ports(); return;
    case config::HotkeyAction::fullscreen: host_window_.toggle_fullscreen(window_settings.preferences()); return;
    case config::HotkeyAction::paste_text:
      if (machine_input_.has_keyboard_map()) handler.paste_clipboard();
      return;
    case config::HotkeyAction::turbo: pace_.start_turbo(); return;
    case config::HotkeyAction::mute: apply_preferences(window_settings.mute_toggled()); return;
    case config::HotkeyAction::volume_up: apply_preferences(window_settings.volume_changed(volume_step)); return;
    case config::HotkeyAction::volume_down: apply_preferences(window_settings.volume_changed(-volume_step)); return;
    case config::HotkeyAction::tape_play_stop: {
      const UiModel model = build_ui_model();
      if (!model.tape) {
        show_error(text_of(UiText::no_tape_recorder));
        return;
      }
      apply_ui_requests(request_for_command(model.tape->playing ? tape_stop_command : tape_play_command, 0, model));
      return;
    }
    case config::HotkeyAction::copy_image: handler.copy_image(); return;
  }
}

void WindowApp::apply_dialog_results() {
  std::optional<std::filesystem::path> path;
  std::optional<std::string> dialog_error;
  FileDialogPurpose purpose = FileDialogPurpose::OpenContent;
  std::uint64_t index = 0;
  {
    const std::lock_guard lock(picked_file->mutex);
    path = std::exchange(picked_file->path, std::nullopt);
    dialog_error = std::exchange(picked_file->error, std::nullopt);
    purpose = picked_file->purpose;
    index = picked_file->index;
  }
  if (dialog_error) {
    logger.log(LogLevel::warn, fmt::runtime(msg::file_dialog_failed), *dialog_error);
    show_error(format_text(current_ui_text(UiText::dialog_failed), *dialog_error));
  }
  if (path) RequestHandler(*this).apply_picked_file(*path, purpose, index);
  if (auto choice = answers.take_machine_choice()) {
    if (auto applied = switcher_.apply_machine_choice(std::move(*choice)); !applied) pending_error = applied.error();
  }
  if (auto list = answers.take_rewind_list()) {
    std::vector<RewindListEntry> points = std::move(*list);
    if (NativeChrome* chrome = host_window_.chrome()) {
      if (auto point = chrome->step_back(points)) post(commands::RewindTo{*point});
      if (answers.take_resume_after_step_back()) post(commands::Resume{});
    } else if (ui) {
      ui->rewind_state.show(host_window_.renderer(), std::move(points));
    }
  }
  if (const auto opened = answers.take_open_path()) RequestHandler(*this).open_content(*opened);
}

void WindowApp::handle_input_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_EVENT_KEY_DOWN: {
      const SDL_KeyboardEvent& key = event.key;
      if (key.repeat) return;
      // The input editor reads the keyboard state itself while it picks a key.
      if (ui && ui->input_state.capturing) return;
      const std::uint16_t scancode = static_cast<std::uint16_t>(key.scancode);
      if (scancode == config::focus_key_scancode(window_settings.preferences().shortcuts.focus_key)) {
        machine_input_.toggle_keyboard();
        host_window_.update_title(title_text());
        return;
      }
      // Alt+F4, shown beside File > Exit, ends the run as Exit does, also where no desktop
      // takes it first.
      if (const HotkeyModifiers m = hotkey_modifiers(key.mod); key.scancode == SDL_SCANCODE_F4 && m.alt && !m.shift) {
        ui_request::Quit quit;
        RequestHandler (*this)(quit);
        return;
      }
      const bool joystick_only = machine_input_.has_keyboard_map() && machine_input_.keyboard_focus();
      if (const auto action = match_hotkey(window_settings.preferences().shortcuts, scancode, key.mod, joystick_only)) {
        run_hotkey(*action);
        host_window_.update_title(title_text());
      } else if (!machine_input_.has_keyboard_map()) {
        RequestHandler(*this).run_fixed_key(fixed_key(key.key, hotkey_modifiers(key.mod).ctrl));
      } else {
        machine_input_.key_down(key);
      }
      break;
    }
    case SDL_EVENT_KEY_UP: {
      machine_input_.key_up(static_cast<std::uint16_t>(event.key.scancode), event.key.timestamp);
      const auto turbo =
          window_settings.preferences().shortcuts.chords[static_cast<std::size_t>(config::HotkeyAction::turbo)];
      if (pace_.turbo_held() && event.key.scancode == turbo.scancode) pace_.end_turbo();
      break;
    }
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      pace_.end_turbo();
      machine_input_.handle_event(event, host_window_.window());
      break;
    default: machine_input_.handle_event(event, host_window_.window()); break;
  }
}

}  // namespace plena::frontend
