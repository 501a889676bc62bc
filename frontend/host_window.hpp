#pragma once
#include <SDL3/SDL.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/ui_preferences.hpp"
#include "frontend/chrome_factory.hpp"
#include "frontend/frame_presenter.hpp"
#include "frontend/picture_fit.hpp"
#include "frontend/video_shape.hpp"
#include "frontend/window_entry.hpp"
#include "frontend/window_layout.hpp"
#include "frontend/window_services.hpp"
#include "session/core_records.hpp"
#include "session/video_frame.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/native_chrome.hpp"
#include "ui/ui_model.hpp"
#include "util/log.hpp"

namespace plena::frontend {

using MenuMode = ImGuiUi::ChromeMode;

// The light gun's crosshair at an output point: four arms, white over a black shadow.
void draw_crosshair(SDL_Renderer* renderer, float mx, float my);

// The SDL window the machine's picture is shown in: its renderer, the native chrome around
// it (if any), the picture's textures and shape, full screen, scale and title. One per
// run; the SDL objects go in the order they depend on each other.
class HostWindow {
 public:
  // `model` gives the interface model a chrome is refreshed with before it is sized.
  HostWindow(std::string product_name, std::optional<std::filesystem::path> capture_prefix,
             ChromeFactory chrome_factory, std::function<UiModel()> model, Logger& logger);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Window creation, sizing and title.
  std::expected<void, WindowError> create_window(const VideoGeometry& geometry,
                                                 const config::UiPreferences& preferences);
  // Takes the machine's picture size (0 counts as 320 x 240); refuses sizes the window
  // arithmetic cannot hold.
  std::expected<void, WindowError> take_video_geometry(const VideoGeometry& geometry);
  void set_video_definition(std::uint32_t width, std::uint32_t height, std::optional<ScreenRect> screen);
  void fit_window(const config::UiPreferences& preferences);
  void toggle_fullscreen(const config::UiPreferences& preferences);
  // The menu bar shown or hidden in full screen; nothing in a window.
  void toggle_fullscreen_menu();
  // A scale the user asked for, within 1 and what the screen allows.
  int allowed_scale(int requested) const noexcept;
  // Sets the title when it changed since it was last set.
  void update_title(std::string title);
  // Every exposure of the window calls `redraw` (SDL 3.2 does not mark the exposures of a
  // live resize) until the watch is stopped.
  void watch_exposures(std::function<void()> redraw);
  void stop_watching_exposures();
  // The textures, renderer, window and chrome go, in that order.
  void close();

  // The picture's settings.
  // The look the first machine is shown with: full screen or not, the CRT mode (2, the full
  // CRT, falls back to scanlines), frame blending and the user's preferences.
  void take_first_look(bool fullscreen, std::uint8_t crt_mode, bool frame_blend,
                       const config::UiPreferences& preferences);
  void set_crt_mode(std::uint8_t mode);
  void set_vsync(bool on);
  void set_smoothing(bool on);
  void set_frame_blend(bool on);
  void adjust_colour(const config::UiPreferences& preferences);
  // A blended frame must not mix with one from before a machine change.
  void forget_previous_frame() noexcept { presenter_.forget_previous(); }

  // The picture into the renderer's output, without presenting; the final capture runs
  // inside it when asked for. False when there was no picture to draw.
  bool draw_picture(const VideoFrame* frame, const config::UiPreferences& preferences, bool capture);
  // The light gun's crosshair at the mouse, when the mouse is over the picture of this
  // window; false when it is not drawn.
  bool draw_crosshair_at_mouse();
  void present();
  MenuMode menu_mode() const;
  // The frame as a BMP file in the shape the window shows it; `cut_border` keeps only the
  // screen and the border the window shows around it.
  std::expected<std::vector<std::uint8_t>, std::string> frame_to_image(const VideoFrame& frame, bool cut_border,
                                                                       const config::UiPreferences& preferences) const;
  // The picture shown, saved as the next free numbered BMP file of the content in
  // `folder`, or copied to the clipboard without its border; the status bar says how it went.
  void save_screenshot(WindowServices& services, const VideoFrame& frame, const std::filesystem::path& folder,
                       std::string_view content_name, const config::UiPreferences& preferences) const;
  void copy_image(WindowServices& services, const VideoFrame& frame, const config::UiPreferences& preferences) const;
  // No frame of the machine has reached the window yet: the status bar says so.
  static bool no_picture_yet(WindowServices& services, const VideoFrame& frame);

  // The chrome's frame is active, or else the SDL window has the input focus.
  bool in_foreground() const;
  bool has_mouse_focus() const;
  SDL_Window* window() const noexcept { return window_; }
  SDL_Renderer* renderer() const noexcept { return renderer_; }
  NativeChrome* chrome() const noexcept { return chrome_.get(); }
  // For those that follow whichever chrome the window has (the tool windows).
  const std::unique_ptr<NativeChrome>& chrome_slot() const noexcept { return chrome_; }
  const VideoShape& video() const noexcept { return video_; }
  const FramePresenter& presenter() const noexcept { return presenter_; }
  const PictureLayout& picture_layout() const noexcept { return picture_layout_; }
  bool fullscreen() const noexcept { return fullscreen_; }
  int max_scale() const noexcept { return max_scale_; }
  // Unset until a final capture was asked for; then whether it was written.
  const std::optional<std::expected<void, WindowError>>& final_capture_result() const noexcept {
    return final_capture_result_;
  }

 private:
  static bool SDLCALL exposure_watch(void* data, SDL_Event* event);
  void compute_max_scale(const config::UiPreferences& preferences);
  UnitSize current_unit_size(const config::UiPreferences& preferences) const;
  ScreenCrop screen_crop(std::uint32_t frame_width, std::uint32_t frame_height,
                         const config::UiPreferences& preferences) const;
  // The picture as the window shows it, read back from the renderer.
  void capture_final(const VideoFrame* frame);

  std::string product_name_;
  std::optional<std::filesystem::path> capture_prefix_;
  ChromeFactory chrome_factory_;
  std::function<UiModel()> model_;
  Logger& logger_;
  // Members, in destruction-relevant order: the chrome only after the SDL window living
  // inside it, the textures before their renderer.
  std::unique_ptr<NativeChrome> chrome_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  FramePresenter presenter_;
  std::unique_ptr<CrtOverlay> crt_overlay_;
  CornerMask corner_mask_;
  VideoShape video_;
  PictureLayout picture_layout_;
  bool fullscreen_ = false;
  bool fullscreen_menu_shown_ = false;
  int max_scale_ = 1;
  std::string shown_title_;
  std::function<void()> redraw_;
  bool watch_added_ = false;
  std::optional<std::expected<void, WindowError>> final_capture_result_;
};

}  // namespace plena::frontend
