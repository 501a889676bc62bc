#include "frontend/window_app.hpp"

#include <chrono>
#include <utility>

#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "ui/language_choice.hpp"

namespace plena::frontend {

namespace {

constexpr SDL_InitFlags sdl_subsystems = SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD;

ConfigLayer load_layer(const Launcher& launcher, const ConfigTarget& target) {
  if (!launcher.config) return {};
  return launcher.config->load(target);
}

}  // namespace

WindowApp::WindowApp(Launcher& launcher_ref, std::optional<SessionSetup> setup, WindowOptions options_in,
                     Logger& logger_ref)
    : options(std::move(options_in)), logger(logger_ref), launcher(launcher_ref) {
  if (setup) {
    trace_writer = setup->config.trace_sink;
    initial_setup = std::move(setup);
  }
}

WindowApp::~WindowApp() {
  if (watch_added) SDL_RemoveEventWatch(&WindowApp::live_resize_watch, this);
  // The session goes before the renderer and window it never touches, but after
  // anything that reads its ring.
  session.reset();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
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
  sdl_initialised = SDL_Init(sdl_subsystems);
  if (!sdl_initialised) return std::unexpected(window_error(std::string(msg::sdl_init_failed) + SDL_GetError()));
  if (ran) return std::unexpected(window_error(std::string(msg::already_ran)));
  ran = true;

  const ConfigLayer global = load_layer(launcher, ConfigTarget{});
  preferences = read_ui_preferences(global.ui);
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

// Until the drawn chooser exists the start-up chooser is an empty window: closing it is
// the same as closing a chooser without an answer.
void WindowApp::start_up_chooser() {
  if (auto created = create_window(VideoGeometry{320, 240, 320, 240, 0.0}); !created) {
    pending_error = created.error();
    return;
  }
  update_title();
  bool open = true;
  while (open && !initial_setup) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_EVENT_QUIT) open = false;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (open) SDL_Delay(16);
  }
}

std::expected<void, WindowError> WindowApp::first_start_with_fallbacks(SessionSetup setup) {
  const std::string first_machine = setup.config.definition ? setup.config.definition->id : std::string();
  auto started = start_machine(std::move(setup), true);
  if (started) return {};
  const WindowError& error = started.error();
  const bool retry = error.error_kind == ErrorKind::wrong_machine ||
                     (error.error_kind == ErrorKind::content_unrecognized && !options.frame_limit);
  if (!retry) return started;
  // Moving the content to the machine it needs comes with the machine switch; until
  // then the first machine starts without it.
  const WindowError fallback_error = error;
  LaunchRequest request;
  request.machine = first_machine;
  auto bare = launcher.make_session_config(request);
  if (!bare) return std::unexpected(window_error(bare.error().message));
  if (auto again = start_machine(std::move(*bare), true); !again) return again;
  if (fallback_error.error_kind != ErrorKind::wrong_machine) show_status(fallback_error.message);
  return {};
}

void WindowApp::after_first_start() {
  SDL_AddEventWatch(&WindowApp::live_resize_watch, this);
  watch_added = true;
  if (options.start_fullscreen) toggle_fullscreen();
  const std::uint8_t crt = options.crt_mode.value_or(preferences.scanlines ? 1 : 0);
  if (crt == 2) logger.log(LogLevel::info, "{}", msg::crt_full_missing);
  fit_window();
  update_title();
  if (options.frame_limit) session->send(commands::RunFrames{*options.frame_limit, false, std::nullopt}, 100);
}

}  // namespace plena::frontend
