#include "ui/menu_items.hpp"

#include <utility>

#include "config/hotkey_text.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend::menu_items {

MenuItem action(UiText text, MenuCommand command, std::uint32_t index, bool enabled, bool checked) {
  return labelled_action(std::string(ui_text(text)), command, index, enabled, checked);
}

MenuItem labelled_action(std::string label, MenuCommand command, std::uint32_t index, bool enabled, bool checked) {
  MenuItem item;
  item.type = MenuItemType::action;
  item.label = std::move(label);
  item.command = command;
  item.index = index;
  item.enabled = enabled;
  item.checked = checked;
  return item;
}

MenuItem separator() {
  MenuItem item;
  item.type = MenuItemType::separator;
  return item;
}

MenuItem submenu(std::string label, std::vector<MenuItem> children, bool enabled) {
  MenuItem item;
  item.type = MenuItemType::submenu;
  item.label = std::move(label);
  item.enabled = enabled;
  item.children = std::move(children);
  return item;
}

std::string shortcut(const config::UiPreferences& preferences, config::HotkeyAction action,
                     config::ScancodeNameFn names) {
  const auto index = static_cast<std::size_t>(action);
  if (index >= preferences.shortcuts.chords.size()) return {};
  const auto& chord = preferences.shortcuts.chords[index];
  return chord.scancode != 0 ? config::chord_text(chord, names) : std::string();
}

}  // namespace plena::frontend::menu_items
