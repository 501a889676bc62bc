/*
 * Runs one pass of the window's interface and builds the model it shows. Requests left from before
 * are carried out ahead of the picture; then the tool windows are refreshed, both front ends get
 * one model, and what they ask for goes to `apply_ui_requests`. The drawn interface's own answers
 * are collected last, before the frame is presented. A machine choice is not acted on here:
 * `answers` holds it until `apply_dialog_results` takes it.
 */
#include "config/host_keyboard_layout.hpp"
#include "defs/display_name.hpp"
#include "defs/ui_language.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

void WindowApp::run_ui_frame(bool final_capture) {
  in_ui_frame = true;
  host_window_.update_title(title_text());  // a medium that came or went since the last frame
  const MenuMode mode = host_window_.menu_mode();
  UiRequests waiting = answers.take_requests();
  apply_ui_requests(waiting);
  draw_picture(final_capture);
  if (session) {
    const TapeChange change = tape_deck_.follow(session->media_snapshot());
    // The shown blocks are cleared when the change names no drive to list or the command could not
    // be posted; otherwise they stay for now.
    if (change.changed && !(change.list_drive && post(commands::MediaBlocks{*change.list_drive}))) {
      machine_settings_.tools().set_tape_blocks({});
    }
  }
  machine_settings_.refresh_tool_windows(session.get());
  {
    // Both front ends see the same model; the native chrome's requests are carried out first.
    const UiModel model = build_ui_model();
    // The model was built before these requests run and is not rebuilt for `ui->frame`, so a
    // change they make may reach the drawn interface one frame later.
    if (NativeChrome* chrome = host_window_.chrome()) {
      chrome->refresh(model);
      apply_ui_requests(chrome->take_requests());
    }
    if (ui) apply_ui_requests(ui->frame(model, mode));
  }
  machine_settings_.take_tool_window_answers(session.get(),
                                             [this](const UiRequests& requests) { apply_ui_requests(requests); });
  if (ui) {
    if (ui->pending_machine) answers.set_machine_choice(std::exchange(ui->pending_machine, std::nullopt));
    if (ui->pending_input) {
      // The result is moved into a local because the reset destroys the held value, and it must be
      // gone before the next frame or it would be applied again.
      const config::InputEditorResult result = std::move(*ui->pending_input);
      ui->pending_input.reset();
      machine_settings_.apply_machine_settings(result);
    }
    if (ui->pending_rewind.closed) {
      // A window closed without a point still gets here. The rewind is posted ahead of the resume,
      // so a run that was held for the choice continues from the chosen point, or from where it
      // stood if none was chosen.
      const RewindWindowResult answer = std::exchange(ui->pending_rewind, RewindWindowResult{});
      if (answer.point) post(commands::RewindTo{*answer.point});
      if (answers.take_resume_after_step_back()) post(commands::Resume{});
    }
  }
  host_window_.present();
  if (session) pace_.count_frames(session->frames_run(), steady_ns());
  in_ui_frame = false;
}

UiModel WindowApp::build_ui_model() const {
  UiModel model;
  model.preferences = window_settings.preferences();
  model.paused = pace_.paused();
  model.fullscreen = host_window_.fullscreen();
  model.max_scale = host_window_.max_scale();
  model.speed = pace_.speed();
  model.fast_loading = pace_.fast_loading();
  // The share is worked out from the machine's refresh rate, so without a definition the field
  // keeps its default.
  if (content_run.current().definition) {
    model.speed_share = pace_.normal_speed_share(content_run.current().definition->refresh_hz);
  }
  if (content_run.current().definition) model.machine_name = machine_display_name(*content_run.current().definition);
  model.content_name = shown_content_name(content_run.current(), session.get());
  model.status_message = status_line.text();
  model.status_message_fresh = status_line.fresh(steady_ns());
  model.status_bar_visible = window_settings.preferences().status_bar && !host_window_.fullscreen();
  // While nothing sounds the field keeps its default, which is distinct from choosing output 0; 1
  // stands for the TV.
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
      // The first tape unit fills `model.tape`; a further one matches no branch and is left out.
      if (unit.kind == PLENA_MEDIA_TAPE && !model.tape) {
        TapeView tape;
        tape.loaded = unit.loaded != 0;
        tape.playing = unit.active != 0;
        tape.block = unit.position;
        tape.block_count = unit.length;
        tape.can_create = media_drives_.can_create_tape();
        tape.paused = tape_deck_.paused();
        tape.next_block = tape_deck_.next_block(unit, window_settings.preferences().tape_detailed);
        model.tape = tape;
      } else if (unit.kind == PLENA_MEDIA_DISK) {
        DriveView drive;
        // The interface's own name for the drive, in its language, not the core's.
        drive.label = drive_name(content_run.current().definition, model.drives.size());
        drive.loaded = unit.loaded != 0;
        drive.medium_name = unit.medium_name;
        drive.side_b = unit.side == 1;
        drive.spinning = unit.active != 0;
        drive.write_protected = unit.write_protected != 0;
        drive.can_create = media_drives_.can_create_disk();
        model.drives.push_back(std::move(drive));
      } else if (unit.kind == PLENA_MEDIA_CARTRIDGE) {
        model.cartridge_slots.push_back(CartridgeSlotView{unit.loaded != 0, unit.medium_name});
      }
    }
  }
  if (content_run.current().playlist) {
    ListView list;
    for (const PlaylistEntry& entry : content_run.current().playlist->entries) {
      // An entry with a member is named by the member's last path component, any other by its file
      // name.
      list.entries.push_back(entry.member.empty() ? path_message_text(entry.path.filename())
                                                  : last_path_component(entry.member));
    }
    list.current = content_run.current().playlist_index;
    const std::vector<MediaUnitInfo> units = session ? session->media_snapshot() : std::vector<MediaUnitInfo>{};
    if (const std::optional<std::uint32_t> unit = playlist_drive(content_run.current(), units)) {
      std::uint64_t ordinal = 0;
      // `unit` counts media units of every kind, while the list wants a position among the disk
      // drives. With units tape, disk, disk and `unit` 2, one disk lies before it, so the ordinal
      // is 1. An index past the end, or one that is not a disk, leaves `list.drive` unset.
      for (std::size_t i = 0; i < units.size() && i < *unit; ++i) {
        if (units[i].kind == PLENA_MEDIA_DISK) ++ordinal;
      }
      if (*unit < units.size() && units[*unit].kind == PLENA_MEDIA_DISK) list.drive = ordinal;
    }
    model.list = std::move(list);
  }
  return model;
}

}  // namespace plena::frontend
