/*
 * Builds, sizes and tears down the SDL window and its renderer, either inside a native chrome or
 * as a plain window with room for its own bars, and passes picture settings on to the presenter
 * and CRT overlay. Sizing runs in a fixed order: compute_max_scale refreshes max_scale_, then
 * effective_scale limits the wanted scale by it, then the unit size is multiplied by the result.
 * chrome_ decides the path in most operations, and fullscreen_ is shared by sizing, menu and
 * cropping.
 */
#include "frontend/host_window.hpp"

#include <limits>
#include <utility>

#include <fmt/format.h>

#include "frontend/frontend_messages.hpp"

namespace plena::frontend {

// Only stores its arguments; no SDL object exists until create_window. The logger is held by
// reference and must outlive the window.
HostWindow::HostWindow(std::string product_name, std::optional<std::filesystem::path> capture_prefix,
                       ChromeFactory chrome_factory, std::function<UiModel()> model, Logger& logger)
    : product_name_(std::move(product_name)),
      capture_prefix_(std::move(capture_prefix)),
      chrome_factory_(std::move(chrome_factory)),
      model_(std::move(model)),
      logger_(logger) {}

HostWindow::~HostWindow() { close(); }

// The exposure watch goes first, so no redraw can be triggered while the renderer is being taken
// down. The pointers are cleared because the destructor calls this again after an explicit close;
// the second pass then destroys nothing twice.
void HostWindow::close() {
  stop_watching_exposures();
  corner_mask_.release();
  crt_overlay_.reset();
  presenter_.release();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  chrome_.reset();
}

bool SDLCALL HostWindow::exposure_watch(void* data, SDL_Event* event) {
  auto* host = static_cast<HostWindow*>(data);
  // A watch sees the events of all SDL windows, so the ID is compared with this one's. window_ may
  // be null, as the watch does not depend on a window existing.
  if (event->type == SDL_EVENT_WINDOW_EXPOSED && host->window_ &&
      event->window.windowID == SDL_GetWindowID(host->window_) && host->redraw_) {
    host->redraw_();
  }
  // SDL ignores the result of an event watch, so this does not affect the event.
  return true;
}

// Each call adds a registration while watch_added_ stands for just one, so stop the previous watch
// before calling this again. `this` is registered too, so the object must not go away while
// watched.
void HostWindow::watch_exposures(std::function<void()> redraw) {
  redraw_ = std::move(redraw);
  SDL_AddEventWatch(&HostWindow::exposure_watch, this);
  watch_added_ = true;
}

// The flag lets close() call this whether or not a watch was added. Function and data pointer must
// match those given when adding, or SDL finds nothing to remove.
void HostWindow::stop_watching_exposures() {
  if (!watch_added_) return;
  SDL_RemoveEventWatch(&HostWindow::exposure_watch, this);
  watch_added_ = false;
}

// The window's picture size at scale 1; callers multiply it by the scale.
UnitSize HostWindow::current_unit_size(const config::UiPreferences& preferences) const {
  return unit_size(video_.picture(), preferences.border, preferences.aspect);
}

// Finds the room for the picture and stores the largest scale in max_scale_. With a usable area of
// 1920 x 1040, side borders of 8, a top border of 30, a bottom one of 8 and bars of 40 in total,
// the room is 1904 x 962.
void HostWindow::compute_max_scale(const config::UiPreferences& preferences) {
  // Stands in when no display or usable area can be read, so an unknown screen does not limit the
  // scale.
  constexpr std::int64_t unlimited = std::numeric_limits<std::int32_t>::max();
  std::int64_t available_width = unlimited;
  std::int64_t available_height = unlimited;
  if (chrome_) {
    const VideoSize room = chrome_->max_video_size();
    available_width = room.width;
    available_height = room.height;
  } else {
    const SDL_DisplayID display = window_ ? SDL_GetDisplayForWindow(window_) : SDL_GetPrimaryDisplay();
    SDL_Rect usable{};
    if (display != 0 && SDL_GetDisplayUsableBounds(display, &usable)) {
      int top = 0, left = 0, bottom = 0, right = 0;
      // Before the first window, or when the borders cannot be read, they count as zero.
      if (!window_ || !SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right)) top = left = bottom = right = 0;
      const BarHeights bars = bar_heights(preferences.toolbar, preferences.status_bar, fullscreen_);
      available_width = std::int64_t{usable.w} - left - right;
      available_height = std::int64_t{usable.h} - top - bottom - (bars.top + bars.bottom);
    }
  }
  max_scale_ = max_scale_for(current_unit_size(preferences), available_width, available_height);
}

std::expected<void, WindowError> HostWindow::take_video_geometry(const VideoGeometry& geometry) {
  if (!video_.take(geometry)) return std::unexpected(window_error(std::string(msg::bad_geometry)));
  return {};
}

