#include <algorithm>
#include <variant>

#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/window_app.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::int64_t command_wait_ms = 100;

std::string file_name_text(const std::filesystem::path& path) { return path_message_text(path.filename()); }

// The audio side of the skip rule; a stream sets it once it is open.
AudioFill audio_fill(const AudioOutput& audio, bool has_session) {
  if (!has_session) return {};
  return AudioFill{audio.stream_open, audio.target_samples, audio.fill_level()};
}

// Disks turning and nothing else moving, or a disk in a drive with no tape anywhere: the
// machine runs free for a save, a catalogue or its start from the disk (the +3 types its
// way into its loader before the drive turns) as much as for a load, and nothing here tells
// them apart, so the free run is no news of a load (the bar's speed part still shows it).
bool only_disks_at_work(const std::vector<MediaUnitInfo>& units) {
  bool disk_turning = false;
  bool disk_in = false;
  bool tape_in = false;
  for (const MediaUnitInfo& unit : units) {
    if (unit.active != 0 && unit.kind != PLENA_MEDIA_DISK) return false;
    if (unit.kind == PLENA_MEDIA_DISK) {
      disk_turning = disk_turning || unit.active != 0;
      disk_in = disk_in || unit.loaded != 0;
    }
    tape_in = tape_in || (unit.kind == PLENA_MEDIA_TAPE && unit.loaded != 0);
  }
  return disk_turning || (disk_in && !tape_in);
}

// Nothing new came: a short sleep keeps the loop from spinning.
bool idle() {
  SDL_Delay(1);
  return true;
}

}  // namespace

PassOutcome WindowApp::run_pass() {
  PassOutcome outcome;
  if (TerminateRequests::requested()) pace_.stop();
  machine_input_.keys_seen_at(SDL_GetTicksNS());
  SDL_Event host_event;
  while (SDL_PollEvent(&host_event)) {
    // Any key press or click is the user's next action: an error shown before it has been seen.
    if ((host_event.type == SDL_EVENT_KEY_DOWN && !host_event.key.repeat) ||
        host_event.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
      status_line.release();
    }
    if (ui_takes_event(ui.get(), host_event)) continue;
    if (host_event.type == SDL_EVENT_QUIT) {
      pace_.stop();
    } else {
      handle_input_event(host_event);
    }
  }
  content_run.forget_refusal();
  if (session) {
    for (SessionEvent& event : std::exchange(events_after_start_, {})) handle_session_event(event);
    for (SessionEvent& event : session->events.take_all()) handle_session_event(event);
  }
  if (!pending_error) {
    if (auto recovered = switcher_.recover_wrong_machine(last_error); !recovered) pending_error = recovered.error();
  }
  if (session && !options.frame_limit) {
    const bool foreground = host_window_.in_foreground();
    pace_.follow_background(window_settings.preferences().pause_in_background && !foreground, [this](bool pause) {
      session->send(pause ? SessionCommand{commands::Pause{}} : SessionCommand{commands::Resume{}}, command_wait_ms);
    });
  }
  apply_dialog_results();
  machine_input_.update(ui.get(), host_window_.window(), host_window_.in_foreground(), host_window_.picture_layout(),
                        session.get());
  audio.pace();
  outcome.took_frame = session && session->frame_buffers.take_newest();
  if (outcome.took_frame && pace_.skip_new_frame(audio_fill(audio, session != nullptr))) {
    // Drawing waits for the sound to catch up, and the pass skips its sleep to come back sooner.
    outcome.skipped_frame = true;
    return outcome;
  }
  run_ui_frame(options.capture_prefix.has_value() && pace_.frame_limit_reached());
  if (!outcome.took_frame) outcome.slept = idle();
  if (pace_.frame_limit_reached()) pace_.stop();
  return outcome;
}

