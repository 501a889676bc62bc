/*
 * Draws one pass of the window: the emulated picture, its CRT overlay, rounded corners and the
 * light gun crosshair, with the ImGui interface on top. redraw fetches the newest frame, calls
 * draw_picture, then runs the interface and presents. draw_picture stores its placement in
 * picture_layout, which the crosshair needs to tell whether the pointer is over the picture. The
 * remaining methods decide which port has the mouse, when the menu shows and whether the interface
 * claims an event.
 */
#include <cmath>

#include <imgui.h>

#include "frontend/screen_image.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint8_t kind_lightgun = 4;

}  // namespace

// The result runs parallel to joystick_device_ids. An id missing from the table, or a missing
// table, gives 0, which mouse_port treats as a port without a device.
std::vector<std::uint8_t> WindowApp::port_device_kinds() const {
  std::vector<std::uint8_t> kinds;
  kinds.reserve(joystick_device_ids.size());
  for (const std::string& id : joystick_device_ids) {
    std::uint8_t kind = 0;
    if (joystick_table) {
      for (const JoystickDevice& device : joystick_table->devices) {
        if (device.id == id) {
          kind = static_cast<std::uint8_t>(device.device);
          break;
        }
      }
    }
    kinds.push_back(kind);
  }
  return kinds;
}

std::optional<std::uint32_t> WindowApp::mouse_port() const {
  const std::vector<std::uint8_t> kinds = port_device_kinds();
  // The two lists may differ in length, and a port returned here must be a valid index in both.
  const std::size_t n = std::min(joystick_ports.size(), kinds.size());
  const std::uint8_t setting = preferences.pointer.mouse_port;
  // Settings count ports from 1, so 2 means index 1. Setting 0 picks the first port with a device;
  // a setting beyond the last port gives none.
  if (setting >= 1 && setting <= n) return setting - 1u;
  if (setting == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (kinds[i] != 0) return static_cast<std::uint32_t>(i);
    }
  }
  return std::nullopt;
}

ScreenCrop WindowApp::screen_crop(std::uint32_t frame_width, std::uint32_t frame_height) const {
  return video.screen_crop(frame_width, frame_height, preferences.border, fullscreen);
}

void WindowApp::draw_picture(bool capture) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const bool bars = !chrome && !fullscreen;
  const VideoFrame* frame = session ? &session->frame_buffers.front_frame() : nullptr;
  const bool uploaded = frame && presenter.upload(renderer, *frame);
  if (uploaded) {
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    SDL_GetRenderOutputSize(renderer, &out_w, &out_h);
    SDL_GetWindowSize(window, &win_w, &win_h);
    // Output pixels per window unit, taken from the heights: 1440 over 720 gives 2. A window of
    // height 0 falls back to 1 instead of dividing by zero.
    const float density = win_h > 0 ? static_cast<float>(out_h) / static_cast<float>(win_h) : 1.0f;
    const SDL_FRect area = picture_area(out_w, out_h, density, bars, preferences.toolbar, preferences.status_bar);

    const std::uint32_t W = frame->width;
    const std::uint32_t H = frame->height;
    const ScreenCrop crop = screen_crop(W, H);
    const double aspect = display_aspect(preferences.aspect, frame->aspect, W, H, visible_rect(crop, W, H));
    const PicturePlacement placed =
        fit_video_rect(area, W, H, aspect, crop, static_cast<std::uint8_t>(preferences.scaling));
    presenter.draw(renderer, &placed.source, &placed.destination);

    // The overlay is built from the number of frame lines shown and the height they cover in
    // output pixels, so it follows the crop as well as the scaling.
    const long lines_rounded = std::lround(placed.source.h);
    const int lines = lines_rounded < 0 ? static_cast<int>(H) : static_cast<int>(lines_rounded);
    const int height = static_cast<int>(std::lround(placed.destination.h));
    if (crt_overlay && crt_overlay->mode != 0 && height > 0) {
      crt_overlay->build(renderer, height, lines);
      if (crt_overlay->texture) SDL_RenderTexture(renderer, crt_overlay->texture, nullptr, &placed.destination);
    }
    // Must be stored before the corners and the crosshair are drawn, as both read it. When no
    // frame was uploaded, the previous layout stays.
    picture_layout = PictureLayout{placed.source, placed.destination, density, W, H};
  }
  // The capture comes before the corner mask and the crosshair, so neither appears in it. It also
  // runs without a frame, when only the cleared background has been drawn.
  if (capture) capture_final();
  if (!uploaded) return;
  if (preferences.rounded_corners && fullscreen) corner_mask.draw(renderer, picture_layout.destination);
  draw_light_gun_crosshair();
}

