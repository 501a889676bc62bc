#include "config/host_keyboard_layout.hpp"
#include "defs/display_name.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "devices/program_lines.hpp"
#include "frontend/window_app.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::frontend {

namespace {

constexpr std::int64_t status_fresh_ns = 6'000'000'000;
constexpr std::int64_t search_report_interval_ns = 500'000'000;
constexpr std::uint64_t text_file_limit = 1'048'576;
constexpr std::uint32_t kind_tape = 1;
constexpr std::uint32_t kind_disk = 2;
constexpr std::uint32_t kind_cartridge = 3;
constexpr std::uint8_t kind_mouse = 1;
constexpr std::uint8_t kind_paddles = 2;

const MediaUnitInfo* first_of_kind(const std::vector<MediaUnitInfo>& units, std::uint32_t kind,
                                   std::uint32_t* index = nullptr) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].kind != kind) continue;
    if (index) *index = static_cast<std::uint32_t>(i);
    return &units[i];
  }
  return nullptr;
}

// The option's value in force for this run: the chosen one, else the definition's default.
std::optional<bool> machine_flag(const RunInfo& run, std::string_view id) {
  if (!run.definition) return std::nullopt;
  for (const MachineOption& option : run.definition->options) {
    if (option.id != id) continue;
    const auto chosen = run.option_values.find(option.id);
    const nlohmann::json& value = chosen != run.option_values.end() ? chosen->second : option.default_value;
    if (value.is_boolean()) return value.get<bool>();
    return std::nullopt;
  }
  return std::nullopt;
}

std::string option_label(const RunInfo& run, std::string_view id, const TranslationTable& table) {
  if (!run.definition) return {};
  for (const MachineOption& option : run.definition->options) {
    if (option.id == id) return std::string(translate(table, option.label, current_ui_language()));
  }
  return {};
}

}  // namespace

TapeStatus WindowApp::tape_status() const {
  TapeStatus status;
  if (!session) return status;
  const std::vector<MediaUnitInfo> units = session->media_snapshot();
  const MediaUnitInfo* tape = first_of_kind(units, kind_tape);
  if (!tape) return status;
  status.has_recorder = true;
  status.has_tape = tape->loaded != 0;
  status.name = tape->medium_name;
  status.playing = tape->active != 0;
  status.current_block = tape->position;
  status.block_count = tape->length;
  status.paused = tape_deck.paused();
  status.options = {machine_flag(content_run.current(), "fast_load"), preferences.tape_autoload,
                    machine_flag(content_run.current(), "tape_auto_play"), preferences.tape_detailed,
                    machine_flag(content_run.current(), "tape_sound")};
  status.option_labels = {option_label(content_run.current(), "fast_load", launcher.translations),
                          {},
                          option_label(content_run.current(), "tape_auto_play", launcher.translations),
                          {},
                          option_label(content_run.current(), "tape_sound", launcher.translations)};
  return status;
}

std::optional<std::uint32_t> WindowApp::next_tape_block() const {
  if (!session) return std::nullopt;
  const std::vector<MediaUnitInfo> units = session->media_snapshot();
  const MediaUnitInfo* tape = first_of_kind(units, kind_tape);
  if (!tape) return std::nullopt;
  return tape_deck.next_block(*tape, preferences.tape_detailed);
}

BasicProgramStatus WindowApp::basic_status() const {
  BasicProgramStatus status;
  status.has_basic = content_run.current().definition && !content_run.current().definition->basic_dialect.empty() &&
                     host_keyboard_map.has_value();
  if (session) status.typing = session->typing_snapshot();
  return status;
}

// What the title and the status bar name: the content that runs or, with none, the first
// medium in a drive (a new tape or disk, one put in from the Media menu).
std::string WindowApp::shown_content_name() const {
  const std::string& content = content_run.current().content_name;
  if (!content.empty() || !session) return content;
  for (const MediaUnitInfo& unit : session->media_snapshot()) {
    if (unit.loaded != 0 && !unit.medium_name.empty()) return last_path_component(unit.medium_name);
  }
  return {};
}

