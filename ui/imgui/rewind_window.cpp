/*
 * Shows the rewind points as a grid of thumbnails with their ages and returns the id of the one
 * picked by double-click or button. show() takes a list and makes one texture per entry, so points
 * and thumbnails share an index; rewind_window() then draws from them until a pick, Cancel or the
 * title bar's close box ends it. The textures belong to the state and are destroyed by release(),
 * which runs before a new list is taken, on a call with the window closed and in the destructor.
 */
#include "ui/imgui/rewind_window.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "imgui.h"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/imgui/window_placement.hpp"
#include "ui/status_texts.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr float cell_margin = 12;
constexpr float band_top = 6;

SDL_Texture* thumbnail_texture(SDL_Renderer* renderer, const Thumbnail& picture) {
  // Widened to 64 bits so that the product compared with the pixel count below cannot wrap: 65536
  // by 65536 would come to 0 in 32 bits.
  const std::uint64_t width = picture.width;
  const std::uint64_t height = picture.height;
  // Past the int range SDL takes, or not matching its pixels: no picture rather than a bad read.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF / 4 || height > 0x7FFFFFFF ||
      picture.pixels.size() != width * height) {
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC,
                                           static_cast<int>(width), static_cast<int>(height));
  if (texture == nullptr) return nullptr;
  // The pitch is in bytes, four per pixel, so a row of 160 pixels is 640; the width limit above
  // keeps it within an int.
  if (!SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), static_cast<int>(width * 4))) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  return texture;
}

ImTextureRef texture_ref(SDL_Texture* texture) {
  return ImTextureRef(static_cast<ImTextureID>(reinterpret_cast<std::uintptr_t>(texture)));
}

}  // namespace

RewindWindowState::~RewindWindowState() { release(); }

// Must run while the renderer that made the textures still exists, since SDL frees a renderer's
// textures along with it.
void RewindWindowState::release() {
  for (SDL_Texture* texture : thumbnails) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
  thumbnails.clear();
  points.clear();
}

void RewindWindowState::show(SDL_Renderer* renderer, std::vector<RewindListEntry> list) {
  release();
  points = std::move(list);
  thumbnails.reserve(points.size());
  // A picture that could not be made keeps its place as a null, so the indexes still match.
  for (const auto& point : points) thumbnails.push_back(thumbnail_texture(renderer, point.thumbnail));
  selected = 0;
  open = true;
}

RewindWindowResult ImGuiUi::rewind_window(RewindWindowState& state) {
  RewindWindowResult result;
  // Textures are freed on a call after closing, not in the closing frame itself, whose draw list
  // still refers to them.
  if (!state.open) {
    state.release();
    return result;
  }
  bool closing = false;
  const auto close = [&] {
    if (closing) return;
    closing = true;
    result.closed = true;
  };

  place_tool_window(600.0f, 420.0f, nullptr);
  const auto title = format_text("{}###rewind", ui_text(UiText::step_back_title));
  bool keep_open = true;
  if (ImGui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    ImGui::TextWrapped("%s", std::string(ui_text(UiText::step_back_hint)).c_str());
    if (ImGui::BeginChild("##points", ImVec2(0, -ImGui::GetFrameHeightWithSpacing()), ImGuiChildFlags_Borders)) {
      if (state.points.empty()) ImGui::TextWrapped("%s", std::string(ui_text(UiText::step_back_no_points)).c_str());
      std::uint32_t widest = 1;
      std::uint32_t tallest = 1;
      for (const auto& point : state.points) {
        widest = std::max(widest, point.thumbnail.width);
        tallest = std::max(tallest, point.thumbnail.height);
      }
      const auto& style = ImGui::GetStyle();
      const ImVec2 cell(static_cast<float>(widest) + cell_margin,
                        ImGui::GetTextLineHeightWithSpacing() + static_cast<float>(tallest) + cell_margin);
      const float available = ImGui::GetContentRegionAvail().x;
      // A row of n cells needs n widths and n - 1 gaps, so one gap is added to the space before
      // dividing: 560 wide with cells of 172 and gaps of 8 gives 568 / 180, three columns. The
      // minimum of one keeps the modulo below from dividing by zero.
      const auto columns = std::max<std::uint64_t>(
          1, static_cast<std::uint64_t>((available + style.ItemSpacing.x) / (style.ItemSpacing.x + cell.x)));
      auto* list = ImGui::GetWindowDrawList();
      for (std::uint64_t i = 0; i < state.points.size(); ++i) {
        const auto& point = state.points[i];
        if (i % columns != 0) ImGui::SameLine();
        const auto age = format_age(point.age);
        // Read before the Selectable moves the cursor on; picture and age are then painted over it
        // from this corner.
        const ImVec2 top_left = ImGui::GetCursorScreenPos();
        const auto label = fmt::format("##point{}", point.id);
        if (ImGui::Selectable(label.c_str(), i == state.selected, ImGuiSelectableFlags_AllowDoubleClick, cell)) {
          state.selected = i;
          if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            result.point = point.id;
            close();
          }
        }
        if (SDL_Texture* texture = state.thumbnails[i]; texture != nullptr) {
          const float w = static_cast<float>(point.thumbnail.width);
          const float h = static_cast<float>(point.thumbnail.height);
          // Bottom-aligned on one band, so pictures of other sizes share a baseline.
          const ImVec2 at(top_left.x + (cell.x - w) / 2.0f, top_left.y + band_top + static_cast<float>(tallest) - h);
          list->AddImage(texture_ref(texture), at, ImVec2(at.x + w, at.y + h));
        }
        const ImVec2 text_size = ImGui::CalcTextSize(age.c_str());
        list->AddText(ImVec2(top_left.x + (cell.x - text_size.x) / 2.0f,
                             top_left.y + band_top + static_cast<float>(tallest) + style.ItemSpacing.y / 2.0f),
                      ImGui::GetColorU32(ImGuiCol_Text), age.c_str());
      }
    }
    ImGui::EndChild();
    ImGui::BeginDisabled(state.points.empty());
    if (ImGui::Button(window_label(UiText::step_back_go_back_here, "rewind").c_str()) &&
        state.selected < state.points.size()) {
      result.point = state.points[state.selected].id;
      close();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button(window_label(UiText::chooser_cancel, "rewind").c_str())) {
      result.point.reset();
      close();
    }
  }
  ImGui::End();
  if (!keep_open) {
    // A pick made in the same frame stands; closing by the title bar alone returns no point.
    if (!closing) {
      result.point.reset();
      result.closed = true;
    }
    state.open = false;
  } else if (closing) {
    state.open = false;
  }
  return result;
}

}  // namespace plena::frontend
