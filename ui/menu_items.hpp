#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/hotkey_bindings.hpp"
#include "config/key_names.hpp"
#include "config/ui_preferences.hpp"
#include "data/ui_text.hpp"
#include "ui/menu_model.hpp"

// Item makers shared by the menu builders.
namespace plena::frontend::menu_items {

MenuItem action(UiText text, MenuCommand command, std::uint32_t index = 0, bool enabled = true, bool checked = false);
MenuItem labelled_action(std::string label, MenuCommand command, std::uint32_t index, bool enabled = true,
                         bool checked = false);
MenuItem separator();
MenuItem submenu(std::string label, std::vector<MenuItem> children, bool enabled = true);

// The chord bound to `action` as a shortcut text; empty when the action is unbound.
std::string shortcut(const config::UiPreferences& preferences, config::HotkeyAction action,
                     config::ScancodeNameFn names);

}  // namespace plena::frontend::menu_items