void WindowApp::run_ui_frame(bool final_capture) {
  in_ui_frame = true;
  update_title();  // a medium that came or went since the last frame
  const MenuMode mode = menu_mode();
  UiRequests waiting = std::exchange(pending_requests, UiRequests{});
  apply_ui_requests(waiting);
  draw_picture(final_capture);
  settle_tape_identity();
  refresh_tool_windows();
  run_front_ends(mode);
  take_tool_window_answers();
  if (renderer) SDL_RenderPresent(renderer);
  count_fps();
  in_ui_frame = false;
}

// Both front ends see the same model; the native chrome's requests are carried out first.
void WindowApp::run_front_ends(MenuMode mode) {
  const UiModel model = build_ui_model();
  if (chrome) {
    chrome->refresh(model);
    apply_ui_requests(chrome->take_requests());
  }
  if (ui) apply_ui_requests(ui->frame(model, mode));
}

void WindowApp::refresh_tool_windows() {
  if (tools.tape_recorder_open()) tools.set_tape_status(tape_status());
  tools.follow_picture_settings(
      PictureSettings{preferences.brightness, preferences.contrast, preferences.saturation, preferences.gamma});
  if (tools.basic_program_open()) tools.set_typing_status(basic_status());
}

void WindowApp::take_tool_window_answers() {
  take_cheat_requests();
  take_tape_requests();
  take_picture_requests();
  take_basic_requests();

  if (tools.cheats_open() && steady_ns() - last_search_report_ns >= search_report_interval_ns) {
    last_search_report_ns = steady_ns();
    post(commands::MemorySearchReport{}, 0);
  }
  if (ui) {
    if (ui->pending_machine) answers.set_machine_choice(std::exchange(ui->pending_machine, std::nullopt));
    if (ui->pending_input) {
      const config::InputEditorResult result = std::move(*ui->pending_input);
      ui->pending_input.reset();
      apply_machine_settings(result);
    }
    if (ui->pending_rewind.closed) {
      const RewindWindowResult answer = std::exchange(ui->pending_rewind, RewindWindowResult{});
      if (answer.point) post(commands::RewindTo{*answer.point});
      if (answers.take_resume_after_step_back()) post(commands::Resume{});
    }
  }
}

void WindowApp::settle_tape_identity() {
  if (!session) return;
  const std::vector<MediaUnitInfo> units = session->media_snapshot();
  std::uint32_t drive = 0;
  const MediaUnitInfo* tape = first_of_kind(units, kind_tape, &drive);
  if (!tape_deck.settle(tape)) return;
  if (tape && tape->loaded && tape_deck.blocks_supported() && post(commands::MediaBlocks{drive})) return;
  tools.set_tape_blocks({});
}

void WindowApp::take_cheat_requests() {
  CheatsModelRequests requests = tools.take_cheat_requests();
  if (requests.new_search) post(commands::MemorySearchStart{*requests.new_search == 1});
  if (requests.refine) {
    post(commands::MemorySearchRefine{requests.refine->mode, static_cast<std::int32_t>(requests.refine->value)});
  }
  if (requests.cheats) {
    cheats = std::move(*requests.cheats);
    post(commands::SetCheats{cheat_pokes(cheats, cheat_mode_frame)});
    if (game_profile_active && content_run.current().definition && launcher.config) {
      const ConfigTarget target{ConfigScope::game, content_run.current().definition->id,
                                content_run.current().content_crc32};
      auto saved = launcher.config->save(target, nlohmann::json{{"cheats", write_cheats(cheats)}});
      if (!saved) {
        show_error(format_text(current_ui_text(UiText::config_not_saved), path_message_text(saved.error().path),
                               saved.error().message));
      }
    }
  }
  if (!requests.pokes.empty()) post(commands::PokeOnce{std::move(requests.pokes)});
}

