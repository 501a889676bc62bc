/*
 * Builds the media menu from one UiModel: a submenu for the tape, one per drive and one per
 * cartridge slot, with a greyed, childless entry for a medium the model lacks. build_media_menu
 * chooses the submenus and the helpers above it fill them; the tape and drive helpers then let
 * build_list_menu append its section if the list belongs to their medium. The model is only read:
 * its state shows in the enabled and checked flags, and the unit number travels as the command's
 * index, which request_for_command uses to find the unit.
 */
#include <algorithm>
#include <span>
#include <utility>

#include "defs/ui_language.hpp"
#include "ui/menu_items.hpp"
#include "ui/menu_model.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

using namespace menu_items;
using C = MenuCommand;

constexpr std::size_t drive_limit = 8;
constexpr std::size_t cartridge_limit = 4;
// Native menu ids carry the index in 8 bits.
constexpr std::size_t list_entry_limit = 255;

std::vector<MenuItem> tape_items(const UiModel& model, config::ScancodeNameFn names) {
  const auto& tape = *model.tape;
  const bool loaded = tape.loaded;
  std::vector<MenuItem> items = {
      action(C::insert_tape),
      action(C::new_tape, 0, tape.can_create),
      action(C::eject_tape, 0, loaded),
      action(C::save_tape_as, 0, loaded),
      separator(),
      action(C::tape_play, 0, loaded, tape.playing),
      action(C::tape_stop, 0, loaded),
      action(C::tape_pause, 0, loaded && (tape.playing || tape.paused), tape.paused),
      action(C::tape_rewind, 0, loaded),
      action(C::tape_next_block, 0, loaded && tape.next_block.has_value()),
      action(C::tape_recorder),
      separator(),
      action(C::toggle_rewind_tape_on_power, 0, true, model.preferences.rewind_tape_on_power),
  };
  // The 0 is not a drive here: with for_drive false, the only question is whether the list names
  // no drive.
  build_list_menu(model, 0, false, items, names);
  return items;
}

std::vector<MenuItem> drive_items(const UiModel& model, std::size_t d, config::ScancodeNameFn names) {
  const auto& drive = model.drives[d];
  const auto index = static_cast<std::uint32_t>(d);
  std::vector<MenuItem> items = {
      action(C::insert_disk, index),
      action(C::new_disk, index, drive.can_create),
      action(C::eject_disk, index, drive.loaded),
      action(C::save_disk_as, index, drive.loaded),
      separator(),
      action(C::flip_disk, index, drive.loaded, drive.side_b),
      action(C::toggle_write_protect, index, true, drive.write_protected),
  };
  build_list_menu(model, d, true, items, names);
  return items;
}

std::vector<MenuItem> cartridge_items(const UiModel& model, std::size_t c) {
  const auto index = static_cast<std::uint32_t>(c);
  return {
      action(C::insert_cartridge, index),
      action(C::eject_cartridge, index, model.cartridge_slots[c].loaded),
  };
}

}  // namespace

void build_list_menu(const UiModel& model, std::uint64_t drive, bool for_drive, std::vector<MenuItem>& items,
                     config::ScancodeNameFn names) {
  if (!model.list) return;
  // An empty list.drive stands for the tape. With list.drive = 1, the calls for the tape and for
  // drive 0 append nothing, and the call for drive 1 appends the section.
  const auto& list = *model.list;
  // The section shows under the one medium the list feeds.
  if (for_drive ? list.drive != drive : list.drive.has_value()) return;

  const auto first = items.size();
  items.push_back(separator());
  items.push_back(action(C::list_next));
  items.push_back(action(C::list_previous));
  items.push_back(separator());

  // With 300 entries, only indices 0 to 254 get an item, labelled 1 to 255.
  const auto count = std::min(list.entries.size(), list_entry_limit);
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back(labelled_action(format_text("{}. {}", i + 1, list.entries[i]), C::list_entry,
                                    static_cast<std::uint32_t>(i), true, list.current == i));
  }
  // Only the items added above are touched. `first` is a position, not an iterator, so it stays
  // valid when the pushes reallocate the vector.
  show_hotkeys(std::span(items).subspan(first), model.preferences, names);
}

Menu build_media_menu(const UiModel& model, config::ScancodeNameFn names) {
  Menu menu{std::string(ui_text(UiText::menu_media)), {}};
  auto& items = menu.items;

  if (model.tape) {
    items.push_back(submenu(std::string(ui_text(UiText::tape)), tape_items(model, names)));
  } else {
    items.push_back(submenu(std::string(ui_text(UiText::tape)), {}, false));
  }

  if (model.drives.empty()) {
    items.push_back(submenu(std::string(ui_text(UiText::disk)), {}, false));
  }
  // An empty list skips this loop, so the greyed entry above and the real submenus never appear
  // together.
  for (std::size_t d = 0; d < std::min(model.drives.size(), drive_limit); ++d) {
    items.push_back(submenu(model.drives[d].label, drive_items(model, d, names)));
  }

  const auto& slots = model.cartridge_slots;
  if (slots.empty()) {
    items.push_back(submenu(std::string(ui_text(UiText::cartridge)), {}, false));
  }
  for (std::size_t c = 0; c < std::min(slots.size(), cartridge_limit); ++c) {
    // A lone slot goes without a number; with two or more, slot 0 is labelled with 1, slot 1 with
    // 2.
    auto label = slots.size() == 1 ? std::string(ui_text(UiText::cartridge))
                                   : format_text(ui_text(UiText::input_cartridge_number), c + 1);
    items.push_back(submenu(std::move(label), cartridge_items(model, c)));
  }
  return menu;
}

}  // namespace plena::frontend
