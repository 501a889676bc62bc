/*
 * Decides what a refresh of the native chrome has to touch, by comparing newly built menus,
 * toolbar entries and status parts with those kept from the last refresh. ChromeBars::refresh
 * stores a changed piece and plans from the stored copy, so an unchanged model asks for no
 * rebuild. The other functions do the measuring: they turn toolbar entries into records and text
 * widths into status part edges.
 */
#include "frontend/win32/chrome_plan.hpp"

#include <algorithm>

#include "frontend/win32/swatch_pixels.hpp"
#include "ui/menu_command.hpp"

namespace plena::frontend::win32 {

std::vector<ToolbarItem> toolbar_compare_form(std::vector<ToolbarItem> entries) {
  for (ToolbarItem& entry : entries) {
    if (entry.type != ToolbarItemType::slider) continue;
    entry.tooltip.clear();
    entry.value = 0;
  }
  return entries;
}

std::vector<ToolbarRecord> toolbar_records(const std::vector<ToolbarItem>& entries, int dpi) {
  std::vector<ToolbarRecord> records;
  // An entry yields at most two records, a group separator and its own.
  records.reserve(entries.size() * 2);
  for (const ToolbarItem& entry : entries) {
    if (entry.separator_before) records.push_back({true, 0, 0, false, {}});
    const std::uint32_t id = encode_native_menu_id(entry.kind, 0);
    if (entry.type == ToolbarItemType::slider) {
      // An empty separator as wide as the slider keeps its place among the buttons.
      records.push_back({true, mul_div(110, dpi, 96), id, false, {}});
    } else {
      records.push_back({false, entry.icon, id, entry.enabled, entry.tooltip});
    }
  }
  return records;
}

int status_part_width(int text_width, bool has_icon, int dpi) {
  // The text width is already in pixels, so just the padding is scaled: a text 50 wide without an
  // icon takes 62 at 96 DPI and 68 at 144.
  int width = mul_div(12, dpi, 96) + text_width;
  if (has_icon) width += mul_div(4, dpi, 96) + 16 * icon_scale(dpi);
  return width;
}

std::vector<int> status_edges(const std::vector<int>& widths, int bar_width, int grip_width) {
  std::vector<int> edges(widths.size(), -1);
  // Leaves early with a lone -1 or an empty list; without parts, the size() - 1 below would wrap
  // around.
  if (widths.size() < 2) return edges;
  int right = bar_width - grip_width;
  // Widths 50, 60, 40 in a bar of 300 with a grip of 20 give 280 and 240 from the right, then 180
  // for the first part, whose own width is never read. The last edge is then replaced, leaving
  // 180, 240, -1.
  for (std::size_t j = widths.size() - 1; j >= 1; --j) {
    edges[j] = right;
    right -= widths[j];
  }
  edges[0] = std::max(0, right);
  // A bar narrower than the parts squeezes the leftmost of them to nothing rather than
  // giving them negative edges, where they would be drawn over one another.
  for (int& edge : edges) edge = std::max(0, edge);
  edges.back() = -1;
  return edges;
}

RefreshPlan ChromeBars::refresh(const UiModel& model, int dpi) {
  RefreshPlan plan;
  last_model_ = model;
  const config::UiPreferences& preferences = model.preferences;
  if (preferences.toolbar != toolbar_shown_ || preferences.status_bar != status_bar_shown_) {
    toolbar_shown_ = preferences.toolbar;
    status_bar_shown_ = preferences.status_bar;
    plan.bars_changed = true;
  }
  MenuModel menus = build_menus(model);
  if (menus != menus_) {
    menus_ = std::move(menus);
    plan.menu = plan_menu_bar(menus_);
  }
  std::vector<ToolbarItem> toolbar = toolbar_compare_form(build_toolbar(model));
  if (toolbar != toolbar_) {
    toolbar_ = std::move(toolbar);
    plan.toolbar = toolbar_records(toolbar_, dpi);
  }
  std::vector<StatusPart> parts = build_status_parts(model);
  if (parts != status_parts_) {
    status_parts_ = std::move(parts);
    plan.status_changed = true;
  }
  // Set on every refresh, because the compare form blanks the slider's value and a moved volume
  // would otherwise not show up in the plan.
  plan.volume = volume_percent(preferences.volume);
  return plan;
}

}  // namespace plena::frontend::win32