void WindowApp::take_tape_requests() {
  const TapeRecorderRequests taken = tools.take_tape_requests();
  if (taken == TapeRecorderRequests{}) return;
  UiRequests requests;
  requests.tape_seek_block = taken.seek_block;
  requests.tape_control = taken.order;
  requests.tape_pause = taken.as_pause;
  requests.insert_tape = taken.insert;
  requests.eject_tape = taken.eject;
  if (taken.option) {
    const bool value = taken.option->value;
    switch (taken.option->index) {
      case 0: change_machine_option("fast_load", value); break;
      case 2: change_machine_option("tape_auto_play", value); break;
      case 4: change_machine_option("tape_sound", value); break;
      case 1:
        requests.preferences = preferences;
        requests.preferences->tape_autoload = value;
        break;
      case 3:
        requests.preferences = preferences;
        requests.preferences->tape_detailed = value;
        break;
      default: break;
    }
  }
  apply_ui_requests(requests);
}

void WindowApp::take_picture_requests() {
  const auto [values, save] = tools.take_picture_requests();
  if (values) {
    preferences.brightness = values->brightness;
    preferences.contrast = values->contrast;
    preferences.saturation = values->saturation;
    preferences.gamma = values->gamma;
    presenter.color.rebuild(preferences.brightness, preferences.contrast, preferences.saturation, preferences.gamma);
  }
  if (save) save_preferences();
}

void WindowApp::take_basic_requests() {
  BasicProgramRequests taken = tools.take_basic_requests();
  if (taken.browse) open_file_dialog(FileDialogPurpose::BasicProgramFile, 0);
  if (taken.load && session) {
    std::filesystem::path path;
    try {
      path = cli::utf8_to_wide(taken.load->file_path);
    } catch (const std::exception& error) {
      show_error(format_text(current_ui_text(UiText::text_unreadable), error.what()));
      return;
    }
    auto bytes = read_file(path, text_file_limit);
    if (!bytes) {
      show_error(format_text(current_ui_text(UiText::text_unreadable), bytes.error().message));
    } else {
      std::string text = decode_text(*bytes);
      const std::size_t lines = split_text_lines(text).size();
      if (lines == 0) {
        show_error(std::string(current_ui_text(UiText::no_text)));
      } else if (post(commands::BasicLoad{std::move(text), taken.load->options})) {
        show_status(format_text(
            current_ui_text(number_form(lines, UiText::basic_program_sent, UiText::basic_program_one_line)), lines));
      } else {
        show_error(std::string(current_ui_text(UiText::not_sent)));
      }
    }
  }
  if (taken.stop && session) {
    show_status(std::string(current_ui_text(post(commands::TypingStop{}) ? UiText::typing_stopped : UiText::not_sent)));
  }
}

void WindowApp::count_fps() {
  if (!session) return;
  frame_rate.count(session->frame_buffers.front_frame().frame, steady_ns());
}

