#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/key_names.hpp"
#include "ui/menu_command.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend {

enum class MenuItemType : std::uint8_t { action = 0, separator = 1, submenu = 2 };

// One entry of a menu. It carries a command, never a callback: a click hands the command
// to request_for_command with the frame's model.
struct MenuItem {
  MenuItemType type = MenuItemType::action;
  std::string label;  // literal: a front end that gives '&' a meaning escapes it
  std::string shortcut;
  MenuCommand command = MenuCommand::open;
  std::uint32_t index = 0;
  bool checked = false;
  bool enabled = true;
  std::string tooltip;
  std::vector<MenuItem> children;

  bool operator==(const MenuItem&) const = default;
};

struct Menu {
  std::string title;  // '&' marks the access key
  std::vector<MenuItem> items;

  bool operator==(const Menu&) const = default;
};

// Always the eight menus File, Edit, View, Control, Input, Machine, Media and Help. Equal
// models show the same bar, so the native chrome can skip a rebuild.
using MenuModel = std::vector<Menu>;

inline constexpr std::size_t menu_count = 8;
inline constexpr std::size_t media_menu_position = 6;

// The whole menu bar for one frame, in the current interface language. `names` gives the
// key names of the shortcut texts.
MenuModel build_menus(const UiModel& model, config::ScancodeNameFn names = config::sdl_scancode_name);

// The Media menu: the tape deck, up to 8 drives and up to 4 cartridge slots.
Menu build_media_menu(const UiModel& model, config::ScancodeNameFn names = config::sdl_scancode_name);

// Appends the open list's section to one medium's submenu, only to the medium the list
// belongs to: drive `drive` when `for_drive`, else the tape deck.
void build_list_menu(const UiModel& model, std::uint64_t drive, bool for_drive, std::vector<MenuItem>& items,
                     config::ScancodeNameFn names = config::sdl_scancode_name);

}  // namespace plena::frontend
