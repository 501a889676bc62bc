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
  logger.info("{}", text);
  status_line.show(std::move(text), steady_ns());
  host_window_.update_title(title_text());
}

void WindowApp::show_error(std::string text) {
  show_status(std::move(text));
  status_line.keep();
}

std::expected<void, WindowError> WindowApp::start_machine(SessionSetup setup, bool first_start) {
  // The old machine goes first, so that nothing reads its ring afterwards.
  audio.close();
  session.reset();
  machine_input_.forget_machine(host_window_.window());
  content_run.forget_loading();
  pace_.machine_started();
  answers.forget_session_answers();
  tape_deck_.forget_blocks();

  SessionConfig& config = setup.config;
  config.start_paused = first_start && options.frame_limit.has_value();
  config.fast_load_turbo = true;
  config.rewind_enabled = window_settings.preferences().rewind;
  config.new_tape_name = std::string(current_ui_text(UiText::new_tape));
  config.new_disk_name = std::string(current_ui_text(UiText::new_disk));
  config.trace_sink = trace_writer;

  content_run.start_afresh();
  content_run.current().definition = config.definition;
  content_run.current().document = config.document;
  content_run.current().option_values = std::move(setup.option_values);
  content_run.current().content_path = std::move(setup.content_path);
  content_run.current().content_crc32 = setup.content_crc32;
  content_run.current().display_name = std::move(setup.content_name);
  content_run.current().playlist = std::move(setup.content_list);
  content_run.current().content_name = config.initial_content ? config.initial_content->name : std::string();
  if (content_run.current().playlist) content_run.current().playlist_name = content_run.current().content_name;

  machine_input_.take_definition(content_run.current().document);
  slots_.set_folder(config.states_folder);

  session = std::make_unique<EmulationSession>(std::move(config));
  host_window_.set_video_definition(definition_size(content_run.current().document, "/video/width"),
                                    definition_size(content_run.current().document, "/video/height"),
                                    read_video_screen(content_run.current().document));

  const nlohmann::json machine_info = core_machine_info(launcher, content_run.current().definition);
  blank_tape_format.reset();
  blank_disk_format.reset();
  if (content_run.current().definition) {
    const auto kinds = machine_media_formats(*content_run.current().definition, machine_info);
    blank_tape_format = machine_blank_media(kinds, machine_info, "tape");
    blank_disk_format = machine_blank_media(kinds, machine_info, "disk");
  }
  tape_deck_.set_blocks_supported(machine_has_tape_blocks(machine_info));

  std::optional<events::MachineStarted> started;
  std::optional<WindowError> failure;
  while (!started && !failure) {
    session->events.wait(50);
    for (SessionEvent& event : session->events.take_all()) {
      if (auto* machine = std::get_if<events::MachineStarted>(&event)) {
        started = std::move(*machine);
      } else if (auto* error = std::get_if<events::ErrorReported>(&event)) {
        failure = window_error_from_event(error->error);
      } else if (std::holds_alternative<events::SessionEnded>(event)) {
        failure =
            window_error_from_event(SessionError{ErrorKind::internal, std::string(msg::ended_before_machine), {}});
      }
      if (started || failure) break;
    }
  }
  if (failure) return std::unexpected(*failure);

  const VideoGeometry& geometry = started->geometry;
  if (!host_window_.window()) {
    if (auto created = host_window_.create_window(geometry, window_settings.preferences()); !created) return created;
  } else {
    if (auto taken = host_window_.take_video_geometry(geometry); !taken) return taken;
    host_window_.fit_window(window_settings.preferences());
  }

  host_window_.forget_previous_frame();

  bool tv = false;
  if (content_run.current().definition) {
    const ConfigLayer system =
        launcher.load_config(ConfigTarget{ConfigScope::system, content_run.current().definition->id, {}});
    tv = config::read_sound_output(system.sound, content_run.current().definition->tv_audio
                                                     ? config::SoundOutput::tv
                                                     : config::SoundOutput::none) == config::SoundOutput::tv;
  }
  audio.set_sound_output(tv);
  if (started->sample_rate != 0 && started->channels != 0) {
    audio.open(session->audio_ring, started->sample_rate, started->channels, started->target_fill, logger);
  }

  machine_input_.take_ports(started->input_devices);
  machine_settings_.load_machine_settings();
  if (audio.stream_open) audio.apply_gain(window_settings.preferences().volume, window_settings.preferences().muted);
  if (pace_.speed() != 1) session->send(commands::SetSpeed{pace_.speed()}, 100);
  slots_.scan(content_run.current().content_name);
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
      ui->rewind_state.release();
      ui->rewind_state.open = false;
    }
  }
  return {};
}

}  // namespace plena::frontend
