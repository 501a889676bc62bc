/*
 * Turns a command from a menu or key into a UiRequests record, and packs commands into menu ids.
 * request_for_command looks at the kind and index against the frame's model, then sets a command
 * bit, fills request fields or edits a copy of the preferences; a failed check leaves the record
 * empty. request_for_key takes the same path except for requests that carry only their command,
 * which it asks for without consulting the model. UiRequests::merge folds the records of one frame
 * together.
 */
#include "ui/menu_command.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "ui/ui_request.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

// A choice among three values; anything else leaves the preference alone.
template <typename Enum>
void choose(Enum& field, std::uint32_t index) {
  if (index <= 2) field = static_cast<Enum>(index);
}

// Requests that only need the index checked against a count of units.
void unit_request(std::optional<std::uint64_t>& field, std::uint32_t index, std::size_t count) {
  if (index < count) field = index;
}

void port_device_request(UiRequests& request, std::uint32_t index, const UiModel& model) {
  // Undoes the packing done by ports() in ui/menu_model.cpp, port * 32 + device: index 37 is port
  // 1, device 5. The 32 must stay equal to devices_per_port there.
  const std::uint64_t port = index / 32;
  const std::uint64_t device = index % 32;
  // port_count and port_devices are separate fields of the model, so the port has to lie within
  // both before port_devices is read.
  if (port >= model.port_count || port >= model.port_devices.size()) return;
  const auto& devices = model.port_devices[port];
  if (device >= devices.size()) return;
  request.port_device = PortDeviceRequest{port, devices[device].id};
}

// Works as a toggle: a paused tape is told to play, a playing one to stop with tape_pause marking
// that stop as a pause. A tape that is neither gets no request. Paused is tested first, so it wins
// if both flags are set.
void tape_pause_request(UiRequests& request, const UiModel& model) {
  if (!model.tape || !model.tape->loaded) return;
  if (model.tape->paused) {
    request.tape_control = PLENA_MEDIA_PLAY;
  } else if (model.tape->playing) {
    request.tape_control = PLENA_MEDIA_STOP;
    request.tape_pause = true;
  }
}

void next_block_request(UiRequests& request, const UiModel& model) {
  if (!model.tape || !model.tape->next_block) return;
  request.tape_seek_block = *model.tape->next_block;
  // A playing tape gets a play order along with the seek; otherwise the seek goes alone and
  // nothing starts the tape.
  if (model.tape->playing) request.tape_control = PLENA_MEDIA_PLAY;
}

void language_request(config::UiPreferences& preferences, std::uint32_t index) {
  // Index 0 is the automatic entry and clears the stored code. The others sit one above their
  // place in ui_language_order, so index 1 picks element 0; an index past the end changes nothing.
  if (index == 0) {
    preferences.language.clear();
  } else if (index <= ui_language_order.size()) {
    preferences.language = std::string(ui_language_code(ui_language_order[index - 1]));
  }
}

}  // namespace

void UiRequests::merge(const UiRequests& newer) {
  // Walks the same list of request types as request_for_command, so a type added to that list is
  // merged without a change here.
  for_each_request_type([&]<typename T>() { merge_request<T>(*this, newer); });
}

