/*
 * Plays the user in front of a drawn ImGui interface: it feeds in mouse, key and text events,
 * draws frames, and reads back the items and pixels that result. Drawing a frame empties the item
 * log and hangs it on the ImGui context again, so lookups by label see the latest frame only.
 * Clicks and drags look an item up in the frame before, then alternate events with frames. So a
 * frame must be drawn before the first click by label, and ok() must hold before other calls,
 * which use the window, renderer and interface unchecked.
 */
#include "support/imgui_driver.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_impl_sdl3.h"
#include "imgui_impl_sdlrenderer3.h"
#include "imgui_internal.h"

namespace plena::test {

ImGuiDriver::ImGuiDriver(Logger logger, frontend::ImGuiBackendStarts starts)
    : ImGuiDriver(Size{}, std::move(logger), starts) {}

// Stops at the first step that fails and keeps SDL's message; the interface pointer then stays
// null, which is what ok() tests.
ImGuiDriver::ImGuiDriver(Size size, Logger logger, frontend::ImGuiBackendStarts starts)
    : size_(size), logger_(std::move(logger)), starts_(starts) {
  // SDL_Init picks the video driver, so the hint has to be set before it.
  if (std::getenv("SDL_VIDEO_DRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
  if (!SDL_Init(SDL_INIT_VIDEO)) {
    error_ = SDL_GetError();
    return;
  }
  window_ = SDL_CreateWindow("plenumbra", size_.width, size_.height, 0);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, SDL_SOFTWARE_RENDERER);
  // One check covers both steps: without a window no renderer is tried, and SDL's message is still
  // that of the window.
  if (renderer_ == nullptr) {
    error_ = SDL_GetError();
    return;
  }
  ui_ = std::make_unique<frontend::ImGuiUi>(window_, renderer_, logger_, starts_);
}

ImGuiDriver::~ImGuiDriver() {
  // The interface was built on the renderer and the window, so it goes first, then the renderer,
  // then its window, and SDL itself last.
  ui_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void ImGuiDriver::replace_ui() {
  auto next = std::make_unique<frontend::ImGuiUi>(window_, renderer_, logger_, starts_);
  // After the swap `next` holds the old interface, so the reset destroys that one. The new context
  // gets the item log at the next frame.
  std::swap(ui_, next);
  next.reset();
}

void ImGuiDriver::start_recording() {
  items_.items.clear();
  // Set for each frame because replace_ui() may have brought a new context. Without a context the
  // log just stays empty.
  if (auto* context = ui_->context(); context != nullptr) {
    context->TestEngine = &items_;
    context->TestEngineHookItems = true;
  }
}

frontend::UiRequests ImGuiDriver::frame(const frontend::UiModel& model, Mode mode) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  start_recording();
  return ui_->frame(model, mode);
}

void ImGuiDriver::raw_frame(const std::function<void()>& draw) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  start_recording();
  // The caller's current context, which may be null, is put back at the end, so a raw frame does
  // not disturb other ImGui users.
  auto* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ui_->context());
  // The back ends go before ImGui::NewFrame(), which needs the display size, time and input they
  // supply.
  ImGui_ImplSDLRenderer3_NewFrame();
  ImGui_ImplSDL3_NewFrame();
  ImGui::NewFrame();
  draw();
  ImGui::Render();
  ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer_);
  ImGui::SetCurrentContext(previous);
}

// If several items share the label, the first in the log's own order is returned, which need not
// be the topmost; find_all() sorts by place.
std::optional<frontend::LoggedItem> ImGuiDriver::find(std::string_view label) const {
  for (const auto& [id, item] : items_.items) {
    if (item.label == label) return item;
  }
  return std::nullopt;
}

std::optional<frontend::LoggedItem> ImGuiDriver::find_containing(std::string_view part) const {
  for (const auto& [id, item] : items_.items) {
    if (item.label.find(part) != std::string::npos) return item;
  }
  return std::nullopt;
}

std::vector<frontend::LoggedItem> ImGuiDriver::find_all(std::string_view label) const {
  std::vector<frontend::LoggedItem> found;
  for (const auto& [id, item] : items_.items) {
    if (item.label == label) found.push_back(item);
  }
  std::sort(found.begin(), found.end(), [](const frontend::LoggedItem& a, const frontend::LoggedItem& b) {
    // Top edge first, then left edge: an item at x 50, y 10 comes before one at x 5, y 30.
    return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0;
  });
  return found;
}

void ImGuiDriver::send(SDL_Event& event) { ui_->process_event(event); }

