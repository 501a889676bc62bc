#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "defs/display_name.hpp"
#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

UnitSize WindowApp::current_unit_size() const {
  return unit_size(video.picture(), preferences.border, preferences.aspect);
}

void WindowApp::compute_max_scale() {
  constexpr std::int64_t unlimited = std::numeric_limits<std::int32_t>::max();
  std::int64_t available_width = unlimited;
  std::int64_t available_height = unlimited;
  if (chrome) {
    const VideoSize room = chrome->max_video_size();
    available_width = room.width;
    available_height = room.height;
  } else {
    const SDL_DisplayID display = window ? SDL_GetDisplayForWindow(window) : SDL_GetPrimaryDisplay();
    SDL_Rect usable{};
    if (display != 0 && SDL_GetDisplayUsableBounds(display, &usable)) {
      int top = 0, left = 0, bottom = 0, right = 0;
      if (!window || !SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right)) top = left = bottom = right = 0;
      const BarHeights bars = bar_heights(preferences.toolbar, preferences.status_bar, fullscreen);
      available_width = std::int64_t{usable.w} - left - right;
      available_height = std::int64_t{usable.h} - top - bottom - (bars.top + bars.bottom);
    }
  }
  max_scale = max_scale_for(current_unit_size(), available_width, available_height);
}

std::expected<void, WindowError> WindowApp::take_video_geometry(const VideoGeometry& geometry) {
  if (!video.take(geometry)) return std::unexpected(window_error(std::string(msg::bad_geometry)));
  return {};
}

std::expected<void, WindowError> WindowApp::create_window(const VideoGeometry& geometry) {
  if (auto taken = take_video_geometry(geometry); !taken) return taken;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string driver_name = driver ? driver : "?";

  // Chrome, window and renderer are built aside and swapped in only once all exist, so
  // that no window is ever left inside a chrome that is gone.
  std::unique_ptr<NativeChrome> new_chrome =
      chrome_factory ? chrome_factory(driver_name, options.product_name, logger) : nullptr;
  std::swap(chrome, new_chrome);  // sizing below asks the new chrome
  const auto restore_chrome = [&] { std::swap(chrome, new_chrome); };

  SDL_Window* new_window = nullptr;
  SDL_Renderer* new_renderer = nullptr;
  compute_max_scale();
  const UnitSize unit = current_unit_size();
  const int scale = effective_scale(preferences.scale, max_scale);
  if (chrome) {
    chrome->refresh(build_ui_model());
    chrome->fit_to_video(static_cast<int>(unit.width * scale), static_cast<int>(unit.height * scale));
    SDL_PropertiesID properties = SDL_CreateProperties();
    SDL_SetPointerProperty(properties, "SDL.window.create.win32.hwnd", chrome->native_handle());
    new_window = SDL_CreateWindowWithProperties(properties);
    SDL_DestroyProperties(properties);
    if (new_window) {
      new_renderer = SDL_CreateRenderer(new_window, nullptr);
      if (!new_renderer) {
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(new_window);
        SDL_SetError("%s", error.c_str());
        new_window = nullptr;
      }
    }
  } else {
    const BarHeights bars = bar_heights(preferences.toolbar, preferences.status_bar, fullscreen);
    if (!SDL_CreateWindowAndRenderer(options.product_name.c_str(), static_cast<int>(unit.width * scale),
                                     static_cast<int>(unit.height * scale + bars.top + bars.bottom),
                                     SDL_WINDOW_RESIZABLE, &new_window, &new_renderer)) {
      new_window = nullptr;
      new_renderer = nullptr;
    }
  }
  if (!new_window || !new_renderer) {
    std::string message = std::string(msg::window_not_created) + SDL_GetError();
    restore_chrome();
    return std::unexpected(window_error(std::move(message)));
  }
  // The old renderer and window go before the old chrome they may live in.
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  window = new_window;
  renderer = new_renderer;
  new_chrome.reset();
  shown_title.clear();  // the new window starts with the product name alone
  SDL_SetRenderVSync(renderer, preferences.vsync ? 1 : 0);
  const char* renderer_name = SDL_GetRendererName(renderer);
  if (chrome) {
    logger.info(fmt::runtime(msg::window_with_chrome), driver_name, renderer_name ? renderer_name : "?");
  } else {
    logger.info(fmt::runtime(msg::window_plain), driver_name, renderer_name ? renderer_name : "?");
  }
  return {};
}

void WindowApp::fit_window() {
  if (fullscreen || !window) return;
  if (chrome) {
    chrome->refresh(build_ui_model());
    compute_max_scale();
    const UnitSize unit = current_unit_size();
    const int scale = effective_scale(preferences.scale, max_scale);
    chrome->fit_to_video(static_cast<int>(unit.width * scale), static_cast<int>(unit.height * scale));
    return;
  }
  const BarHeights bar = bar_heights(preferences.toolbar, preferences.status_bar, false);
  const int bars = bar.top + bar.bottom;
  compute_max_scale();
  const UnitSize unit = current_unit_size();
  const int scale = effective_scale(preferences.scale, max_scale);
  const std::int64_t width = unit.width * scale;
  const std::int64_t height = unit.height * scale + bars;
  SDL_SetWindowSize(window, static_cast<int>(width), static_cast<int>(height));

  const SDL_DisplayID display = SDL_GetDisplayForWindow(window);
  SDL_Rect usable{};
  int top = 0, left = 0, bottom = 0, right = 0, x = 0, y = 0;
  if (display == 0 || !SDL_GetDisplayUsableBounds(display, &usable) ||
      !SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) || !SDL_GetWindowPosition(window, &x, &y)) {
    return;
  }
  const Point now{x, y};
  const Point moved = pull_onto_area(now, width, height, Rect{usable.x, usable.y, usable.w, usable.h},
                                     Borders{top, left, bottom, right});
  if (moved != now) SDL_SetWindowPosition(window, static_cast<int>(moved.x), static_cast<int>(moved.y));
}

void WindowApp::toggle_fullscreen() {
  fullscreen = !fullscreen;
  fullscreen_menu_shown = false;
  if (chrome) {
    chrome->set_fullscreen(fullscreen);
  } else if (window) {
    SDL_SetWindowFullscreen(window, fullscreen);
  }
  fit_window();
}

void WindowApp::change_scale(int requested) {
  const int scale = max_scale < requested ? max_scale : (requested < 2 ? 1 : requested);
  if (scale == preferences.scale) return;
  config::UiPreferences next = preferences;
  next.scale = scale;
  apply_preferences(std::move(next));
}

std::string WindowApp::title_text() const {
  std::string title = options.product_name;
  if (content_run.current().definition) title += " - " + machine_display_name(*content_run.current().definition);
  if (const std::string content = shown_content_name(); !content.empty()) title += " - " + content;
  if (paused) {
    title += ' ';
    title += current_ui_text(UiText::status_paused_title);
  }
  return title;
}

void WindowApp::update_title() {
  std::string title = title_text();
  if (title == shown_title) return;
  if (chrome) {
    chrome->set_title(title);
  } else if (window) {
    SDL_SetWindowTitle(window, title.c_str());
  } else {
    return;
  }
  shown_title = std::move(title);
}

}  // namespace plena::frontend
