#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/hotkey_bindings.hpp"
#include "config/key_names.hpp"
#include "config/ui_preferences.hpp"
#include "data/ui_text.hpp"
#include "ui/menu_model.hpp"

// Item makers shared by the menu builders.
namespace plena::frontend::menu_items {

// An item labelled with its command's text from window_actions; show_hotkeys gives it its
// program key's chord.
MenuItem action(MenuCommand command, std::uint32_t index = 0, bool enabled = true, bool checked = false);
// An item of a command whose items are labelled one by one, labelled with `text`.
MenuItem choice(UiText text, MenuCommand command, std::uint32_t index, bool checked);
MenuItem labelled_action(std::string label, MenuCommand command, std::uint32_t index, bool enabled = true,
                         bool checked = false);
MenuItem separator();
MenuItem submenu(std::string label, std::vector<MenuItem> children, bool enabled = true);

// The chord bound to `action` as a shortcut text; empty when the action is unbound.
std::string shortcut(const config::UiPreferences& preferences, config::HotkeyAction action,
                     config::ScancodeNameFn names);

// Gives every action item among `items` and their children whose command has a program
// key that key's chord; the others keep the shortcut they were given.
void show_hotkeys(std::span<MenuItem> items, const config::UiPreferences& preferences, config::ScancodeNameFn names);

}  // namespace plena::frontend::menu_items
