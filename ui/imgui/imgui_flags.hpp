#pragma once

#include "imgui.h"

namespace plena::frontend {

// The toolbar's and the status bar's windows: fixed, untitled, never focused or saved, so
// they stay under every tool window.
inline constexpr ImGuiWindowFlags bar_window_flags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavInputs |
    ImGuiWindowFlags_NoNavFocus;
static_assert(bar_window_flags == 0x3313F);

// The scrolling lists of the tool windows: striped rows inside all four borders.
inline constexpr ImGuiTableFlags list_table_flags =
    ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders;
static_assert(list_table_flags == 0x20007C0);

}  // namespace plena::frontend