void ImGuiDriver::move_to(float x, float y) {
  // Remembered because button events carry a position too, and must agree with the last move.
  mouse_x_ = x;
  mouse_y_ = y;
  // On a real display the back end reads the pointer itself while the window has focus.
  SDL_WarpMouseInWindow(window_, x, y);
  SDL_Event event{};
  event.type = SDL_EVENT_MOUSE_MOTION;
  event.motion.windowID = SDL_GetWindowID(window_);
  event.motion.x = x;
  event.motion.y = y;
  send(event);
}

void ImGuiDriver::mouse_button(bool down, Uint8 button) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
  event.button.windowID = SDL_GetWindowID(window_);
  event.button.button = button;
  event.button.down = down;
  event.button.clicks = 1;
  event.button.x = mouse_x_;
  event.button.y = mouse_y_;
  send(event);
}

void ImGuiDriver::key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, SDL_Keymod mods) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
  event.key.windowID = SDL_GetWindowID(window_);
  event.key.scancode = scancode;
  event.key.key = keycode;
  event.key.mod = mods;
  event.key.down = down;
  send(event);
}

void ImGuiDriver::type_text(const char* text) {
  SDL_Event event{};
  event.type = SDL_EVENT_TEXT_INPUT;
  event.text.windowID = SDL_GetWindowID(window_);
  event.text.text = text;
  send(event);
}

frontend::UiRequests ImGuiDriver::click(std::string_view label, const frontend::UiModel& model, Mode mode) {
  frontend::UiRequests requests;
  const auto item = find(label);
  // The failure is not fatal: the test goes on with empty requests.
  if (!item) {
    ADD_FAILURE() << "no item labelled \"" << label << "\"";
    return requests;
  }
  // An item from (100, 40) to (180, 60) is clicked at (140, 50).
  return click_at((item->x0 + item->x1) / 2, (item->y0 + item->y1) / 2, model, mode);
}

// A frame follows each event, so ImGui sees the pointer over the item before the press, and the
// press before the release. Requests may come from any of the three frames, so all are merged.
frontend::UiRequests ImGuiDriver::click_at(float x, float y, const frontend::UiModel& model, Mode mode) {
  frontend::UiRequests requests;
  move_to(x, y);
  requests.merge(frame(model, mode));
  mouse_button(true);
  requests.merge(frame(model, mode));
  mouse_button(false);
  requests.merge(frame(model, mode));
  return requests;
}

frontend::UiRequests ImGuiDriver::drag(std::string_view label, float dx, float dy, const frontend::UiModel& model,
                                       Mode mode) {
  frontend::UiRequests requests;
  const auto item = find(label);
  if (!item) {
    ADD_FAILURE() << "no item labelled \"" << label << "\"";
    return requests;
  }
  const float x = (item->x0 + item->x1) / 2;
  const float y = (item->y0 + item->y1) / 2;
  move_to(x, y);
  requests.merge(frame(model, mode));
  mouse_button(true);
  requests.merge(frame(model, mode));
  constexpr int steps = 4;
  for (int i = 1; i <= steps; ++i) {
    // Each position is worked out from the start, not from the step before: a dx of 40 gives
    // offsets 10, 20, 30 and 40, so the last move lands on the full distance.
    move_to(x + dx * static_cast<float>(i) / steps, y + dy * static_cast<float>(i) / steps);
    requests.merge(frame(model, mode));
  }
  mouse_button(false);
  requests.merge(frame(model, mode));
  return requests;
}

// Null when reading or converting fails. The conversion gives pixel_at() the four-byte layout it
// relies on, whatever format the renderer uses.
frontend::OwnedSurface ImGuiDriver::read_pixels() const {
  frontend::OwnedSurface raw(SDL_RenderReadPixels(renderer_, nullptr));
  if (raw == nullptr) return nullptr;
  return frontend::OwnedSurface(SDL_ConvertSurface(raw.get(), SDL_PIXELFORMAT_XRGB8888));
}

// The surface must be XRGB8888 and the point inside it; neither is checked. Rows are stepped by
// pitch, which can exceed width * 4. A value of 0x00123456 gives r 0x12, g 0x34, b 0x56.
Rgb pixel_at(const SDL_Surface& surface, int x, int y) {
  Uint32 value = 0;
  std::memcpy(&value,
              static_cast<const Uint8*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch + x * 4, 4);
  return {static_cast<Uint8>(value >> 16), static_cast<Uint8>(value >> 8), static_cast<Uint8>(value)};
}

// Needs at least one pixel, since the top left one is read first as the colour to compare with.
// The X byte plays no part.
bool single_colour(const SDL_Surface& surface) {
  const auto first = pixel_at(surface, 0, 0);
  for (int y = 0; y < surface.h; ++y) {
    for (int x = 0; x < surface.w; ++x) {
      if (!(pixel_at(surface, x, y) == first)) return false;
    }
  }
  return true;
}

}  // namespace plena::test