void HostWindow::set_video_definition(std::uint32_t width, std::uint32_t height, std::optional<ScreenRect> screen) {
  video_.set_definition(width, height, std::move(screen));
}

std::expected<void, WindowError> HostWindow::create_window(const VideoGeometry& geometry,
                                                           const config::UiPreferences& preferences) {
  // A refused geometry returns before anything is built, so an existing window stays in place.
  if (auto taken = take_video_geometry(geometry); !taken) return taken;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string driver_name = driver ? driver : "?";

  // Chrome, window and renderer are built aside and swapped in only once all exist, so
  // that no window is ever left inside a chrome that is gone.
  std::unique_ptr<NativeChrome> new_chrome =
      chrome_factory_ ? chrome_factory_(driver_name, product_name_, logger_) : nullptr;
  std::swap(chrome_, new_chrome);  // sizing below asks the new chrome
  // After the swap new_chrome holds the previous chrome. Swapping back on failure returns it to
  // chrome_, and the chrome just built is destroyed when the function returns.
  const auto restore_chrome = [&] { std::swap(chrome_, new_chrome); };

  SDL_Window* new_window = nullptr;
  SDL_Renderer* new_renderer = nullptr;
  // Has to come before effective_scale, which reads the max_scale_ set here. When a plain window
  // is being replaced, window_ is still the old one, so its display and borders are measured.
  compute_max_scale(preferences);
  const UnitSize unit = current_unit_size(preferences);
  const int scale = effective_scale(preferences.scale, max_scale_);
  if (chrome_) {
    chrome_->refresh(model_());
    chrome_->fit_to_video(static_cast<int>(unit.width * scale), static_cast<int>(unit.height * scale));
    SDL_PropertiesID properties = SDL_CreateProperties();
    // SDL wraps the chrome's existing native window instead of making its own, so no size or title
    // is given; fit_to_video has already set the size.
    SDL_SetPointerProperty(properties, "SDL.window.create.win32.hwnd", chrome_->native_handle());
    new_window = SDL_CreateWindowWithProperties(properties);
    SDL_DestroyProperties(properties);
    if (new_window) {
      new_renderer = SDL_CreateRenderer(new_window, nullptr);
      if (!new_renderer) {
        // SDL_DestroyWindow may overwrite SDL's error, so the text is copied first and put back
        // for the message built below. It goes through "%s" so that a percent sign in it is not
        // read as a format.
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(new_window);
        SDL_SetError("%s", error.c_str());
        new_window = nullptr;
      }
    }
  } else {
    const BarHeights bars = bar_heights(preferences.toolbar, preferences.status_bar, fullscreen_);
    // The bars add to the height only: a 640 x 480 unit at scale 2 with bars of 20 and 24 makes a
    // window of 1280 x 1004.
    if (!SDL_CreateWindowAndRenderer(product_name_.c_str(), static_cast<int>(unit.width * scale),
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
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  window_ = new_window;
  renderer_ = new_renderer;
  // Holds the previous chrome since the swap, or nothing if there was none.
  new_chrome.reset();
  shown_title_.clear();  // the new window starts with the product name alone
  SDL_SetRenderVSync(renderer_, preferences.vsync ? 1 : 0);
  const char* renderer_name = SDL_GetRendererName(renderer_);
  if (chrome_) {
    logger_.info(fmt::runtime(msg::window_with_chrome), driver_name, renderer_name ? renderer_name : "?");
  } else {
    logger_.info(fmt::runtime(msg::window_plain), driver_name, renderer_name ? renderer_name : "?");
  }
  return {};
}

// Does nothing in full screen, where the picture is fitted to the output instead. A chrome sizes
// itself around the video; a plain window is resized here and then moved if it no longer fits the
// usable area.
void HostWindow::fit_window(const config::UiPreferences& preferences) {
  if (fullscreen_ || !window_) return;
  if (chrome_) {
    chrome_->refresh(model_());
    compute_max_scale(preferences);
    const UnitSize unit = current_unit_size(preferences);
    const int scale = effective_scale(preferences.scale, max_scale_);
    chrome_->fit_to_video(static_cast<int>(unit.width * scale), static_cast<int>(unit.height * scale));
    return;
  }
  const BarHeights bar = bar_heights(preferences.toolbar, preferences.status_bar, false);
  const int bars = bar.top + bar.bottom;
  compute_max_scale(preferences);
  const UnitSize unit = current_unit_size(preferences);
  const int scale = effective_scale(preferences.scale, max_scale_);
  const std::int64_t width = unit.width * scale;
  const std::int64_t height = unit.height * scale + bars;
  SDL_SetWindowSize(window_, static_cast<int>(width), static_cast<int>(height));

  const SDL_DisplayID display = SDL_GetDisplayForWindow(window_);
  SDL_Rect usable{};
  int top = 0, left = 0, bottom = 0, right = 0, x = 0, y = 0;
  // If the area, borders or position cannot be read, the new size stays and the window is not
  // moved.
  if (display == 0 || !SDL_GetDisplayUsableBounds(display, &usable) ||
      !SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) || !SDL_GetWindowPosition(window_, &x, &y)) {
    return;
  }
  const Point now{x, y};
  const Point moved = pull_onto_area(now, width, height, Rect{usable.x, usable.y, usable.w, usable.h},
                                     Borders{top, left, bottom, right});
  if (moved != now) SDL_SetWindowPosition(window_, static_cast<int>(moved.x), static_cast<int>(moved.y));
}

// The flag flips before fit_window, which therefore returns at once on entering full screen and
// restores the scaled size on leaving. The menu starts hidden after each switch.
void HostWindow::toggle_fullscreen(const config::UiPreferences& preferences) {
  fullscreen_ = !fullscreen_;
  fullscreen_menu_shown_ = false;
  if (chrome_) {
    chrome_->set_fullscreen(fullscreen_);
  } else if (window_) {
    SDL_SetWindowFullscreen(window_, fullscreen_);
  }
  fit_window(preferences);
}

void HostWindow::toggle_fullscreen_menu() {
  if (!fullscreen_) return;
  fullscreen_menu_shown_ = !fullscreen_menu_shown_;
  // Without a chrome the flag alone is enough, as menu_mode reads it.
  if (chrome_) chrome_->set_menu_visible(fullscreen_menu_shown_);
}

// Uses the limit from the last compute_max_scale; until the first one that limit is 1.
int HostWindow::allowed_scale(int requested) const noexcept { return effective_scale(requested, max_scale_); }

void HostWindow::update_title(std::string title) {
  if (title == shown_title_) return;
  if (chrome_) {
    chrome_->set_title(title);
  } else if (window_) {
    SDL_SetWindowTitle(window_, title.c_str());
  } else {
    // With nothing to carry the title it is not recorded as shown, so the same title is tried
    // again next time.
    return;
  }
  shown_title_ = std::move(title);
}

// Full screen is toggled, not set, so this expects to start from a window. The fallback from CRT
// mode 2 to 1 is made only here; set_crt_mode passes on whatever it is given.
void HostWindow::take_first_look(bool fullscreen, std::uint8_t crt_mode, bool frame_blend,
                                 const config::UiPreferences& preferences) {
  if (fullscreen) toggle_fullscreen(preferences);
  if (crt_mode == 2) {
    logger_.log(LogLevel::info, "{}", msg::crt_full_missing);
    crt_mode = 1;
  }
  set_crt_mode(crt_mode);
  set_frame_blend(frame_blend);
  set_smoothing(preferences.smoothing);
  adjust_colour(preferences);
  fit_window(preferences);
}

// Each change replaces the whole overlay. Mode 0 still makes one, which draw_picture then skips.
void HostWindow::set_crt_mode(std::uint8_t mode) { crt_overlay_ = std::make_unique<CrtOverlay>(mode); }

// Without a renderer the call has no effect; create_window applies the vsync preference to each
// new one.
void HostWindow::set_vsync(bool on) {
  if (renderer_) SDL_SetRenderVSync(renderer_, on ? 1 : 0);
}

void HostWindow::set_smoothing(bool on) { presenter_.set_scale_mode(on ? 1 : 0); }

void HostWindow::set_frame_blend(bool on) { presenter_.set_blend(on); }

void HostWindow::adjust_colour(const config::UiPreferences& preferences) {
  presenter_.color.rebuild(preferences.brightness, preferences.contrast, preferences.saturation, preferences.gamma);
}

bool HostWindow::in_foreground() const {
  return chrome_ ? chrome_->is_active() : window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// SDL_GetMouseFocus returns null when no window has the mouse, so without the first test a missing
// window would match it.
bool HostWindow::has_mouse_focus() const { return window_ && SDL_GetMouseFocus() == window_; }

// Kept apart from draw_picture so that more, such as the crosshair, can be drawn over the picture
// before it is shown.
void HostWindow::present() {
  if (renderer_) SDL_RenderPresent(renderer_);
}

MenuMode HostWindow::menu_mode() const {
  if (chrome_) return MenuMode::hidden;
  if (!fullscreen_) return MenuMode::full;
  if (fullscreen_menu_shown_) return MenuMode::menu_only;
  float x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  // In full screen, moving the mouse to the top edge reveals the menu: y = 3 shows it, y = 5 hides
  // it.
  return y <= 4.0f ? MenuMode::menu_only : MenuMode::hidden;
}

}  // namespace plena::frontend
