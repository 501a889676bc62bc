#include <imgui.h>

#include "frontend/screen_image.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint8_t kind_lightgun = 4;

}  // namespace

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
  const std::size_t n = std::min(joystick_ports.size(), kinds.size());
  const std::uint8_t setting = preferences.pointer.mouse_port;
  if (setting >= 1 && setting <= n) return setting - 1u;
  if (setting == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (kinds[i] != 0) return static_cast<std::uint32_t>(i);
    }
  }
  return std::nullopt;
}

void WindowApp::draw_picture(bool capture) {
  const VideoFrame* frame = session ? &session->frame_buffers.front_frame() : nullptr;
  if (!host_window_.draw_picture(frame, preferences, capture)) return;
  const std::optional<std::uint32_t> port = mouse_port();
  const std::vector<std::uint8_t> kinds = port_device_kinds();
  const bool light_gun = port && *port < kinds.size() && kinds[*port] == kind_lightgun;
  const bool drawn_wants_mouse = ui_wants_mouse();
  if (light_gun && !input.mouse_captured() && !drawn_wants_mouse && host_window_.draw_crosshair_at_mouse()) {
    if (!cursor_hidden) cursor_hidden = SDL_HideCursor();
    return;
  }
  if (cursor_hidden) cursor_hidden = !SDL_ShowCursor();
}

namespace {

// ImGui's capture wishes, read in the drawn interface's own context.
struct CaptureWishes {
  bool mouse = false;
  bool keyboard = false;
};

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
  if (in_ui_frame || !session || !ui || !host_window_.renderer()) return;
  in_ui_frame = true;
  session->frame_buffers.take_newest();
  draw_picture(false);
  answers.park_requests(ui->frame(build_ui_model(), host_window_.menu_mode()));
  host_window_.present();
  in_ui_frame = false;
}

}  // namespace plena::frontend
