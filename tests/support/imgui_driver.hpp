#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL3/SDL.h>

#include "ui/imgui/about_banner.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/imgui/item_log.hpp"
#include "util/log.hpp"

namespace plena::test {

// A real SDL window (1024x768 unless a size is given) with a software renderer and a
// drawn interface over it, on the offscreen video driver unless SDL_VIDEO_DRIVER names
// another. Input reaches ImGui as synthetic SDL events; widgets are found by label in the
// items of the last frame.
class ImGuiDriver {
 public:
  static constexpr int width = 1024;
  static constexpr int height = 768;
  using Mode = frontend::ImGuiUi::ChromeMode;
  struct Size {
    int width = ImGuiDriver::width;
    int height = ImGuiDriver::height;
  };

  explicit ImGuiDriver(Logger logger = {}, frontend::ImGuiBackendStarts starts = {});
  explicit ImGuiDriver(Size size, Logger logger = {}, frontend::ImGuiBackendStarts starts = {});
  ~ImGuiDriver();
  ImGuiDriver(const ImGuiDriver&) = delete;
  ImGuiDriver& operator=(const ImGuiDriver&) = delete;

  bool ok() const noexcept { return ui_ != nullptr; }
  const std::string& error() const noexcept { return error_; }
  frontend::ImGuiUi& ui() { return *ui_; }
  SDL_Window* window() const noexcept { return window_; }
  SDL_Renderer* renderer() const noexcept { return renderer_; }
  Size size() const noexcept { return size_; }

  // Builds a new interface over the same window and only then destroys the old one.
  void replace_ui();

  // Clears the picture to black and draws one interface frame.
  frontend::UiRequests frame(const frontend::UiModel& model, Mode mode = Mode::full);
  // A frame of the ui's context with `draw` between NewFrame and Render.
  void raw_frame(const std::function<void()>& draw);

  // The item with this label in the last frame (a copy: the next frame clears the log).
  std::optional<frontend::LoggedItem> find(std::string_view label) const;
  // The first item whose label holds `part`: a child window's name carries its parent's
  // name and a hash around the id it was given.
  std::optional<frontend::LoggedItem> find_containing(std::string_view part) const;
  // Every item with this label (rows of a table share theirs), top to bottom.
  std::vector<frontend::LoggedItem> find_all(std::string_view label) const;

  void move_to(float x, float y);
  void mouse_button(bool down, Uint8 button = SDL_BUTTON_LEFT);
  void key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, SDL_Keymod mods = SDL_KMOD_NONE);
  void type_text(const char* text);

  // Moves to the item's centre and clicks it over three frames; the merged requests.
  // Fails the test when no item has the label.
  frontend::UiRequests click(std::string_view label, const frontend::UiModel& model, Mode mode = Mode::full);
  frontend::UiRequests click_at(float x, float y, const frontend::UiModel& model, Mode mode = Mode::full);
  // Drags from the item's centre by (dx, dy) over a few frames.
  frontend::UiRequests drag(std::string_view label, float dx, float dy, const frontend::UiModel& model,
                            Mode mode = Mode::full);

  // The rendered picture, XRGB8888.
  frontend::OwnedSurface read_pixels() const;

 private:
  void send(SDL_Event& event);
  void start_recording();

  Size size_;
  Logger logger_;
  frontend::ImGuiBackendStarts starts_;
  std::string error_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<frontend::ImGuiUi> ui_;
  frontend::ItemLog items_;
  float mouse_x_ = 0;
  float mouse_y_ = 0;
};

// The RGB of one pixel of an XRGB8888 surface.
struct Rgb {
  Uint8 r = 0;
  Uint8 g = 0;
  Uint8 b = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb pixel_at(const SDL_Surface& surface, int x, int y);
bool single_colour(const SDL_Surface& surface);

}  // namespace plena::test
