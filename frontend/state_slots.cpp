#include "frontend/state_slots.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

void StateSlots::choose(std::uint32_t slot) {
  chosen_ = static_cast<int>(std::clamp<std::uint32_t>(slot, 1, state_slot_count));
}

std::filesystem::path StateSlots::path(std::string_view keep_name, int slot) const {
  const std::string_view stem = keep_name.empty() ? no_content_file_name : keep_name;
  // A content name near the file system's limit leaves room for the slot and extension.
  return folder_ / cli::utf8_to_wide(fitted_file_name(stem, fmt::format(".{}.state", slot), max_file_name_length));
}

void StateSlots::scan(std::string_view keep_name) {
  for (std::size_t i = 0; i < used_.size(); ++i) {
    std::error_code error;
    used_[i] = std::filesystem::is_regular_file(path(keep_name, static_cast<int>(i) + 1), error);
  }
}

void StateSlots::save_chosen(WindowServices& services, std::string_view keep_name) const {
  if (!services.post(commands::SaveState{path(keep_name, chosen_)})) {
    services.show_status(current_ui_string(UiText::not_sent));
  }
}

void StateSlots::load_chosen(WindowServices& services, std::string_view keep_name) {
  // The same test that greys the menu item, made afresh: the file may have come or gone
  // since the last scan.
  scan(keep_name);
  if (!used_[static_cast<std::size_t>(chosen_ - 1)]) {
    services.show_error(format_text(current_ui_text(UiText::slot_empty), chosen_));
    return;
  }
  if (!services.post(commands::LoadState{path(keep_name, chosen_)})) {
    services.show_status(current_ui_string(UiText::not_sent));
  }
}

}  // namespace plena::frontend
