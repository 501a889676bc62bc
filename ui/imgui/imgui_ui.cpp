/*
 * Owns the ImGui context and runs the interface's frame. The constructor creates the context, sets
 * its style and starts the platform and then the renderer back end; events and frames are ignored
 * unless both started. A frame draws the bars, overlays and open windows, then hands the draw data
 * to the SDL renderer. Requests from the menu and the toolbar are returned to the caller, while
 * those of the tool windows gather in the pending members until they are taken.
 */
#include "ui/imgui/imgui_ui.hpp"

#include <algorithm>

#include "imgui.h"
#include "imgui_impl_sdl3.h"
#include "imgui_impl_sdlrenderer3.h"
#include "imgui_internal.h"
#include "ui/imgui/chrome_bars.hpp"
#include "ui/imgui/context_scope.hpp"
#include "ui/imgui/imgui_messages.hpp"
#include "ui/input_window_texts.hpp"

namespace plena::frontend {

namespace {

// Writes to the style of the current context, so the new context must be made current first.
void apply_style() {
  ImGui::StyleColorsLight();
  auto& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.WindowBorderSize = 1;
  style.ChildRounding = 0;
  style.FrameRounding = 0;
  style.FrameBorderSize = 1;
  style.PopupRounding = 0;
  style.PopupBorderSize = 1;
  style.ScrollbarRounding = 0;
  style.GrabRounding = 0;
  style.TabRounding = 0;
  style.FramePadding = ImVec2(4, 3);

  auto* colours = style.Colors;
  colours[ImGuiCol_Text] = ImVec4(0.0f, 0.0f, 0.0f, 1.0f);
  colours[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
  colours[ImGuiCol_PopupBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
  colours[ImGuiCol_MenuBarBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
  colours[ImGuiCol_Border] = ImVec4(0.68f, 0.68f, 0.68f, 1.0f);
  colours[ImGuiCol_Header] = ImVec4(0.80f, 0.91f, 0.99f, 1.0f);
  colours[ImGuiCol_HeaderHovered] = ImVec4(0.80f, 0.91f, 0.99f, 1.0f);
  colours[ImGuiCol_HeaderActive] = ImVec4(0.60f, 0.82f, 0.97f, 1.0f);
  colours[ImGuiCol_Button] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
  colours[ImGuiCol_ButtonHovered] = ImVec4(0.80f, 0.91f, 0.99f, 1.0f);
  colours[ImGuiCol_ButtonActive] = ImVec4(0.60f, 0.82f, 0.97f, 1.0f);
  colours[ImGuiCol_FrameBg] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

// A tool window opens inside the work area, clear of the menu, the toolbar and the status
// bar, wherever it was left before: in the small window of the start-up chooser, or in a
// window that has since changed its size. Once open it goes where the user moves it.
void keep_opening_windows_in_work_area() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 low = viewport->WorkPos;
  const ImVec2 high(low.x + viewport->WorkSize.x, low.y + viewport->WorkSize.y);
  // Windows that cannot be moved are left out as well, which keeps the bars where they are placed.
  constexpr ImGuiWindowFlags not_tools =
      ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup | ImGuiWindowFlags_NoMove;
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    // Only the frame in which a window appears counts; later frames would undo the user's own
    // moves.
    if (!window->Active || !window->Appearing || (window->Flags & not_tools) != 0) continue;
    // The size is cut before the position, so the upper limit of the clamp never falls below the
    // lower one. In a work area from 0 to 640, a window 700 wide at 500 becomes 640 wide and moves
    // to 0.
    const ImVec2 size(std::min(window->Size.x, high.x - low.x), std::min(window->Size.y, high.y - low.y));
    const ImVec2 pos(std::clamp(window->Pos.x, low.x, high.x - size.x),
                     std::clamp(window->Pos.y, low.y, high.y - size.y));
    if (size.x != window->Size.x || size.y != window->Size.y) ImGui::SetWindowSize(window, size, ImGuiCond_Always);
    if (pos.x != window->Pos.x || pos.y != window->Pos.y) ImGui::SetWindowPos(window, pos, ImGuiCond_Always);
  }
}

}  // namespace

ImGuiUi::ImGuiUi(SDL_Window* window, SDL_Renderer* renderer, Logger& logger, ImGuiBackendStarts starts)
    : renderer_(renderer) {
  picker_state.only_complete = true;
  picker_state.scope = ConfigScope::system;
  input_state.open = false;
  IMGUI_CHECKVERSION();
  ContextScope scope(nullptr);
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);

  auto& io = ImGui::GetIO();
  // Without a file name ImGui neither reads nor writes its settings file.
  io.IniFilename = nullptr;
  ImFontConfig font;
  font.SizePixels = 13.0f;  // the size of the built-in pixel font
  io.Fonts->AddFontDefault(&font);
  apply_style();

  const auto platform = starts.platform != nullptr ? starts.platform : ImGui_ImplSDL3_InitForSDLRenderer;
  const auto renderer_start = starts.renderer != nullptr ? starts.renderer : ImGui_ImplSDLRenderer3_Init;
  platform_ready_ = platform(window, renderer);
  if (!platform_ready_) {
    logger.log_text(LogLevel::warn, msg_platform_start_failed);
    // The renderer back end is not started either, so ready() stays false and the object inert.
    return;
  }
  renderer_ready_ = renderer_start(renderer);
  if (!renderer_ready_) logger.log_text(LogLevel::warn, msg_renderer_start_failed);
}

// Only the back ends that started are shut down, in the reverse order of their start and with
// their context current. The SDL renderer must still exist here, because the back end and the
// banner hold textures of it.
ImGuiUi::~ImGuiUi() {
  {
    ContextScope scope(context_);
    if (renderer_ready_) ImGui_ImplSDLRenderer3_Shutdown();
    if (platform_ready_) ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext(context_);
  }
  if (about_banner_ != nullptr) SDL_DestroyTexture(about_banner_);
}

bool ImGuiUi::process_event(const SDL_Event& event) {
  if (!ready()) return false;
  ContextScope scope(context_);
  return ImGui_ImplSDL3_ProcessEvent(&event);
}

UiRequests ImGuiUi::frame(const UiModel& model, ChromeMode mode) {
  UiRequests result;
  if (!ready()) return result;
  ContextScope scope(context_);
  // Both back ends go first: ImGui's own NewFrame uses the display size, time and input they
  // supply.
  ImGui_ImplSDLRenderer3_NewFrame();
  ImGui_ImplSDL3_NewFrame();
  ImGui::NewFrame();
  // Esc closes an open menu or list of choices, as it does a native one; without keyboard
  // navigation ImGui would leave it open, and the next click on another menu's title would
  // only close the menu the pointer had opened there.
  if (ImGui::IsKeyPressed(ImGuiKey_Escape, false) && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
    ImGui::ClosePopupsExceptModals();
  }

  if (mode != ChromeMode::hidden) draw_menu_bar(model, result);
  if (mode == ChromeMode::full) {
    if (model.preferences.toolbar) draw_toolbar(build_toolbar(model), model, result);
    if (model.preferences.status_bar) draw_status_bar(build_status_parts(model));
  }
  draw_fps_overlay(model, mode);
  draw_indicators_overlay(model);
  if (keys_open) draw_keys_window(model);
  if (about_open) draw_about_box(model);

  // A choice is stored only when there is one, so a frame without an answer does not wipe an
  // earlier one that is still waiting.
  if (auto choice = machine_picker(picker_state)) pending_machine = std::move(choice);
  if (auto settings = input_window(input_state)) assign_input_settings(pending_input, std::move(*settings));
  // The result of a window that is still open is dropped; only a closing one is kept.
  if (auto rewind = rewind_window(rewind_state); rewind.closed) pending_rewind = rewind;
  pending_tape.merge(tape_recorder_window(tape_state));
  pending_picture.merge(picture_window(picture_state));
  pending_basic.merge(basic_program_window(basic_state));
  merge_cheats_requests(pending_cheats, draw_cheats_window(cheats_state));
  // Runs after every window has begun, when its Appearing flag and size are known, and before
  // Render, so that the correction still belongs to this frame.
  keep_opening_windows_in_work_area();

  ImGui::Render();
  ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer_);
  return result;
}

}  // namespace plena::frontend
