/*
 * Makes the single items that the menu builders assemble, and fills in their shortcut texts.
 * action and choice look up a label and hand it to labelled_action, which sets the fields.
 * Shortcuts come in a later pass, show_hotkeys, run over items already built.
 */
#include "ui/menu_items.hpp"

#include <utility>

#include "config/hotkey_text.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend::menu_items {

MenuItem action(MenuCommand command, std::uint32_t index, bool enabled, bool checked) {
  // A command labelled item by item has no text of its own: asking for one is a mistake
  // the menu tests meet at once.
  return labelled_action(std::string(ui_text(window_action(command).text.value())), command, index, enabled, checked);
}

MenuItem choice(UiText text, MenuCommand command, std::uint32_t index, bool checked) {
  return labelled_action(std::string(ui_text(text)), command, index, true, checked);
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
  // The action's number is its place in chords. A number past the end and a chord with scancode 0
  // both give an empty text.
  const auto index = static_cast<std::size_t>(action);
  if (index >= preferences.shortcuts.chords.size()) return {};
  const auto& chord = preferences.shortcuts.chords[index];
  return chord.scancode != 0 ? config::chord_text(chord, names) : std::string();
}

void show_hotkeys(std::span<MenuItem> items, const config::UiPreferences& preferences, config::ScancodeNameFn names) {
  for (auto& item : items) {
    // A submenu passes the work on to its children and is then skipped by the next test, so its
    // own shortcut stays as it was.
    if (item.type == MenuItemType::submenu) show_hotkeys(item.children, preferences, names);
    if (item.type != MenuItemType::action) continue;
    // Replaces any earlier text, even with an empty one when the key is unbound. A command without
    // a hotkey keeps what its builder wrote.
    if (const auto hotkey = window_action(item.command).hotkey) item.shortcut = shortcut(preferences, *hotkey, names);
  }
}

}  // namespace plena::frontend::menu_items
