/*
 * Reads the definition's input section into pointers to constant tables, and turns a joystick's
 * control bits into keys of a layout. Both readers stop at the first failure and return an error
 * that carries the JSON pointer of the offending value.
 */
#include "sdk/input_map.hpp"

#include "defs/input_section.hpp"
#include "sdk/messages.hpp"

namespace plena::sdk {

Field<InputMap> read_input_map(const nlohmann::json& document) {
  auto section = parse_input_section(document);
  if (!section) {
    return std::unexpected(definition_error(section.error().pointer, section.error().message));
  }
  InputMap map;
  // Without a table name the map stays empty: a null table and no ports, even if the section lists
  // joysticks.
  if (section->joystick_table.empty()) {
    return map;
  }
  map.table = find_joystick_table(section->joystick_table);
  if (map.table == nullptr) {
    return std::unexpected(
        definition_error("/input/joystick_table", std::string(msg::joystick_table_unknown) + section->joystick_table));
  }
  map.port_devices = std::move(section->port_devices);
  map.joysticks.reserve(section->joysticks.size());
  for (const std::string& id : section->joysticks) {
    // The null keeps the port's place, so an index into joysticks remains the port number: with
    // "none" first, the second id still lands at index 1.
    map.joysticks.push_back(id == "none" ? nullptr : map.table->find_device(id));
  }
  return map;
}

Field<const KeyboardLayout*> read_keyboard_layout(const nlohmann::json& document) {
  constexpr std::string_view pointer = "/input/keyboard";
  const nlohmann::json* value = find_at(document, pointer);
  if (value != nullptr && !value->is_string()) {
    return std::unexpected(definition_error(pointer, msg::not_text));
  }
  const std::string id = value != nullptr ? value->get<std::string>() : std::string();
  const KeyboardLayout* layout = find_keyboard_layout(id);
  if (layout == nullptr) {
    return std::unexpected(definition_error(pointer, std::string(msg::layout_unknown) + id));
  }
  return layout;
}

void press_joystick_keys(const JoystickDevice& device, std::uint32_t bits, std::span<const LayoutKey> keys,
                         std::span<std::uint8_t, 32> key_set) noexcept {
  for (std::size_t control = 0; control < joystick_control_count; ++control) {
    const std::string_view name = device.keys[control];
    if ((bits & (1u << control)) == 0 || name.empty()) {
      continue;
    }
    // The 32-byte set has bits for places 0 to 255 only. A key at place 10 sets bit 2 of byte 1,
    // and keys already set stay set.
    for (std::size_t i = 0; i < keys.size() && i <= 255; ++i) {
      if (keys[i].name == name) {
        key_set[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        break;
      }
    }
  }
}

}  // namespace plena::sdk
