#include "frontend/window_app.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "session/config_options.hpp"
#include "ui/about_link.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace plena::frontend {

namespace {

// Sound is started on its own: a window whose sound driver cannot start still opens, silent.
constexpr SDL_InitFlags sdl_subsystems = SDL_INIT_VIDEO | SDL_INIT_GAMEPAD;

#ifdef _WIN32
// SDL frees XInput1_4.dll when the gamepads close. Wine's XInput then stops its device thread
// from the DLL's detach and unmaps the DLL while that thread may still be returning into it:
// on a busy host the thread faults on the unmapped code and the program never ends. Kept
// loaded until the process ends, the DLL is never detached under a running thread.
void keep_xinput_loaded() {
  HMODULE module = nullptr;
  if (LoadLibraryExW(L"XInput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32) != nullptr)
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"XInput1_4.dll", &module);
}
#endif

}  // namespace

WindowApp::WindowApp(Launcher& launcher_ref, std::optional<SessionSetup> setup, WindowOptions options_in,
                     Logger& logger_ref, WindowHooks hooks_in)
    : options(std::move(options_in)),
      about_link(about_link_target(options.data_root)),
      logger(logger_ref),
      hooks(std::move(hooks_in)),
      window_settings(launcher_ref.config.get(), logger_ref),
      machine_input_(window_settings.preferences(), logger_ref, *this),
      launcher(launcher_ref),
      host_window_(
          options.product_name, options.capture_prefix, hooks.chrome_factory, [this] { return build_ui_model(); },
          logger_ref) {
  if (setup) {
    trace_writer = setup->config.trace_sink;
    initial_setup = std::move(setup);
  }
  window_settings.on_preferences_saved([this](std::optional<std::string> failure) {
    settings_unsaved_ = failure;
    if (failure) show_error(format_text(current_ui_text(UiText::settings_not_saved), *failure));
  });
}

WindowApp::~WindowApp() {
  host_window_.stop_watching_exposures();
  // The drawn interface goes before the renderer it draws with; the session before the
  // renderer and window it never touches.
  ui.reset();
  audio.close();
  session.reset();
  host_window_.close();
  machine_input_.close_gamepads();
  if (owns_audio && !owns_sdl) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (owns_sdl) SDL_Quit();
  // The launcher may go right after its window (a test's does); the table must not be
  // read through this pointer once it has.
  if (active_translations() == &launcher.translations) set_active_translations(nullptr);
}

void WindowApp::open_interface() {
  if (!ui) ui = std::make_unique<ImGuiUi>(host_window_.window(), host_window_.renderer(), logger);
}

std::expected<void, WindowError> WindowApp::run() {
  if (!terminate_requests) terminate_requests.emplace();
  if (SDL_WasInit(sdl_subsystems) != sdl_subsystems) {
#ifdef _WIN32
    keep_xinput_loaded();
#endif
    if (!SDL_Init(sdl_subsystems))
      return std::unexpected(window_error(std::string(msg::sdl_init_failed) + SDL_GetError()));
    owns_sdl = true;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO)) {
      owns_audio = true;
    } else {
      audio.driver_failed = true;
      logger.log(LogLevel::warn, fmt::runtime(msg::no_sound), SDL_GetError());
    }
  }
  if (ran) return std::unexpected(window_error(std::string(msg::already_ran)));
  ran = true;

  window_settings.load_global();
  set_active_translations(&launcher.translations);
  window_settings.pick_ui_language();
  if (host_window_.window()) host_window_.update_title(title_text());

  if (!initial_setup) {
    if (auto created =
            host_window_.create_window(VideoGeometry{320, 240, 320, 240, 0.0}, window_settings.preferences());
        !created) {
      pending_error = created.error();
      return std::unexpected(*pending_error);
    }
    open_interface();
    host_window_.update_title(title_text());
    initial_setup = switcher_.choose_at_start_up();
    if (!initial_setup) return {};
  }
  SessionSetup setup = std::move(*initial_setup);
  initial_setup.reset();
  if (auto started = switcher_.first_start(std::move(setup)); !started) return std::unexpected(started.error());
  open_interface();
  // The guard in redraw keeps a repaint from starting inside a frame.
  host_window_.watch_exposures([this] { redraw(); });
  if (NativeChrome* chrome = host_window_.chrome()) chrome->set_frame_callback([this] { redraw(); });
  const config::UiPreferences& preferences = window_settings.preferences();
  host_window_.take_first_look(options.start_fullscreen, options.crt_mode.value_or(preferences.scanlines ? 1 : 0),
                               options.frame_blend || preferences.frame_blend, preferences);
  host_window_.update_title(title_text());
  if (options.frame_limit) session->send(commands::RunFrames{*options.frame_limit, false, std::nullopt}, 100);

  while (pace_.running() && !pending_error) run_pass();
  finish_session();
  if (audio.stream_open && audio.underruns() > 0 && logger.min_level == LogLevel::debug) {
    logger.log(LogLevel::debug, fmt::runtime(msg::audio_summary), audio.underruns(), pace_.frame_skip().skipped_frames);
  }

  std::expected<void, WindowError> result;
  const auto& final_capture_result = host_window_.final_capture_result();
  if (!pending_error && options.capture_prefix && !final_capture_result) {
    result = std::unexpected(window_error(std::string(msg::capture_skipped)));
  } else if (final_capture_result && !*final_capture_result) {
    result = *final_capture_result;
  } else if (pending_error) {
    result = std::unexpected(*pending_error);
  } else if (start_up_error && options.frame_limit) {
    result = std::unexpected(window_error_from_event(*start_up_error));
  }
  if (auto lost = report_lost_writes(); lost && result) result = std::unexpected(*lost);
  host_window_.stop_watching_exposures();
  return result;
}

// The chooser of a native chrome is a modal dialog; the drawn one runs in a small loop of
// its own until it answers or is closed.
std::optional<MachineChoice> WindowApp::ask_machine_choice(std::vector<MachineChooserEntry> entries,
                                                           const std::string& preselected) {
  if (NativeChrome* chrome = host_window_.chrome()) {
    return chrome->choose_machine(std::move(entries), preselected, false, true);
  }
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
    SDL_SetRenderDrawColor(host_window_.renderer(), 0, 0, 0, 255);
    SDL_RenderClear(host_window_.renderer());
    ui->frame(build_ui_model(), MenuMode::hidden);
    SDL_RenderPresent(host_window_.renderer());
    if (ui->pending_machine) return std::exchange(ui->pending_machine, std::nullopt);
    SDL_Delay(16);
  }
  ui->picker_state.open = false;
  return std::nullopt;
}

}  // namespace plena::frontend
