#include "config/host_keyboard_layout.hpp"
#include "defs/display_name.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "devices/program_lines.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::frontend {

namespace {

constexpr std::int64_t search_report_interval_ns = 500'000'000;
constexpr std::uint64_t text_file_limit = 1'048'576;
constexpr std::uint32_t kind_tape = 1;
constexpr std::uint32_t kind_disk = 2;
constexpr std::uint32_t kind_cartridge = 3;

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

void WindowApp::run_ui_frame(bool final_capture) {
  in_ui_frame = true;
  host_window_.update_title(title_text());  // a medium that came or went since the last frame
  const MenuMode mode = host_window_.menu_mode();
  UiRequests waiting = answers.take_requests();
  apply_ui_requests(waiting);
  draw_picture(final_capture);
  if (session) {
    const TapeChange change = tape_deck_.follow(session->media_snapshot());
    if (change.changed && !(change.list_drive && post(commands::MediaBlocks{*change.list_drive}))) {
      tools.set_tape_blocks({});
    }
  }
  refresh_tool_windows();
  {
    // Both front ends see the same model; the native chrome's requests are carried out first.
    const UiModel model = build_ui_model();
    if (NativeChrome* chrome = host_window_.chrome()) {
      chrome->refresh(model);
      apply_ui_requests(chrome->take_requests());
    }
    if (ui) apply_ui_requests(ui->frame(model, mode));
  }
  take_tool_window_answers();
  host_window_.present();
  if (session) pace_.count_frame(session->frame_buffers.front_frame().frame, steady_ns());
  in_ui_frame = false;
}

void WindowApp::refresh_tool_windows() {
  if (tools.tape_recorder_open()) {
    TapeStatus status = session ? tape_deck_.status(session->media_snapshot()) : TapeStatus{};
    if (status.has_recorder) {
      const RunInfo& run = content_run.current();
      status.options = {machine_flag(run, "fast_load"), window_settings.preferences().tape_autoload,
                        machine_flag(run, "tape_auto_play"), window_settings.preferences().tape_detailed,
                        machine_flag(run, "tape_sound")};
      status.option_labels = {option_label(run, "fast_load", launcher.translations),
                              {},
                              option_label(run, "tape_auto_play", launcher.translations),
                              {},
                              option_label(run, "tape_sound", launcher.translations)};
    }
    tools.set_tape_status(status);
  }
  tools.follow_picture_settings(
      PictureSettings{window_settings.preferences().brightness, window_settings.preferences().contrast,
                      window_settings.preferences().saturation, window_settings.preferences().gamma});
  if (tools.basic_program_open()) {
    BasicProgramStatus status;
    status.has_basic = content_run.current().definition && !content_run.current().definition->basic_dialect.empty() &&
                       machine_input_.has_keyboard_map();
    if (session) status.typing = session->typing_snapshot();
    tools.set_typing_status(status);
  }
}

void WindowApp::take_tool_window_answers() {
  take_cheat_requests();
  if (const TapeRecorderRequests tape = tools.take_tape_requests(); tape != TapeRecorderRequests{}) {
    const TapePanelAnswer answer = answer_tape_panel(tape, window_settings.preferences());
    if (answer.machine_option) change_machine_option(answer.machine_option->first, answer.machine_option->second);
    apply_ui_requests(answer.requests);
  }
  take_picture_requests();
  take_basic_requests();

  if (tools.cheats_open() && steady_ns() - window_settings.last_search_report_ns() >= search_report_interval_ns) {
    window_settings.search_reported(steady_ns());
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

void WindowApp::take_cheat_requests() {
  CheatsModelRequests requests = tools.take_cheat_requests();
  if (requests.new_search) post(commands::MemorySearchStart{*requests.new_search == 1});
  if (requests.refine) {
    post(commands::MemorySearchRefine{requests.refine->mode, static_cast<std::int32_t>(requests.refine->value)});
  }
  if (requests.cheats) {
    window_settings.take_cheats(std::move(*requests.cheats));
    post(commands::SetCheats{cheat_pokes(window_settings.cheats(), cheat_mode_frame)});
    if (window_settings.game_profile_active() && content_run.current().definition) {
      auto saved =
          window_settings.save_cheats(content_run.current().definition->id, content_run.current().content_crc32);
      if (!saved) {
        show_error(format_text(current_ui_text(UiText::config_not_saved), path_message_text(saved.error().path),
                               saved.error().message));
      }
    }
  }
  if (!requests.pokes.empty()) post(commands::PokeOnce{std::move(requests.pokes)});
}

void WindowApp::take_picture_requests() {
  const auto [values, save] = tools.take_picture_requests();
  if (values) {
    window_settings.set_picture(*values);
    host_window_.adjust_colour(window_settings.preferences());
  }
  if (save) window_settings.save_preferences();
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

UiModel WindowApp::build_ui_model() const {
  UiModel model;
  model.preferences = window_settings.preferences();
  model.paused = pace_.paused();
  model.fullscreen = host_window_.fullscreen();
  model.max_scale = host_window_.max_scale();
  model.speed = pace_.speed();
  model.fast_loading = pace_.fast_loading();
  if (content_run.current().definition) model.machine_name = machine_display_name(*content_run.current().definition);
  model.content_name = shown_content_name(content_run.current(), session.get());
  model.status_message = status_line.text();
  model.status_message_fresh = status_line.fresh(steady_ns());
  model.status_bar_visible = window_settings.preferences().status_bar && !host_window_.fullscreen();
  if (audio.sounding()) model.sound_output = audio.sound_output_tv ? 1 : 0;
  machine_input_.describe(model);
  model.has_basic = content_run.current().definition && !content_run.current().definition->basic_dialect.empty();
  model.typing_active = session && session->typing_snapshot().outcome == TypingOutcome::running;
  model.state_slot = static_cast<std::uint32_t>(slots_.chosen());
  model.slot_used = slots_.used();
  model.recent_files = window_settings.recent_files();
  model.fps = pace_.frame_rate().value();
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
        tape.paused = tape_deck_.paused();
        tape.next_block = tape_deck_.next_block(unit, window_settings.preferences().tape_detailed);
        model.tape = tape;
      } else if (unit.kind == kind_disk) {
        DriveView drive;
        // The interface's own name for the drive, in its language, not the core's.
        drive.label = drive_name(content_run.current().definition, model.drives.size());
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
