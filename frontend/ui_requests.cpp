#include <algorithm>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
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

constexpr std::uint64_t text_unfiltered = 72;
constexpr std::uint64_t text_tv_speaker = 73;
constexpr std::uint64_t text_by_position = 83;
constexpr std::uint64_t text_by_character = 84;
constexpr std::uint64_t text_drive = 101;
constexpr std::uint64_t text_reset_button = 448;
constexpr std::uint64_t text_cancel = 166;
constexpr std::uint64_t text_typing_stopped = 403;
constexpr std::uint64_t text_keyboard = 416;
constexpr std::uint64_t text_no_recorder = 426;
constexpr std::uint64_t text_not_saved = 435;
constexpr std::uint64_t text_sound_output = 437;
constexpr std::uint64_t text_disk_ejected = 438;
constexpr std::uint64_t text_disk_flipped = 439;
constexpr std::uint64_t text_tape_ejected = 440;
constexpr std::uint64_t text_cartridge_ejected = 441;
constexpr std::uint64_t text_bios_reindexed = 442;
constexpr std::uint64_t text_settings_reset = 445;
constexpr std::uint64_t text_reset_failed = 446;
constexpr std::uint64_t text_reset_question = 447;
constexpr std::uint64_t text_step_back_off = 451;
constexpr std::uint64_t text_new_tape = 452;
constexpr std::uint64_t text_new_disk = 453;
constexpr std::uint64_t text_protected = 454;
constexpr std::uint64_t text_unprotected = 455;
constexpr std::uint64_t text_tape_at_block = 459;
constexpr std::uint64_t text_not_sent = 470;

std::string text_of(std::uint64_t id) { return std::string(current_ui_text(id)); }

}  // namespace

std::vector<std::uint32_t> WindowApp::drive_indices(std::uint32_t kind) const {
  std::vector<std::uint32_t> indices;
  if (!session) return indices;
  const std::vector<MediaUnitInfo> units = session->media_snapshot();
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].kind == kind) indices.push_back(static_cast<std::uint32_t>(i));
  }
  return indices;
}

std::string WindowApp::drive_name(std::uint64_t ordinal) const {
  const MachineDefinition* definition = current_run.definition;
  std::string name;
  if (definition && ordinal < definition->disk_drives.size() && !definition->disk_drives[ordinal].empty()) {
    name = definition->disk_drives[ordinal];
  } else {
    name = std::string(1, static_cast<char>('A' + std::min<std::uint64_t>(ordinal, 25)));
  }
  return format_text(current_ui_text(text_drive), name);
}

