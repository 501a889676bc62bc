/*
 * Replaces the running machine with a new one and brings its messages and lost writes to the user.
 * start_machine ends the old session through finish_session, clears what was kept for it, records
 * the new run and creates the session, then waits until that session reports a start or a failure.
 * Window, audio, input and cheats follow only after a start, because they need what it reports.
 * Texts pass through a logging step and a showing step, so that one already logged can be shown
 * alone. Losses gather in lost_writes_ across sessions until report_lost_writes lists them.
 */
#include <utility>

#include <fmt/format.h>

#include "defs/media_kinds.hpp"
#include "defs/ui_language.hpp"
#include "frontend/chooser_entries.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"
#include "session/core_host.hpp"

namespace plena::frontend {

namespace {

// Follows a JSON pointer and gives 0 for whatever cannot serve as a size: a missing entry, a
// negative or fractional number, or one beyond 32 bits. So 320 stays 320, while 4294967296 becomes
// 0 and is not cut down to its low bits. The contains test comes first because at() throws on a
// missing entry.
std::uint32_t definition_size(const nlohmann::json& document, const char* pointer) {
  const nlohmann::json::json_pointer at(pointer);
  if (!document.is_object() || !document.contains(at)) return 0;
  const nlohmann::json& value = document.at(at);
  if (!value.is_number_unsigned()) return 0;
  const auto size = value.get<std::uint64_t>();
  return size < (std::uint64_t{1} << 32) ? static_cast<std::uint32_t>(size) : 0;
}

}  // namespace

void WindowApp::show_status(std::string text) {
  // A copy, because the text is moved away in the next call while the log still reads it through a
  // string_view.
  const std::string logged = text;
  show_status_logged_as(std::move(text), logged, false);
}

void WindowApp::show_machine_report(std::string text) {
  const std::string logged = text;
  show_status_logged_as(std::move(text), logged, true);
}

// Takes the two texts apart, so that the log can carry other words than the status line.
void WindowApp::show_status_logged_as(std::string text, std::string_view logged, bool machine_report) {
  logger.info("{}", logged);
  show_logged_status(std::move(text), machine_report);
}

// Only a machine's own report gives way to a kept text; any other status replaces it.
void WindowApp::show_logged_status(std::string text, bool machine_report) {
  // An error stays until the user has acted; what the machine reports meanwhile on its own
  // (fast loading, a medium written back) goes to the log only, or the error would be
  // gone unseen.
  if (machine_report && status_line.kept() && !status_line.text().empty()) return;
  status_line.show(std::move(text), steady_ns());
  host_window_.update_title(title_text());
}

void WindowApp::show_error(std::string text) {
  logger.info("{}", text);
  show_logged_error(std::move(text));
}

void WindowApp::show_logged_error(std::string text) {
  status_line.show(std::move(text), steady_ns());
  // Follows show(), so that it is the new text that is kept.
  status_line.keep();
  host_window_.update_title(title_text());
}

// Stops the session and collects its last events, but does not destroy it; start_machine does that
// afterwards. Without a session, or when the stop cannot be sent, there is no waiting.
void WindowApp::finish_session() {
  if (!session) return;
  constexpr std::int64_t stop_wait_ms = 100;
  constexpr std::int64_t event_wait_ns = 2'000'000;
  // The last writes are made as the machine stops; a session that does not end within this
  // is left to its destructor.
  constexpr std::int64_t end_wait_ns = 10'000'000'000;
  const std::size_t lost_before = lost_writes_.size();
  if (!session_ended_ && session->send(commands::Stop{}, stop_wait_ms)) {
    const std::int64_t start = steady_ns();
    bool ended = false;
    while (!ended && steady_ns() - start < end_wait_ns) {
      // Taken before the events are drained, so that a signal arriving between draining and
      // waiting is newer than the ticket and is not slept through.
      const std::uint64_t ticket = session->output_ready.ticket();
      for (SessionEvent& event : session->events.take_all()) {
        if (auto* error = std::get_if<events::ErrorReported>(&event)) {
          // A loss that will be retried is not final and is not counted.
          if (error->error.output_lost && !error->error.retried) lost_writes_.push_back(error->error.message);
        } else if (std::holds_alternative<events::SessionEnded>(event)) {
          ended = true;
        }
      }
      // Each wait lasts 2 ms at most, so the loop keeps looking at the clock and gives up after
      // about ten seconds.
      if (!ended) session->output_ready.wait_for(ticket, event_wait_ns);
    }
  }
  // Also set after a timeout, so that a second call does not send the stop again.
  session_ended_ = true;
  // Compares with the count from before, so older losses are not shown again. Going from 2 to 4
  // shows the fourth; the third stays in the list for report_lost_writes.
  if (lost_writes_.size() > lost_before)
    show_logged_error(format_text(current_ui_text(UiText::write_not_saved), lost_writes_.back()));
}

std::optional<WindowError> WindowApp::report_lost_writes() {
  // Works on a copy, to which unsaved settings are added as one more line. An empty result means
  // nothing was lost.
  std::vector<std::string> lost = lost_writes_;
  if (settings_unsaved_) lost.push_back(format_text(current_ui_text(UiText::settings_not_saved), *settings_unsaved_));
  if (lost.empty()) return std::nullopt;
  std::string list;
  for (const std::string& line : lost) {
    if (!list.empty()) list += '\n';
    list += line;
  }
  hooks.error_box(options.product_name, format_text(current_ui_text(UiText::written_lost_at_close), list));
  WindowError error = window_error_from_event(SessionError{ErrorKind::internal, list, {}});
  // Each loss was logged when it happened.
  error.logged = true;
  error.output_lost = true;
  return error;
}

std::expected<void, WindowError> WindowApp::start_machine(SessionSetup setup, bool first_start) {
  // The old machine goes first, so that nothing reads its ring afterwards; its last writes
  // are waited for, so that one it could not make is not lost unseen.
  finish_session();
  // Closed before the session is destroyed, because the audio was opened on that session's ring.
  audio.close();
  session.reset();
  machine_input_.forget_machine(host_window_.window());
  content_run.forget_loading();
  pace_.machine_started();
  answers.forget_session_answers();
  tape_deck_.forget_blocks();

  SessionConfig& config = setup.config;
  // Only the first start of a run with a frame limit begins paused; later machines run at once.
  config.start_paused = first_start && options.frame_limit.has_value();
  config.fast_load_turbo = true;
  config.rewind_enabled = window_settings.preferences().rewind;
  config.new_tape_name = std::string(current_ui_text(UiText::new_tape));
  config.new_disk_name = std::string(current_ui_text(UiText::new_disk));
  config.trace_sink = trace_writer;

  content_run.start_afresh();
  // All that the run needs from config is copied here, because config is moved into the session
  // further down and must not be read after that.
  content_run.current().definition = config.definition;
  content_run.current().document = config.document;
  content_run.current().option_values = std::move(setup.option_values);
  content_run.current().content_path = std::move(setup.content_path);
  content_run.current().content_crc32 = setup.content_crc32;
  content_run.current().display_name = std::move(setup.content_name);
  content_run.current().playlist = std::move(setup.content_list);
  content_run.current().content_name = config.initial_content ? config.initial_content->name : std::string();
  content_run.current().keep_name = config.initial_content ? content_keep_name(*config.initial_content) : std::string();
  if (content_run.current().playlist) content_run.current().playlist_name = content_run.current().content_name;

  machine_input_.take_definition(content_run.current().document);
  slots_.set_folder(config.states_folder);

  session = std::make_unique<EmulationSession>(std::move(config));
  session_ended_ = false;
  host_window_.set_video_definition(definition_size(content_run.current().document, "/video/width"),
                                    definition_size(content_run.current().document, "/video/height"),
                                    read_video_screen(content_run.current().document));

  const nlohmann::json machine_info = core_machine_info(launcher, content_run.current().definition);
  // Cleared first, so that a machine without a definition does not keep the blank formats of the
  // one before.
  media_drives_.set_blank_formats(std::nullopt, std::nullopt);
  if (content_run.current().definition) {
    const auto kinds = machine_media_formats(*content_run.current().definition, machine_info);
    media_drives_.set_blank_formats(machine_blank_media(kinds, machine_info, "tape"),
                                    machine_blank_media(kinds, machine_info, "disk"));
  }
  tape_deck_.set_blocks_supported(machine_has_tape_blocks(machine_info));

  std::optional<events::MachineStarted> started;
  std::optional<WindowError> failure;
  // Events left from an earlier start must not be taken for this machine's.
  events_after_start_.clear();
  // Ends at the first start, error or end of the session. Other events that come before the start
  // are passed over; those in the same batch after it are kept in events_after_start_.
  while (!started && !failure) {
    session->events.wait(50);
    for (SessionEvent& event : session->events.take_all()) {
      // The machine runs on as soon as it started: what it said since (a free run that began
      // at once, an error) is no less news for coming in the same batch.
      if (started) {
        events_after_start_.push_back(std::move(event));
        continue;
      }
      if (auto* machine = std::get_if<events::MachineStarted>(&event)) {
        started = std::move(*machine);
      } else if (auto* error = std::get_if<events::ErrorReported>(&event)) {
        failure = window_error_from_event(error->error);
      } else if (std::holds_alternative<events::SessionEnded>(event)) {
        session_ended_ = true;
        failure =
            window_error_from_event(SessionError{ErrorKind::internal, std::string(msg::ended_before_machine), {}});
      }
      if (failure) break;
    }
  }
  // The session object stays in place after a failure; the next finish_session deals with it.
  if (failure) return std::unexpected(*failure);

  const VideoGeometry& geometry = started->geometry;
  // The first start that gets this far creates the window, since its geometry is known only now.
  // Later ones keep the window, hand it the new geometry and fit it again.
  if (!host_window_.window()) {
    if (auto created = host_window_.create_window(geometry, window_settings.preferences()); !created) return created;
  } else {
    if (auto taken = host_window_.take_video_geometry(geometry); !taken) return taken;
    host_window_.fit_window(window_settings.preferences());
  }

  host_window_.forget_previous_frame();

  // Stays false without a definition. Otherwise the machine's layer decides, with the definition's
  // own output as the fallback.
  bool tv = false;
  if (content_run.current().definition) {
    const ConfigLayer system =
        launcher.load_config(ConfigTarget{ConfigScope::system, content_run.current().definition->id, {}});
    tv = config::read_sound_output(system.sound, content_run.current().definition->tv_audio
                                                     ? config::SoundOutput::tv
                                                     : config::SoundOutput::none) == config::SoundOutput::tv;
  }
  audio.set_sound_output(tv);
  // A machine that reports no rate or no channels gets no audio stream, which is why the gain
  // below is set only when one is open.
  if (started->sample_rate != 0 && started->channels != 0) {
    audio.open(session->audio_ring, started->sample_rate, started->channels, started->target_fill, logger);
  }

  machine_input_.take_ports(started->input_devices);
  // Needs the run's definition and checksum from above, and has to come before
  // load_profile_cheats, which shows whether a game profile is active.
  machine_settings_.load_machine_settings();
  if (audio.stream_open) audio.apply_gain(window_settings.preferences().volume, window_settings.preferences().muted);
  // The chosen speed outlives the machine, but the new session knows nothing of it. A speed of 1
  // needs no command.
  if (pace_.speed() != 1) session->send(commands::SetSpeed{pace_.speed()}, 100);
  slots_.scan(content_run.current().keep_name);
  machine_settings_.load_profile_cheats();
  if (host_window_.window()) host_window_.update_title(title_text());
  // Tool windows left open follow the machine that runs now: the Hardware window marks it,
  // and the old machine's step-back points are gone with it.
  if (ui && !first_start) {
    if (ui->picker_state.open) {
      std::optional<MachineChoice> unanswered;
      machine_settings_.tools().show_machine_chooser(
          chooser_entries(launcher, content_run.current(), logger),
          content_run.current().definition ? content_run.current().definition->id : std::string(),
          window_settings.game_profile_active(), unanswered);
    }
    if (ui->rewind_state.open) {
      // Released before the window is marked closed, as its points belong to the session that has
      // been destroyed.
      ui->rewind_state.release();
      ui->rewind_state.open = false;
    }
  }
  return {};
}

}  // namespace plena::frontend
