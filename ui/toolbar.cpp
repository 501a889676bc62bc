/*
 * Builds the toolbar's items afresh from one UiModel, so each call shows the state that model
 * holds. Every button takes its icon, text and enabled state from the model or a constant, while
 * its tooltip's key chord is looked up through window_actions by command. The volume slider comes
 * last, with its text and value both from volume_percent. Nothing is kept between calls.
 */
#include <algorithm>
#include <cmath>

#include "defs/ui_language.hpp"
#include "ui/bars.hpp"
#include "ui/menu_command.hpp"
#include "ui/menu_items.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

using C = MenuCommand;

}  // namespace

std::int32_t volume_percent(float volume) {
  // The clamp can't catch these: lround has no defined result for NaN or infinity. Finite values
  // out of range are clamped, so -0.2 gives 0 and 1.5 gives 100.
  if (!std::isfinite(volume)) return 0;
  // lround takes halves away from zero: 0.125 is 13.
  return static_cast<std::int32_t>(std::clamp(std::lround(double{volume} * 100.0), 0L, 100L));
}

std::string toolbar_tooltip(const UiModel& model, UiText text, std::optional<config::HotkeyAction> action,
                            config::ScancodeNameFn names) {
  std::string label(ui_text(text));
  if (!action) return label;
  const auto chord = menu_items::shortcut(model.preferences, *action, names);
  return chord.empty() ? label : format_text("{} ({})", label, chord);
}

std::vector<ToolbarItem> build_toolbar(const UiModel& model, config::ScancodeNameFn names) {
  // A button's text may differ from its command's menu label; its program key does not.
  const auto button = [&](std::uint8_t icon, UiText text, C kind, bool enabled, bool group) {
    // The chord follows the command, not the text, so the resume button still shows the pause key.
    // The final 0 is the value only the slider uses.
    return ToolbarItem{ToolbarItemType::button,
                       icon,
                       toolbar_tooltip(model, text, window_action(kind).hotkey, names),
                       static_cast<std::uint8_t>(kind),
                       enabled,
                       group,
                       0};
  };
  // Slots count from 1 but slot_used from 0, so an unclamped 0 would wrap the index below; 0 is
  // taken as slot 1, and 12 as slot 9.
  const auto slot = std::clamp<std::uint32_t>(model.state_slot, 1, state_slot_count);
  const bool paused = model.paused;
  const bool muted = model.preferences.muted;
  const auto volume = volume_percent(model.preferences.volume);

  return {
      button(0, UiText::open, C::open, true, false),
      button(8, UiText::tape_recorder, C::tape_recorder, model.tape.has_value(), false),
      button(1, UiText::save_state, C::save_state, true, true),
      button(2, UiText::load_state, C::load_state, model.slot_used[slot - 1], false),
      button(3, UiText::reset, C::reset, true, true),
      button(paused ? 5 : 4, paused ? UiText::resume : UiText::pause, C::pause, true, false),
      button(6, UiText::hardware, C::hardware, true, true),
      button(11, UiText::picture_settings, C::picture_settings, true, false),
      button(7, UiText::screenshot, C::screenshot, true, false),
      button(muted ? 10 : 9, muted ? UiText::unmute : UiText::mute, C::toggle_mute, true, true),
      ToolbarItem{ToolbarItemType::slider, 9, format_text(ui_text(UiText::volume), volume),
                  static_cast<std::uint8_t>(C::set_volume), true, false, volume},
  };
}

}  // namespace plena::frontend