// Every field in its fixed order; a later field sees what the earlier ones did. Swapping
// ports, the machine keyboard, reset, power, pasting the clipboard, a step back, the
// slot's save and load and the list steps go through the hotkeys' handlers.
void WindowApp::apply_ui_requests(const UiRequests& requests) {
  const auto drive_of = [this](std::uint32_t kind, std::uint64_t ordinal) -> std::optional<std::uint32_t> {
    const std::vector<std::uint32_t> indices = drive_indices(kind);
    if (ordinal >= indices.size()) return std::nullopt;
    return indices[ordinal];
  };
  const auto status_if_sent = [this](bool sent, std::string text) {
    show_status(sent ? std::move(text) : text_of(text_not_sent));
  };

  if (requests.port_device) {
    apply_port_device(fmt::format("{}{}", "joystick", requests.port_device->port + 1),
                      nlohmann::json(requests.port_device->device_id));
  }
  if (requests.toggle_pause) post(paused ? SessionCommand{commands::Resume{}} : SessionCommand{commands::Pause{}});
  if (requests.advance_frame && !options.frame_limit) {
    if (paused) {
      post(commands::RunFrames{1, true, std::nullopt});
    } else {
      post(commands::Pause{});
    }
  }
  if (requests.swap_ports) swap_ports();
  if (requests.keyboard_by_character && host_keyboard_map && current_run.definition) {
    const bool by_character = *requests.keyboard_by_character;
    keyboard_by_character = by_character;
    host_keyboard_map->set_mode(by_character ? KeyboardMode::character : KeyboardMode::position);
    show_status(format_text(current_ui_text(text_keyboard),
                            current_ui_text(by_character ? text_by_character : text_by_position)));
    save_machine_input(game_profile_active ? ConfigScope::game : ConfigScope::system,
                       nlohmann::json{{"keyboard_mode", by_character ? "character" : "position"}});
  }
  if (requests.toggle_machine_keyboard) toggle_machine_keyboard();
  if (requests.reset) reset_machine(0);
  if (requests.power_cycle) reset_machine(1);
  if (requests.paste_text) paste_clipboard();
  if (requests.paste_text_file) open_file_dialog(FileDialogPurpose::PasteTextFile, 0);
  if (requests.step_back) rewind_step();
  if (requests.choose_step_back) {
    if (!preferences.rewind) {
      show_status(text_of(text_step_back_off));
    } else if (!rewind_list_requested) {
      resume_after_step_back = !paused;
      if (!paused) post(commands::Pause{});
      rewind_list_requested = post(commands::ListRewind{});
    }
  }
  if (requests.open_file) open_file_dialog(FileDialogPurpose::OpenContent, 0);
  if (requests.open_recent) {
    try {
      pending_open_path = cli::utf8_to_wide(*requests.open_recent);
    } catch (const std::exception&) {
      // A recent entry that is not UTF-8 names no file this program wrote down.
    }
  }
  if (requests.toggle_fullscreen) toggle_fullscreen();
  if (requests.preferences) apply_preferences(*requests.preferences);
  if (requests.sound_output && current_run.definition) {
    const bool tv = *requests.sound_output == 1;
    audio.set_sound_output(tv);
    const SoundOutput own = current_run.definition->tv_audio ? SoundOutput::tv : SoundOutput::none;
    const nlohmann::json patch = write_sound_output(tv ? SoundOutput::tv : SoundOutput::none, own);
    std::expected<void, ConfigSaveError> saved;
    if (launcher.config) {
      saved = launcher.config->save(ConfigTarget{ConfigScope::system, current_run.definition->id, {}}, patch);
    }
    if (saved) {
      show_status(format_text(current_ui_text(text_sound_output),
                              current_ui_text(tv ? text_tv_speaker : text_unfiltered)));
    } else {
      show_status(format_text(current_ui_text(text_not_saved), path_message_text(saved.error().path),
                              saved.error().message));
    }
  }
  if (requests.state_slot) state_slot = static_cast<int>(std::clamp<std::uint32_t>(*requests.state_slot, 1, 9));
  if (requests.save_state) save_state_slot();
  if (requests.load_state) load_state_slot();
  if (requests.save_state_as) open_file_dialog(FileDialogPurpose::SaveStateFile, 0);
  if (requests.load_state_from) open_file_dialog(FileDialogPurpose::LoadStateFile, 0);
  if (requests.screenshot) take_screenshot();
  if (requests.speed && post(commands::SetSpeed{*requests.speed})) speed = *requests.speed;
  if (requests.show_hardware) {
    std::vector<MachineChooserEntry> entries;
    load_machine_config(entries);
    const std::string running = current_run.definition ? current_run.definition->id : std::string();
    if (chrome) {
      pending_machine_choice = chrome->choose_machine(std::move(entries), running, game_profile_active, false);
    } else if (ui) {
      ui->picker_state.set_entries(std::move(entries), running, game_profile_active, false);
      ui->pending_machine.reset();
    }
  }
  if (requests.configure_inputs) open_input();
  if (requests.insert_tape) open_file_dialog(FileDialogPurpose::InsertTape, 0);
  if (requests.insert_disk) open_file_dialog(FileDialogPurpose::InsertDisk, *requests.insert_disk);
  if (requests.eject_disk) {
    if (const auto drive = drive_of(kind_disk, *requests.eject_disk)) {
      status_if_sent(post(commands::MediaEject{*drive}), text_of(text_disk_ejected));
    }
  }
  if (requests.flip_disk) {
    if (const auto drive = drive_of(kind_disk, *requests.flip_disk)) {
      status_if_sent(post(commands::MediaControl{*drive, order_flip}), text_of(text_disk_flipped));
    }
  }
  if (requests.new_disk) {
    if (const auto drive = drive_of(kind_disk, *requests.new_disk)) {
      new_blank_medium(*drive, blank_disk_format,
                       format_text(current_ui_text(text_new_disk), drive_name(*requests.new_disk)));
    }
  }
  if (requests.toggle_write_protect) {
    if (const auto drive = drive_of(kind_disk, *requests.toggle_write_protect)) {
      const std::vector<MediaUnitInfo> units = session->media_snapshot();
      const bool protect = *drive < units.size() && !units[*drive].write_protected;
      post(commands::MediaControl{*drive, protect ? order_protect : order_unprotect});
      show_status(format_text(current_ui_text(protect ? text_protected : text_unprotected),
                              drive_name(*requests.toggle_write_protect)));
    }
  }
  if (requests.save_disk_as) {
    if (const auto drive = drive_of(kind_disk, *requests.save_disk_as)) open_file_dialog(FileDialogPurpose::SaveMedium, *drive);
  }
  if (requests.list_step) playlist_step(*requests.list_step);
  if (requests.list_entry) insert_media(*requests.list_entry);
  if (const auto tape = drive_of(kind_tape, 0)) {
    if (requests.eject_tape) status_if_sent(post(commands::MediaEject{*tape}), text_of(text_tape_ejected));
    if (requests.tape_seek_block) {
      const std::uint32_t block = *requests.tape_seek_block;
      status_if_sent(post(commands::MediaSeek{*tape, block}),
                     format_text(current_ui_text(text_tape_at_block), std::uint64_t{block} + 1));
    }
    if (requests.tape_control) post(commands::MediaControl{*tape, *requests.tape_control});
    if (requests.tape_control || requests.tape_seek_block || requests.eject_tape) {
      tape_paused = requests.tape_pause;
      tape_pause_seen_stopped = false;
    }
    if (requests.new_tape) new_blank_medium(*tape, blank_tape_format, text_of(text_new_tape));
    if (requests.save_tape_as) open_file_dialog(FileDialogPurpose::SaveMedium, *tape);
  }
  if (requests.show_picture_settings) {
    const PictureSettings values{preferences.brightness, preferences.contrast, preferences.saturation,
                                 preferences.gamma};
    if (chrome) {
      chrome->show_picture_settings(values);
    } else if (ui) {
      if (!ui->picture_state.open) {
        ui->picture_state.values = values;
        ui->picture_state.open = true;
        ui->picture_state.edit_pending = false;
      }
      ui->picture_state.focus_request = true;
    }
  }
  if (requests.show_tape_recorder) {
    if (!drive_of(kind_tape, 0)) {
      show_status(text_of(text_no_recorder));
    } else if (chrome) {
      chrome->show_tape_recorder();
      chrome->set_tape_blocks(tape_blocks);
    } else if (ui) {
      if (!ui->tape_state.open) ui->tape_state.clear();
      ui->tape_state.open = true;
      ui->tape_state.focus_request = true;
      ui->tape_state.set_blocks(tape_blocks);
    }
  }
  if (requests.insert_cartridge) open_file_dialog(FileDialogPurpose::InsertCartridge, *requests.insert_cartridge);
  if (requests.eject_cartridge) {
    if (const auto drive = drive_of(kind_cartridge, *requests.eject_cartridge)) {
      status_if_sent(post(commands::MediaEject{*drive}), text_of(text_cartridge_ejected));
    }
  }
  if (requests.show_keys) {
    if (chrome) {
      chrome->show_keys(build_keys_help(build_ui_model()));
    } else if (ui) {
      ui->keys_open = true;
    }
  }
  if (requests.show_about) {
    if (chrome) {
      chrome->show_about(build_ui_model().about_text);
    } else if (ui) {
      ui->about_open = true;
    }
  }
  if (requests.reindex_bios) {
    launcher.bios.reset();
    launcher.bios_index();
    show_status(text_of(text_bios_reindexed));
  }
  if (requests.reset_settings && confirm &&
      confirm(options.product_name, current_ui_text(text_reset_question), current_ui_text(text_reset_button),
              current_ui_text(text_cancel))) {
    apply_preferences(UiPreferences{});
    recent_files.clear();
    std::expected<void, ConfigSaveError> removed;
    if (launcher.config) removed = launcher.config->remove(ConfigTarget{});
    if (removed) {
      show_status(text_of(text_settings_reset));
    } else {
      show_status(format_text(current_ui_text(text_reset_failed), path_message_text(removed.error().path),
                              removed.error().message));
    }
  }
  if (requests.copy_image) copy_image();
  if (requests.load_basic_file) {
    if (chrome) {
      chrome->show_basic_program();
    } else if (ui) {
      ui->basic_state.open = true;
      ui->basic_state.focus_request = true;
    }
  }
  if (requests.stop_typing && session) status_if_sent(post(commands::TypingStop{}), text_of(text_typing_stopped));
  if (requests.save_basic_text && session) {
    listing_to_file = true;
    listing_requested = true;
    post(commands::BasicList{});
  }
  if (requests.copy_listing && session) {
    listing_to_file = false;
    listing_requested = true;
    post(commands::BasicList{});
  }
  if (requests.show_cheats) show_cheats();
  if (requests.quit) running = false;
}

}  // namespace plena::frontend
