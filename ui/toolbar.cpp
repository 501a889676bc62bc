#include <algorithm>
#include <cmath>

#include "config/hotkey_text.hpp"
#include "defs/ui_language.hpp"
#include "ui/bars.hpp"
#include "ui/menu_command.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

using C = MenuCommand;
using A = config::HotkeyAction;

}  // namespace

std::int32_t volume_percent(float volume) {
  if (!std::isfinite(volume)) return 0;
  // lround takes halves away from zero: 0.125 is 13.
  return static_cast<std::int32_t>(std::clamp(std::lround(double{volume} * 100.0), 0L, 100L));
}

std::string toolbar_tooltip(const UiModel& model, UiText text, std::optional<config::HotkeyAction> action,
                            config::ScancodeNameFn names) {
  std::string label(ui_text(text));
  if (!action) return label;
  const auto index = static_cast<std::size_t>(*action);
  const auto& chords = model.preferences.shortcuts.chords;
  if (index >= chords.size() || chords[index].scancode == 0) return label;
  const auto chord = config::chord_text(chords[index], names);
  return chord.empty() ? label : format_text("{} ({})", label, chord);
}

std::vector<ToolbarItem> build_toolbar(const UiModel& model, config::ScancodeNameFn names) {
  const auto button = [&](std::uint8_t icon, UiText text, std::optional<A> action, C kind, bool enabled, bool group) {
    return ToolbarItem{ToolbarItemType::button,
                       icon,
                       toolbar_tooltip(model, text, action, names),
                       static_cast<std::uint8_t>(kind),
                       enabled,
                       group,
                       0};
  };
  const auto slot = std::clamp<std::uint32_t>(model.state_slot, 1, state_slot_count);
  const bool paused = model.paused;
  const bool muted = model.preferences.muted;
  const auto volume = volume_percent(model.preferences.volume);

  return {
      button(0, UiText::open, A::open, C::open, true, false),
      button(8, UiText::tape_recorder, std::nullopt, C::tape_recorder, model.tape.has_value(), false),
      button(1, UiText::save_state, A::save_state, C::save_state, true, true),
      button(2, UiText::load_state, A::load_state, C::load_state, model.slot_used[slot - 1], false),
      button(3, UiText::reset, A::reset, C::reset, true, true),
      button(paused ? 5 : 4, paused ? UiText::resume : UiText::pause, A::pause, C::pause, true, false),
      button(6, UiText::hardware, std::nullopt, C::hardware, true, true),
      button(11, UiText::picture_settings, std::nullopt, C::picture_settings, true, false),
      button(7, UiText::screenshot, A::screenshot, C::screenshot, true, false),
      button(muted ? 10 : 9, muted ? UiText::unmute : UiText::mute, A::mute, C::toggle_mute, true, true),
      ToolbarItem{ToolbarItemType::slider, 9, format_text(ui_text(UiText::volume), volume),
                  static_cast<std::uint8_t>(C::set_volume), true, false, volume},
  };
}

}  // namespace plena::frontend