UiModel WindowApp::build_ui_model() const {
  UiModel model;
  model.preferences = preferences;
  model.paused = paused;
  model.fullscreen = fullscreen;
  model.max_scale = max_scale;
  model.speed = speed;
  model.fast_loading = fast_loading();
  if (content_run.current().definition) model.machine_name = machine_display_name(*content_run.current().definition);
  model.content_name = shown_content_name();
  model.status_message = status_text;
  model.status_message_fresh = !status_text.empty() && (status_kept || steady_ns() - status_time_ns < status_fresh_ns);
  model.status_bar_visible = preferences.status_bar && !fullscreen;
  if (audio.sounding()) model.sound_output = audio.sound_output_tv ? 1 : 0;
  if (joystick_table) {
    for (const std::vector<std::string>& ids : port_device_ids) {
      std::vector<PortDevice> devices;
      for (const std::string& id : ids) {
        const JoystickDevice* found = nullptr;
        for (const JoystickDevice& entry : joystick_table->devices) {
          if (entry.id == id) found = &entry;
        }
        devices.push_back(
            PortDevice{id, found ? std::string(found->label) : std::string(current_ui_text(UiText::no_device))});
        if (found && (static_cast<std::uint8_t>(found->device) == kind_mouse ||
                      static_cast<std::uint8_t>(found->device) == kind_paddles)) {
          model.pointer_device_offered = true;
        }
      }
      model.port_devices.push_back(std::move(devices));
    }
  }
  model.port_selection = joystick_device_ids;
  model.port_count = joystick_ports.size();
  model.ports_swapped = input.ports_swapped();
  const bool character_keyboard = host_keyboard_map.has_value();
  model.keyboard_by_character = character_keyboard && keyboard_by_character;
  model.can_type = character_keyboard;
  model.has_basic = content_run.current().definition && !content_run.current().definition->basic_dialect.empty();
  model.typing_active = session && session->typing_snapshot().outcome == TypingOutcome::running;
  model.machine_keyboard = input.keyboard_focus();
  if (character_keyboard) {
    if (const config::HostKeyboardLayout* host = config::host_keyboard_layout(input_section.keyboard)) {
      for (auto& [pc, machine] : config::build_key_legend(*host))
        model.key_legends.push_back({std::move(pc), std::move(machine)});
    }
  }
  model.state_slot = static_cast<std::uint32_t>(slots.chosen());
  model.slot_used = slots.used();
  model.recent_files = recent_files;
  model.fps = frame_rate.value();
  model.about_text = format_text(current_ui_text(UiText::about_text), options.version);
  model.about_link = about_link;
  if (session) {
    const std::vector<MediaUnitInfo> units = session->media_snapshot();
    for (const MediaUnitInfo& unit : units) {
      if (unit.kind == kind_tape && !model.tape) {
        TapeView tape;
        tape.loaded = unit.loaded != 0;
        tape.playing = unit.active != 0;
        tape.block = unit.position;
        tape.block_count = unit.length;
        tape.can_create = blank_tape_format.has_value();
        tape.paused = tape_deck.paused();
        tape.next_block = next_tape_block();
        model.tape = tape;
      } else if (unit.kind == kind_disk) {
        DriveView drive;
        // The interface's own name for the drive, in its language, not the core's.
        drive.label = drive_name(model.drives.size());
        drive.loaded = unit.loaded != 0;
        drive.medium_name = unit.medium_name;
        drive.side_b = unit.side == 1;
        drive.spinning = unit.active != 0;
        drive.write_protected = unit.write_protected != 0;
        drive.can_create = blank_disk_format.has_value();
        model.drives.push_back(std::move(drive));
      } else if (unit.kind == kind_cartridge) {
        model.cartridge_slots.push_back(CartridgeSlotView{unit.loaded != 0, unit.medium_name});
      }
    }
  }
  if (content_run.current().playlist) {
    ListView list;
    for (const PlaylistEntry& entry : content_run.current().playlist->entries) {
      list.entries.push_back(entry.member.empty() ? path_message_text(entry.path.filename())
                                                  : last_path_component(entry.member));
    }
    list.current = content_run.current().playlist_index;
    if (content_run.current().playlist_unit && session) {
      const std::vector<MediaUnitInfo> units = session->media_snapshot();
      std::uint64_t ordinal = 0;
      for (std::size_t i = 0; i < units.size() && i < *content_run.current().playlist_unit; ++i) {
        if (units[i].kind == kind_disk) ++ordinal;
      }
      if (*content_run.current().playlist_unit < units.size() &&
          units[*content_run.current().playlist_unit].kind == kind_disk) {
        list.drive = ordinal;
      }
    }
    model.list = std::move(list);
  }
  return model;
}

}  // namespace plena::frontend
