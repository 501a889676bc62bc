/*
 * Flattens the menu tree into one list, parents before their children, with the depth stored in
 * each entry. plan_menu_bar writes the titles at depth 0 and plan_items calls itself for submenus
 * one level deeper, so the nesting can be rebuilt by reading the list in order. All levels append
 * to the same MenuPlan, which makes its unrepresentable count a total for the whole bar.
 */
#include "frontend/win32/chrome_plan.hpp"

#include "ui/menu_command.hpp"

namespace plena::frontend::win32 {

namespace {

void plan_items(const std::vector<MenuItem>& items, int depth, MenuPlan& plan) {
  for (const MenuItem& item : items) {
    switch (item.type) {
      case MenuItemType::action: {
        const auto kind = static_cast<std::uint32_t>(item.command);
        // Tested on the wide value, before the cast to eight bits below, which would turn kind 256
        // into 0.
        const bool fits = kind < menu_command_count && item.index <= 255;
        if (!fits) ++plan.unrepresentable;
        plan.entries.push_back({depth, MenuPlanType::action,
                                fits ? encode_native_menu_id(static_cast<std::uint8_t>(kind), item.index) : 0,
                                !item.enabled || !fits, item.checked, menu_item_text(item)});
        break;
      }
      case MenuItemType::separator:
        plan.entries.push_back({depth, MenuPlanType::separator, 0, false, false, {}});
        break;
      case MenuItemType::submenu:
        plan.entries.push_back({depth, MenuPlanType::submenu, 0, !item.enabled, false, menu_item_text(item)});
        // Must follow the submenu's own entry, because children belong to the last submenu above
        // them. A greyed submenu still gets its children.
        plan_items(item.children, depth + 1, plan);
        break;
    }
  }
}

}  // namespace

MenuPlan plan_menu_bar(const MenuModel& menus) {
  MenuPlan plan;
  for (const Menu& menu : menus) {
    // Menu titles keep their "&": it marks the access letter.
    plan.entries.push_back({0, MenuPlanType::menu, 0, false, false, menu.title});
    plan_items(menu.items, 1, plan);
  }
  return plan;
}

std::string menu_item_text(const MenuItem& item) {
  std::string text;
  text.reserve(item.label.size() + item.shortcut.size() + 2);
  for (const char c : item.label) {
    // "Save & load" becomes "Save && load", which Windows draws with a single "&" instead of
    // underlining the next letter.
    if (c == '&') text.push_back('&');
    text.push_back(c);
  }
  if (!item.shortcut.empty()) {
    text.push_back('\t');
    text += item.shortcut;
  }
  return text;
}

}  // namespace plena::frontend::win32
