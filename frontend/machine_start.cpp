#include <utility>

#include <fmt/format.h>

#include "defs/display_name.hpp"
#include "defs/media_kinds.hpp"
#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/window_app.hpp"
#include "session/core_host.hpp"

namespace plena::frontend {

namespace {

constexpr std::size_t max_ports = 4;

std::uint32_t definition_size(const nlohmann::json& document, const char* pointer) {
  const nlohmann::json::json_pointer at(pointer);
  if (!document.is_object() || !document.contains(at)) return 0;
  const nlohmann::json& value = document.at(at);
  if (!value.is_number_unsigned()) return 0;
  const auto size = value.get<std::uint64_t>();
  return size < (std::uint64_t{1} << 32) ? static_cast<std::uint32_t>(size) : 0;
}

}  // namespace

std::string missing_bios_message(const MachineDefinition& definition, std::string_view file_name, std::uint32_t crc32) {
  return format_text(current_ui_text(UiText::missing_bios), machine_display_name(definition), file_name,
                     fmt::format("{:08x}", crc32));
}

void WindowApp::show_status(std::string text) {
  logger.info("{}", text);
  status_text = std::move(text);
  status_time_ns = steady_ns();
  status_kept = false;
  update_title();
}

void WindowApp::show_error(std::string text) {
  show_status(std::move(text));
  status_kept = true;
}

nlohmann::json WindowApp::current_machine_info() const {
  const MachineDefinition* definition = content_run.current().definition;
  if (!definition) return nlohmann::json::object();
  for (const CoreRecord& core : launcher.cores) {
    if (core.id != definition->core) continue;
    auto info = CoreHost::machine_info(core, *definition);
    return info ? *info : nlohmann::json::object();
  }
  return nlohmann::json::object();
}

bool SDLCALL WindowApp::live_resize_watch(void* data, SDL_Event* event) {
  auto* app = static_cast<WindowApp*>(data);
  // SDL 3.2 does not mark the exposures of a live resize, so every exposure of our
  // window redraws; the guard keeps a redraw from starting inside a frame.
  if (event->type == SDL_EVENT_WINDOW_EXPOSED && app->window &&
      event->window.windowID == SDL_GetWindowID(app->window) && !app->in_ui_frame) {
    app->redraw();
  }
  return true;
}

std::expected<void, WindowError> WindowApp::start_machine(SessionSetup setup, bool first_start) {
  // The old machine goes first, so that nothing reads its ring afterwards.
  audio.close();
  session.reset();
  mouse_capture(false);
  keyboard_port.reset();
  host_keyboard_map.reset();
  input.set_keyboard_focus(false);
  keyboard_layout = nullptr;
  joystick_ports.clear();
  content_run.forget_loading();
  paused = false;
  unthrottled = false;
  answers.forget_session_answers();
  tape_deck.forget_blocks();

  SessionConfig& config = setup.config;
  config.start_paused = first_start && options.frame_limit.has_value();
  config.fast_load_turbo = true;
  config.rewind_enabled = preferences.rewind;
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

  auto section = parse_input_section(content_run.current().document);
  input_section = section ? std::move(*section) : InputSection{};
  joystick_table = find_joystick_table(input_section.joystick_table);
  port_device_ids = input_section.port_devices;
  for (auto& ids : port_device_ids) {
    if (!ids.empty()) ids.emplace_back("none");
  }
  joystick_device_ids = input_section.joysticks;
  joystick_device_overrides.assign(joystick_device_ids.size(), std::nullopt);
  slots.set_folder(config.states_folder);

  session = std::make_unique<EmulationSession>(std::move(config));
  video.set_definition(definition_size(content_run.current().document, "/video/width"),
                       definition_size(content_run.current().document, "/video/height"),
                       read_video_screen(content_run.current().document));

  const nlohmann::json machine_info = current_machine_info();
  blank_tape_format.reset();
  blank_disk_format.reset();
  if (content_run.current().definition) {
    const auto kinds = machine_media_formats(*content_run.current().definition, machine_info);
    blank_tape_format = machine_blank_media(kinds, machine_info, "tape");
    blank_disk_format = machine_blank_media(kinds, machine_info, "disk");
  }
  tape_deck.set_blocks_supported(machine_has_tape_blocks(machine_info));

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
  if (!window) {
    if (auto created = create_window(geometry); !created) return created;
  } else {
    if (auto taken = take_video_geometry(geometry); !taken) return taken;
    fit_window();
  }

  presenter.forget_previous();

  bool tv = false;
  if (content_run.current().definition) {
    const ConfigLayer system =
        launcher.config
            ? launcher.config->load(ConfigTarget{ConfigScope::system, content_run.current().definition->id, {}})
            : ConfigLayer{};
    tv = config::read_sound_output(system.sound, content_run.current().definition->tv_audio
                                                     ? config::SoundOutput::tv
                                                     : config::SoundOutput::none) == config::SoundOutput::tv;
  }
  audio.set_sound_output(tv);
  if (started->sample_rate != 0 && started->channels != 0) {
    audio.open(session->audio_ring, started->sample_rate, started->channels, started->target_fill, logger);
  }

  for (std::size_t i = 0; i < started->input_devices.size(); ++i) {
    const std::uint32_t kind = started->input_devices[i].kind;
    if (kind == 0) continue;
    if (kind == 2) {
      if (!keyboard_port) keyboard_port = static_cast<std::uint32_t>(i);
    } else if (joystick_ports.size() < max_ports) {
      joystick_ports.push_back(static_cast<std::uint32_t>(i));
    }
  }
  input.reset_ports(joystick_ports.size());
  if (keyboard_port) build_keyboard_map();
  load_machine_settings();
  if (audio.stream_open) audio.apply_gain(preferences.volume, preferences.muted);
  if (speed != 1) session->send(commands::SetSpeed{speed}, 100);
  scan_state_slots();
  load_profile_cheats();
  if (window) update_title();
  return {};
}

void WindowApp::build_keyboard_map() {
  keyboard_layout = find_keyboard_layout(input_section.keyboard);
  const config::HostKeyboardLayout* host = config::host_keyboard_layout(input_section.keyboard);
  if (!keyboard_layout || !host) {
    logger.log(LogLevel::warn, fmt::runtime(msg::no_keyboard_map), input_section.keyboard);
    return;
  }
  host_keyboard_map.emplace(*keyboard_layout, *host);
  input.set_keyboard_focus(input_section.keyboard_focus);
}

}  // namespace plena::frontend