void WindowApp::draw_light_gun_crosshair() {
  const std::optional<std::uint32_t> port = mouse_port();
  const std::vector<std::uint8_t> kinds = port_device_kinds();
  const bool light_gun = port && *port < kinds.size() && kinds[*port] == kind_lightgun;
  const bool drawn_wants_mouse = ui_wants_mouse();
  const bool wanted =
      light_gun && !input.mouse_captured() && window && SDL_GetMouseFocus() == window && !drawn_wants_mouse;
  if (wanted) {
    float x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    // SDL reports the pointer in window coordinates while the layout is in output pixels. At
    // density 2, a pointer at 100 is at 200 in the picture's terms.
    const float mx = x * picture_layout.density;
    const float my = y * picture_layout.density;
    if (config::window_to_screen_pixel(picture_layout.mapping(), mx, my, picture_layout.frame_width,
                                       picture_layout.frame_height)) {
      // SDL returns true on success, so the flag is set only when the cursor was really hidden.
      if (!cursor_hidden) cursor_hidden = SDL_HideCursor();
      draw_crosshair(renderer, mx, my);
      return;
    }
  }
  // A failed call leaves the flag set, so the next draw tries again. The flag also keeps this from
  // showing a cursor hidden elsewhere.
  if (cursor_hidden) cursor_hidden = !SDL_ShowCursor();
}

// The black arms are drawn first, one pixel right and down, as a shadow that keeps the white ones
// visible on a bright picture. The white arms run from 3 to 12 pixels off the centre, leaving the
// target itself uncovered.
void draw_crosshair(SDL_Renderer* renderer, float mx, float my) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderLine(renderer, mx - 11, my + 1, mx - 2, my + 1);
  SDL_RenderLine(renderer, mx + 4, my + 1, mx + 13, my + 1);
  SDL_RenderLine(renderer, mx + 1, my - 11, mx + 1, my - 2);
  SDL_RenderLine(renderer, mx + 1, my + 4, mx + 1, my + 13);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderLine(renderer, mx - 12, my, mx - 3, my);
  SDL_RenderLine(renderer, mx + 3, my, mx + 12, my);
  SDL_RenderLine(renderer, mx, my - 12, mx, my - 3);
  SDL_RenderLine(renderer, mx, my + 3, mx, my + 12);
}

MenuMode WindowApp::menu_mode() const {
  if (chrome) return MenuMode::hidden;
  if (!fullscreen) return MenuMode::full;
  if (fullscreen_menu_shown) return MenuMode::menu_only;
  float x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  // In fullscreen, the menu appears while the pointer is within 4 units of the top edge.
  return y <= 4.0f ? MenuMode::menu_only : MenuMode::hidden;
}

namespace {

// ImGui's capture wishes, read in the drawn interface's own context.
struct CaptureWishes {
  bool mouse = false;
  bool keyboard = false;
};

// ImGui's calls act on one current context, so the previous one is put back before returning. An
// interface that is not ready wants nothing.
CaptureWishes capture_wishes(const ImGuiUi& ui) {
  if (!ui.ready()) return {};
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ui.context());
  const ImGuiIO& io = ImGui::GetIO();
  const CaptureWishes wishes{io.WantCaptureMouse, io.WantCaptureKeyboard};
  ImGui::SetCurrentContext(previous);
  return wishes;
}

}  // namespace

// The drawn interface owns the mouse while it is over one of its windows.
bool WindowApp::ui_wants_mouse() const { return ui && capture_wishes(*ui).mouse; }
bool WindowApp::ui_wants_keyboard() const { return ui && capture_wishes(*ui).keyboard; }

// The interface is handed the event whether or not it claims it. True means it wants that sort of
// input; event types outside the two groups are never claimed, though they were processed.
bool WindowApp::ui_takes_event(const SDL_Event& event) {
  if (!ui || !ui->ready()) return false;
  ui->process_event(event);
  const CaptureWishes wishes = capture_wishes(*ui);
  switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL: return wishes.mouse;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
    case SDL_EVENT_TEXT_INPUT: return wishes.keyboard;
    default: return false;
  }
}

void WindowApp::redraw() {
  // The flag stops a nested call, which would start a second interface frame inside the one still
  // open.
  if (in_ui_frame || !session || !ui || !renderer) return;
  in_ui_frame = true;
  session->frame_buffers.take_newest();
  draw_picture(false);
  // Runs after the picture so that the interface lies on top. Its requests are only gathered here,
  // not carried out.
  pending_requests.merge(ui->frame(build_ui_model(), menu_mode()));
  SDL_RenderPresent(renderer);
  in_ui_frame = false;
}

}  // namespace plena::frontend