// `kind` is a raw byte and may match no command; then neither the loop over types nor the switch
// acts, and the record returned is empty.
UiRequests request_for_command(std::uint8_t kind, std::uint32_t index, const UiModel& model) {
  UiRequests request;
  // Preference commands edit a copy of the frame's preferences; the copy is handed
  // over whole, so two such commands folded into one frame do not add up.
  config::UiPreferences edited = model.preferences;
  auto& r = request;
  auto& p = edited;

  // A command that asks for one request and checks nothing is named by the request's type.
  for_each_request_type([&]<typename T>() {
    if constexpr (requires { T::plain; }) {
      if (kind == std::to_underlying(T::command)) request.ask(T::command);
    }
  });

  switch (static_cast<MenuCommand>(kind)) {
    case MenuCommand::open_recent:
      if (index < model.recent_files.size()) r.open_recent = model.recent_files[index];
      break;
    case MenuCommand::select_slot:
      if (index >= 1 && index <= state_slot_count) r.state_slot = index;
      break;
    case MenuCommand::toggle_toolbar: p.toolbar = !p.toolbar; break;
    case MenuCommand::toggle_status_bar: p.status_bar = !p.status_bar; break;
    case MenuCommand::set_border: choose(p.border, index); break;
    case MenuCommand::set_aspect: choose(p.aspect, index); break;
    case MenuCommand::set_fit: choose(p.scaling, index); break;
    case MenuCommand::set_scale:
      // The range equals the six factors of the zoom menu. model.max_scale is not consulted: a
      // larger factor is stored, and current_zoom() caps what the menu shows.
      if (index >= 1 && index <= 6) p.scale = static_cast<std::int32_t>(index);
      break;
    case MenuCommand::toggle_scanlines: p.scanlines = !p.scanlines; break;
    case MenuCommand::toggle_smoothing: p.smoothing = !p.smoothing; break;
    case MenuCommand::toggle_rounded_corners: p.rounded_corners = !p.rounded_corners; break;
    case MenuCommand::toggle_vsync: p.vsync = !p.vsync; break;
    case MenuCommand::toggle_show_fps: p.show_fps = !p.show_fps; break;
    case MenuCommand::toggle_frame_blend: p.frame_blend = !p.frame_blend; break;
    case MenuCommand::toggle_indicators: p.indicators = !p.indicators; break;
    case MenuCommand::set_speed:
      // The request carries the multiplier, not the index: index 3 asks for 6, index 8 for 0.
      if (index < speed_table.size()) r.speed = speed_table[index];
      break;
    case MenuCommand::set_port_device: port_device_request(r, index, model); break;
    case MenuCommand::toggle_mute: p.muted = !p.muted; break;
    // The volume stays within 0 and 1: a step up from 0.95 gives 1.0, and a further step changes
    // nothing, so it makes no preferences request.
    case MenuCommand::volume_up: p.volume = std::min(1.0f, p.volume + 0.1f); break;
    case MenuCommand::volume_down: p.volume = std::max(0.0f, p.volume - 0.1f); break;
    case MenuCommand::set_volume:
      // The index is a percentage: 35 stores 0.35.
      if (index <= 100) p.volume = static_cast<float>(index / 100.0);
      break;
    case MenuCommand::set_sound_output:
      if (index <= 1 && model.sound_output) r.sound_output = static_cast<std::uint8_t>(index);
      break;
    case MenuCommand::toggle_pause_in_background: p.pause_in_background = !p.pause_in_background; break;
    case MenuCommand::toggle_rewind: p.rewind = !p.rewind; break;
    case MenuCommand::swap_ports:
      if (model.port_count >= 2) r.ask(MenuCommand::swap_ports);
      break;
    case MenuCommand::set_keyboard_mode:
      if (index <= 1 && model.can_type) r.keyboard_by_character = index == 1;
      break;
    case MenuCommand::toggle_machine_keyboard:
      if (model.can_type) r.ask(MenuCommand::toggle_machine_keyboard);
      break;
    case MenuCommand::tape_play: r.tape_control = PLENA_MEDIA_PLAY; break;
    case MenuCommand::tape_stop: r.tape_control = PLENA_MEDIA_STOP; break;
    case MenuCommand::tape_pause: tape_pause_request(r, model); break;
    case MenuCommand::tape_next_block: next_block_request(r, model); break;
    case MenuCommand::tape_rewind: r.tape_control = PLENA_MEDIA_REWIND; break;
    case MenuCommand::eject_tape: r.eject_tape = true; break;
    case MenuCommand::toggle_rewind_tape_on_power: p.rewind_tape_on_power = !p.rewind_tape_on_power; break;
    case MenuCommand::insert_disk: unit_request(r.insert_disk, index, model.drives.size()); break;
    case MenuCommand::eject_disk: unit_request(r.eject_disk, index, model.drives.size()); break;
    case MenuCommand::flip_disk: unit_request(r.flip_disk, index, model.drives.size()); break;
    case MenuCommand::new_disk: unit_request(r.new_disk, index, model.drives.size()); break;
    case MenuCommand::toggle_write_protect: unit_request(r.toggle_write_protect, index, model.drives.size()); break;
    case MenuCommand::save_disk_as: unit_request(r.save_disk_as, index, model.drives.size()); break;
    case MenuCommand::insert_cartridge: unit_request(r.insert_cartridge, index, model.cartridge_slots.size()); break;
    case MenuCommand::eject_cartridge:
      // Stricter than eject_disk: the slot must also hold a cartridge. The bound is tested first,
      // so the slot is read only when it exists.
      if (index < model.cartridge_slots.size() && model.cartridge_slots[index].loaded) {
        r.eject_cartridge = index;
      }
      break;
    case MenuCommand::list_entry:
      if (model.list && index < model.list->entries.size()) r.list_entry = index;
      break;
    case MenuCommand::list_next: r.list_step = 1; break;
    case MenuCommand::list_previous: r.list_step = -1; break;
    case MenuCommand::set_language: language_request(p, index); break;
    default: break;  // named by a request type, or not a command
  }

  // A command that changed nothing, such as choosing the border already set, leaves the copy equal
  // and so asks for no preferences to be applied.
  if (!(edited == model.preferences)) request.preferences = std::move(edited);
  return request;
}

UiRequests request_for_key(MenuCommand command, const UiModel& model) {
  bool bare = false;
  for_each_request_type([&]<typename T>() {
    // A type needs only a `command` member to count here, not the `plain` member that
    // request_for_command looks for, so a type without `plain` also skips the checks against the
    // model.
    if constexpr (requires { T::command; }) bare = bare || T::command == command;
  });
  // A key brings no index, so 0 is passed; for a command on a drive or slot that means the first
  // one.
  if (!bare) return request_for_command(command, 0, model);
  UiRequests request;
  request.ask(command);
  return request;
}

std::uint32_t encode_native_menu_id(std::uint8_t kind, std::uint32_t index) noexcept {
  // Each kind owns a block of 256 ids: kind 3, index 7 gives 1000 + 768 + 7 = 1775. Index 256
  // would wrap round to the id of index 0, so menu builders must keep their indices below 256.
  return first_native_menu_id + std::uint32_t{kind} * 256 + index % 256;
}

std::optional<MenuCommandId> decode_native_menu_id(std::uint32_t id) noexcept {
  if (id < first_native_menu_id || id > last_native_menu_id) return std::nullopt;
  // The range test has to come first, as this unsigned subtraction would wrap for a smaller id. Id
  // 1775 leaves 775, which is 3 * 256 + 7: kind 3, index 7.
  const auto offset = id - first_native_menu_id;
  return MenuCommandId{static_cast<std::uint8_t>(offset / 256), offset % 256};
}

std::string drawn_menu_id(std::string_view label, std::uint8_t kind, std::uint32_t index) {
  return fmt::format("{}##{}-{}", label, kind, index);
}

}  // namespace plena::frontend
