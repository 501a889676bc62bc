#include "frontend/window_app.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "archive/rom_set.hpp"
#include "config/game_profile.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "session/config_options.hpp"
#include "ui/about_link.hpp"
#include "ui/language_choice.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

constexpr SDL_InitFlags sdl_subsystems = SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD;
constexpr std::string_view default_chooser_machine = "zx-spectrum-48k";

ConfigLayer load_layer(const Launcher& launcher, const ConfigTarget& target) {
  if (!launcher.config) return {};
  return launcher.config->load(target);
}

}  // namespace

WindowApp::WindowApp(Launcher& launcher_ref, std::optional<SessionSetup> setup, WindowOptions options_in,
                     Logger& logger_ref)
    : options(std::move(options_in)),
      about_link(about_link_target(options.data_root)),
      logger(logger_ref),
      launcher(launcher_ref) {
  if (setup) {
    trace_writer = setup->config.trace_sink;
    initial_setup = std::move(setup);
  }
}

WindowApp::~WindowApp() {
  if (watch_added) SDL_RemoveEventWatch(&WindowApp::live_resize_watch, this);
  // The drawn interface goes before the renderer it draws with; the session before the
  // renderer and window it never touches; the chrome only after the SDL window living
  // inside it.
  corner_mask.release();
  crt_overlay.reset();
  ui.reset();
  audio.close();
  session.reset();
  presenter.release();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  renderer = nullptr;
  window = nullptr;
  chrome.reset();
  input.close_gamepads();
  if (sdl_initialised) SDL_Quit();
}

void WindowApp::pick_ui_language() {
  int count = 0;
  SDL_Locale** locales = SDL_GetPreferredLocales(&count);
  std::vector<std::string_view> languages;
  for (int i = 0; locales && i < count; ++i) languages.emplace_back(locales[i]->language ? locales[i]->language : "");
  set_current_ui_language(choose_ui_language(preferences.language, languages));
  SDL_free(locales);
  if (window) update_title();
}

std::expected<void, WindowError> WindowApp::run() {
  if (!terminate_requests) terminate_requests.emplace();
  sdl_initialised = SDL_Init(sdl_subsystems);
  if (!sdl_initialised) return std::unexpected(window_error(std::string(msg::sdl_init_failed) + SDL_GetError()));
  if (ran) return std::unexpected(window_error(std::string(msg::already_ran)));
  ran = true;

  const ConfigLayer global = load_layer(launcher, ConfigTarget{});
  preferences = config::read_ui_preferences(global.ui);
  recent_files = global.recent;
  set_active_translations(&launcher.translations);
  pick_ui_language();

  if (!initial_setup) {
    start_up_chooser();
    if (pending_error) return std::unexpected(*pending_error);
    if (!initial_setup) return {};
  }
  SessionSetup setup = std::move(*initial_setup);
  initial_setup.reset();
  if (auto started = first_start_with_fallbacks(std::move(setup)); !started) return std::unexpected(started.error());
  after_first_start();

  while (running && !pending_error) run_pass();
  if (audio.stream_open && audio.underruns() > 0 && logger.min_level == LogLevel::debug) {
    logger.log(LogLevel::debug, fmt::runtime(msg::audio_summary), audio.underruns(), frame_skip.skipped_frames);
  }

  std::expected<void, WindowError> result;
  if (!pending_error && options.capture_prefix && !final_capture_result) {
    result = std::unexpected(window_error(std::string(msg::capture_skipped)));
  } else if (final_capture_result && !*final_capture_result) {
    result = *final_capture_result;
  } else if (pending_error) {
    result = std::unexpected(*pending_error);
  }
  if (watch_added) {
    SDL_RemoveEventWatch(&WindowApp::live_resize_watch, this);
    watch_added = false;
  }
  return result;
}

void WindowApp::load_machine_config(std::vector<MachineChooserEntry>& entries) {
  entries.clear();
  const ConfigLayer global = load_layer(launcher, ConfigTarget{});
  const std::optional<std::uint32_t> crc = content_run.current().content_crc32;
  const ConfigLayer game = crc ? load_layer(launcher, ConfigTarget{ConfigScope::game, {}, crc}) : ConfigLayer{};
  const archive::BiosIndex& index = launcher.bios_index();
  for (const MachineDefinition& definition : launcher.catalogue.definitions) {
    if (!launcher.core_is_registered(definition)) continue;
    const bool running_machine = &definition == content_run.current().definition;
    if (definition.hidden && !running_machine) continue;
    OptionValues merged;
    if (running_machine) {
      merged = content_run.current().option_values;
    } else {
      const ConfigLayer system = load_layer(launcher, ConfigTarget{ConfigScope::system, definition.id, {}});
      merged = apply_config_options(definition, global, system, game, logger, crc);
    }
    MachineChooserEntry entry;
    entry.definition = &definition;
    entry.missing_bios = archive::missing_bios_files(definition, index);
    for (const MachineOption& option : definition.options) {
      const auto found = merged.find(option.id);
      entry.option_values[option.id] = found != merged.end() ? found->second : option.default_value;
    }
    entries.push_back(std::move(entry));
  }
  // The index may rest on a stale cache: before the chooser calls a ROM missing, the files
  // are read again (once a run).
  const auto lacking = [](const MachineChooserEntry& entry) { return !entry.missing_bios.empty(); };
  if (std::ranges::any_of(entries, lacking) && launcher.recheck_bios_index()) {
    for (MachineChooserEntry& entry : entries)
      entry.missing_bios = archive::missing_bios_files(*entry.definition, index);
  }
}

