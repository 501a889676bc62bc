#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/hotkey_bindings.hpp"
#include "config/key_names.hpp"
#include "data/ui_text.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend {

enum class ToolbarItemType : std::uint8_t { button = 0, slider = 1 };

// One toolbar control. A button sends `kind` with index 0, the slider its new position.
struct ToolbarItem {
  ToolbarItemType type = ToolbarItemType::button;
  std::uint8_t icon = 0;
  std::string tooltip;
  std::uint8_t kind = 0;  // a MenuCommand
  bool enabled = true;
  bool separator_before = false;
  std::int32_t value = 0;  // the slider's position 0..100

  bool operator==(const ToolbarItem&) const = default;
};

// One part of the status bar; only the first fills the width the others leave.
struct StatusPart {
  std::string text;
  std::uint8_t icon = 0;
  bool has_icon = false;
  bool fills = false;
  // A message of the moment, not the standing name of the machine and its file.
  bool message = false;

  bool operator==(const StatusPart&) const = default;
};

// The volume slider's position 0..100 for a volume 0..1, halves away from zero.
std::int32_t volume_percent(float volume);

// Always eleven items in five groups.
std::vector<ToolbarItem> build_toolbar(const UiModel& model, config::ScancodeNameFn names = config::sdl_scancode_name);

// The label of `text`, with the bound chord of `action` in parentheses.
std::string toolbar_tooltip(const UiModel& model, UiText text, std::optional<config::HotkeyAction> action,
                            config::ScancodeNameFn names = config::sdl_scancode_name);

std::vector<StatusPart> build_status_parts(const UiModel& model);

// `text` as it fits in `width` by `measure`: whole when it fits, else its start and its end
// around "...", the end given what the start leaves. A message reads "what failed: path:
// why", so the cut falls in the path and both what failed and why stay readable.
std::string fit_keeping_both_ends(std::string_view text, float width,
                                  const std::function<float(std::string_view)>& measure);

// The full-screen indicators: the machine's activity on one line, the fresh message on
// the next; either may be missing.
std::vector<std::string> status_line_text(const UiModel& model);

}  // namespace plena::frontend