void WindowApp::handle_session_event(SessionEvent& event) {
  std::visit(
      [this](auto& payload) {
        using Event = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Event, events::ErrorReported>) {
          if (payload.error.output_lost) {
            // The machine goes on; the bar says so in the interface's language until seen, and
            // a write no later one can land is told again at the close.
            show_error(format_text(current_ui_text(UiText::write_not_saved), payload.error.message),
                       payload.error.logged);
            if (!payload.error.retried) lost_writes_.push_back(payload.error.message);
            return;
          }
          show_error(shown_error_text(payload.error), payload.error.logged);
          last_error = payload.error;
          if (payload.error.start_up) start_up_error = payload.error;
          const bool other_machine =
              payload.error.kind == ErrorKind::content_unrecognized || payload.error.kind == ErrorKind::wrong_machine;
          content_run.refused(other_machine ? std::optional(payload.error.detail) : std::nullopt);
          machine_input_.forget_device_requests();
        } else if constexpr (std::is_same_v<Event, events::RunFramesDone>) {
          if (options.frame_limit) {
            pace_.reach_frame_limit();
          } else {
            show_machine_report(format_text(current_ui_text(UiText::frame_number), payload.frames));
          }
        } else if constexpr (std::is_same_v<Event, events::ContentLoaded>) {
          if (!content_run.loaded()) return;
          if (content_run.current().content_path)
            window_settings.save_recent_files(*content_run.current().content_path);
          machine_settings_.load_machine_settings();
          machine_settings_.load_profile_cheats();
          slots_.scan(content_run.current().keep_name);
          host_window_.update_title(title_text());
          show_status(
              format_text(current_ui_text(UiText::content_on_machine), content_run.current().display_name,
                          content_run.current().definition ? content_run.current().definition->id : std::string()));
        } else if constexpr (std::is_same_v<Event, events::Paused>) {
          pace_.set_paused(true);
          host_window_.update_title(title_text());
        } else if constexpr (std::is_same_v<Event, events::Resumed>) {
          pace_.set_paused(false);
          host_window_.update_title(title_text());
        } else if constexpr (std::is_same_v<Event, events::StateSaved>) {
          slots_.scan(content_run.current().keep_name);
          show_status(UiText::state_saved);
        } else if constexpr (std::is_same_v<Event, events::StateLoaded>) {
          show_status(UiText::state_loaded);
        } else if constexpr (std::is_same_v<Event, events::OptionSet>) {
          machine_input_.device_option_set(payload.id);
        } else if constexpr (std::is_same_v<Event, events::ThrottleChanged>) {
          pace_.set_unthrottled(payload.unthrottled, payload.loading);
          const bool loading = pace_.fast_loading() && !(session && only_disks_at_work(session->media_snapshot()));
          if (pace_.fast_load_is_news(loading, steady_ns())) {
            show_machine_report(UiText::fast_loading);
          } else if (loading) {
            show_logged_status(current_ui_string(UiText::fast_loading), true);
          } else if (status_line.text() == current_ui_text(UiText::fast_loading)) {
            status_line.clear();
          }
        } else if constexpr (std::is_same_v<Event, events::MediumWrittenBack>) {
          // The session has logged the write, once however often the drive saves.
          show_logged_status(format_text(current_ui_text(UiText::written_back), file_name_text(payload.path)), true);
        } else if constexpr (std::is_same_v<Event, events::MediumSavedAs>) {
          switch (payload.outcome) {
            case events::SaveAsOutcome::saved:
              // The session has logged the copy with its medium and its whole path.
              show_logged_status(format_text(current_ui_text(UiText::saved_as), file_name_text(payload.path)), false);
              break;
            case events::SaveAsOutcome::original_file:
              show_error(std::string(current_ui_text(UiText::original_file)));
              break;
            case events::SaveAsOutcome::nothing_inserted:
              show_error(std::string(current_ui_text(UiText::nothing_inserted)));
              break;
          }
        } else if constexpr (std::is_same_v<Event, events::MediaBlocksReady>) {
          tape_deck_.take_blocks(payload.blocks);
          machine_settings_.tools().set_tape_blocks(tape_deck_.blocks());
        } else if constexpr (std::is_same_v<Event, events::RewindList>) {
          answers.rewind_list_arrived(std::move(payload.entries));
        } else if constexpr (std::is_same_v<Event, events::Rewound>) {
          show_status(payload.done ? format_text(current_ui_text(UiText::stepped_back), payload.periods_back)
                                   : std::string(current_ui_text(UiText::nothing_to_step_back)));
        } else if constexpr (std::is_same_v<Event, events::RamSearchResults>) {
          machine_settings_.tools().set_search_report(std::move(payload.report));
        } else if constexpr (std::is_same_v<Event, events::BasicListing>) {
          text_typing_.listing_arrived(std::move(payload.text));
        } else if constexpr (std::is_same_v<Event, events::SessionEnded>) {
          session_ended_ = true;
          pending_error = window_error_from_event(
              last_error.value_or(SessionError{ErrorKind::internal, std::string(msg::session_stopped), {}}));
        } else if constexpr (std::is_same_v<Event, events::MachineStarted> ||
                             std::is_same_v<Event, events::AudioOverrun>) {
          // The machine start consumes the first; an overrun shows nothing.
        } else {
          // A new event kind must be given its branch here, or the loop would drop it unseen.
          static_assert(sizeof(Event) == 0, "session event without a branch in the main loop");
        }
      },
      event);
}

}  // namespace plena::frontend