// The chooser of a native chrome is a modal dialog; the drawn one runs in a small loop of
// its own until it answers or is closed.
std::optional<MachineChoice> WindowApp::ask_machine_choice(std::vector<MachineChooserEntry> entries,
                                                           const std::string& preselected) {
  if (chrome) return chrome->choose_machine(std::move(entries), preselected, false, true);
  ui->picker_state.set_entries(std::move(entries), preselected, false, true);
  ui->pending_machine.reset();
  while (ui->picker_state.open) {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_EVENT_QUIT) quit = true;
      ui->process_event(event);
    }
    if (TerminateRequests::requested()) quit = true;
    if (quit) break;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ui->frame(build_ui_model(), MenuMode::hidden);
    SDL_RenderPresent(renderer);
    if (ui->pending_machine) return std::exchange(ui->pending_machine, std::nullopt);
    SDL_Delay(16);
  }
  ui->picker_state.open = false;
  return std::nullopt;
}

void WindowApp::start_up_chooser() {
  if (auto created = create_window(VideoGeometry{320, 240, 320, 240, 0.0}); !created) {
    pending_error = created.error();
    return;
  }
  ui = std::make_unique<ImGuiUi>(window, renderer, logger);
  update_title();
  while (!initial_setup) {
    const ConfigLayer global = load_layer(launcher, ConfigTarget{});
    const std::string preselected = global.machine.value_or(std::string(default_chooser_machine));
    std::vector<MachineChooserEntry> entries;
    load_machine_config(entries);
    std::optional<MachineChoice> choice = ask_machine_choice(std::move(entries), preselected);
    if (!choice) return;

    const MachineDefinition* definition = find_definition(launcher.catalogue.definitions, choice->machine_id);
    if (definition) {
      const auto missing = launcher.missing_bios(*definition);
      if (!missing.empty()) {
        const std::string text = missing_bios_message(*definition, missing.front()->name, missing.front()->crc32);
        logger.log(LogLevel::error, "{}", text);
        show_error_box(options.product_name, text);
        continue;
      }
    }
    if (launcher.config) {
      const auto saved = launcher.config->save(
          ConfigTarget{},
          config::make_profile_json(ConfigScope::global, choice->machine_id, true, choice->option_values, ""));
      if (!saved) {
        logger.log(LogLevel::warn, fmt::runtime(msg::chosen_machine_not_saved), path_to_utf8(saved.error().path),
                   saved.error().message);
      }
    }
    LaunchRequest request;
    request.machine = choice->machine_id;
    auto made = launcher.make_session_config(request);
    if (!made) {
      logger.log(LogLevel::error, "{}", made.error().message);
      show_error_box(options.product_name, made.error().message);
      continue;
    }
    initial_setup = std::move(*made);
  }
}

std::expected<void, WindowError> WindowApp::first_start_with_fallbacks(SessionSetup setup) {
  const std::string first_machine = setup.config.definition ? setup.config.definition->id : std::string();
  const std::optional<std::filesystem::path> content_path = setup.content_path;
  auto started = start_machine(std::move(setup), true);
  if (started) return {};
  const WindowError& error = started.error();
  const bool retry = error.error_kind == ErrorKind::wrong_machine ||
                     (error.error_kind == ErrorKind::content_unrecognized && !options.frame_limit);
  if (!retry) return started;

  WindowError fallback_error = error;
  const MachineDefinition* tried = content_run.current().definition;
  const ContentRecord content{content_path, content_run.current().content_crc32, content_run.current().display_name};
  const std::string suggested =
      tried && content_path ? proposed_machine(*content_path, *tried, nullptr, error.detail) : error.detail;
  if (auto resolved = resolve_machine(suggested, content, tried)) {
    const std::string machine_id = resolved->config.definition ? resolved->config.definition->id : suggested;
    auto moved = start_machine(std::move(*resolved), true);
    if (moved) {
      save_game_profile(content, machine_id);
      return {};
    }
    fallback_error = moved.error();
  }

  LaunchRequest request;
  request.machine = first_machine;
  auto bare = launcher.make_session_config(request);
  if (!bare) return std::unexpected(window_error(bare.error().message));
  if (auto again = start_machine(std::move(*bare), true); !again) return again;
  if (fallback_error.error_kind != ErrorKind::wrong_machine) show_error(fallback_error.message);
  return {};
}

void WindowApp::after_first_start() {
  if (!ui) ui = std::make_unique<ImGuiUi>(window, renderer, logger);
  SDL_AddEventWatch(&WindowApp::live_resize_watch, this);
  watch_added = true;
  if (chrome) chrome->set_frame_callback([this] { redraw(); });
  if (options.start_fullscreen) toggle_fullscreen();
  std::uint8_t crt = options.crt_mode.value_or(preferences.scanlines ? 1 : 0);
  if (crt == 2) {
    logger.log(LogLevel::info, "{}", msg::crt_full_missing);
    crt = 1;
  }
  crt_overlay = std::make_unique<CrtOverlay>(crt);
  presenter.set_blend(options.frame_blend || preferences.frame_blend);
  presenter.set_scale_mode(preferences.smoothing ? 1 : 0);
  presenter.color.rebuild(preferences.brightness, preferences.contrast, preferences.saturation, preferences.gamma);
  fit_window();
  update_title();
  if (options.frame_limit) session->send(commands::RunFrames{*options.frame_limit, false, std::nullopt}, 100);
}

}  // namespace plena::frontend
