#pragma once
// The native chrome's decisions that need no window: how the interface model's menus,
// toolbar and status parts become Win32 records, how the frame is measured, and which
// keys never reach the menu bar. The Win32 side only carries these out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/bars.hpp"
#include "ui/menu_model.hpp"
#include "ui/native_chrome.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend::win32 {

// The volume slider's command id: kind 40 (set_volume) at index 0.
inline constexpr std::uint32_t volume_slider_id = 11240;

// value × numerator ÷ denominator rounded to the nearest integer, halves away from zero,
// as Windows' MulDiv does; -1 for a zero denominator or a result outside int.
int mul_div(int value, int numerator, int denominator) noexcept;

// One native menu entry in the order the bar is built: a top menu (depth 0) or an item
// below the last menu or submenu of the depth above.
enum class MenuPlanType : std::uint8_t { menu, action, separator, submenu };

struct MenuPlanEntry {
  int depth = 0;
  MenuPlanType type = MenuPlanType::action;
  std::uint32_t id = 0;  // 0: no command (menus, submenus, separators, unrepresentable items)
  bool grayed = false;
  bool checked = false;
  std::string text;  // UTF-8, as it goes to the menu

  bool operator==(const MenuPlanEntry&) const = default;
};

struct MenuPlan {
  std::vector<MenuPlanEntry> entries;
  // Items whose command cannot travel in a native id (index above 255, kind above 78):
  // they are shown greyed without an id instead of standing for another command.
  std::size_t unrepresentable = 0;
};

MenuPlan plan_menu_bar(const MenuModel& menus);

// An item's label with every "&" doubled (labels carry no access keys and may hold file
// names), then a tab and the shortcut when there is one.
std::string menu_item_text(const MenuItem& item);

// One TBBUTTON: a separator (its bitmap is then its width) or a button.
struct ToolbarRecord {
  bool separator = false;
  int bitmap = 0;
  std::uint32_t id = 0;
  bool enabled = false;
  std::string text;  // the tooltip: the toolbar has no text rows

  bool operator==(const ToolbarRecord&) const = default;
};

// The entries as the chrome compares them: the slider's tooltip and value blanked, so that
// moving the volume never rebuilds the toolbar.
std::vector<ToolbarItem> toolbar_compare_form(std::vector<ToolbarItem> entries);

// The records for the entries at the frame's DPI: a separator before each group start, and
// a separator 110 px wide at 96 DPI holding the slider's place.
std::vector<ToolbarRecord> toolbar_records(const std::vector<ToolbarItem>& entries, int dpi);

// A status part's width: padding, its text and, with an icon, a gap and the icon.
int status_part_width(int text_width, bool has_icon, int dpi);

// The parts' right edges in a bar `bar_width` wide whose size grip takes `grip_width`: the
// parts after the first keep their widths from the right, the first takes what is left
// (never a negative edge), and the last reaches the end (-1).
std::vector<int> status_edges(const std::vector<int>& widths, int bar_width, int grip_width);

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const PixelRect&) const = default;
};

// The video child between the visible bars (a bar's height is 0 when hidden), at least
// 1 pixel high.
PixelRect video_rect(int client_width, int client_height, int toolbar_height, int status_height);

// The client area the frame needs around a video area in 96-DPI units.
struct ClientSize {
  int width = 0;
  int height = 0;

  bool operator==(const ClientSize&) const = default;
};
ClientSize fit_client_size(int width, int height, int dpi, int toolbar_height, int status_height);

// Where a window of that rectangle goes to lie inside the work area; a window larger than
// the area lands on its top-left corner.
struct PixelPoint {
  int x = 0;
  int y = 0;

  bool operator==(const PixelPoint&) const = default;
};
PixelPoint clamp_into_work_area(const PixelRect& window, const PixelRect& work);

// The largest video area in 96-DPI units: the work area less the frame's decorations,
// never negative.
VideoSize largest_video_size(int work_width, int work_height, int frame_width, int frame_height, int dpi);

// Whether WM_SYSCOMMAND's SC_KEYMENU with this lParam is kept from the menu bar: Alt or
// F10 alone (0) and Alt+Space (32) always, any key while every key goes to a machine with
// a PC keyboard mapping.
bool swallows_key_menu(std::intptr_t lparam, bool machine_keyboard, bool keyboard_mapping) noexcept;

// What a refresh has to touch; the chrome keeps the last model's pieces to decide it.
struct RefreshPlan {
  bool bars_changed = false;
  std::optional<MenuPlan> menu;                       // set: rebuild the menu bar
  std::optional<std::vector<ToolbarRecord>> toolbar;  // set: rebuild the toolbar
  bool status_changed = false;
  int volume = 0;  // the slider's position for the model's volume
};

class ChromeBars {
 public:
  RefreshPlan refresh(const UiModel& model, int dpi);

  bool toolbar_shown() const noexcept { return toolbar_shown_; }
  bool status_bar_shown() const noexcept { return status_bar_shown_; }
  const UiModel& last_model() const noexcept { return last_model_; }
  const std::vector<StatusPart>& status_parts() const noexcept { return status_parts_; }

 private:
  UiModel last_model_;
  MenuModel menus_;
  std::vector<ToolbarItem> toolbar_;
  std::vector<StatusPart> status_parts_;
  bool toolbar_shown_ = true;
  bool status_bar_shown_ = true;
};

}  // namespace plena::frontend::win32
