/*
 * Reads the keyboard and joystick settings of a definition, and separately the visible rectangle
 * of its picture. The joystick part is checked step by step, each step relying on the one before:
 * the table decides which devices exist, the device list limits what a port may accept, and the
 * port lists limit what may be plugged in at the start. The first problem ends the parse. Neither
 * function changes the document or needs a FieldReader, so both can be called on a document alone.
 */
#include "defs/input_section.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "defs/definition_messages.hpp"
#include "defs/field_reader.hpp"
#include "defs/joystick_table.hpp"
#include "defs/keyboard_layout.hpp"

namespace plena {

namespace {

using nlohmann::json;
namespace msg = definition_message;

// The file is left empty because only the document is known here; the caller has to supply it.
std::unexpected<DefinitionIssue> failure(std::string pointer, std::string_view message) {
  return std::unexpected(DefinitionIssue{{}, std::move(pointer), std::string(message)});
}

const json* member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

std::expected<InputSection, DefinitionIssue> parse_input_section(const json& document) {
  InputSection section;
  // A document without input settings is valid and gives the default section.
  if (!document.is_object()) return section;
  const json* input = member(document, "input");
  if (!input) return section;
  if (!input->is_object()) return failure("/input", msg::not_object);

  if (const json* keyboard = member(*input, "keyboard")) {
    if (!keyboard->is_string()) return failure("/input/keyboard", msg::not_text);
    const auto& id = keyboard->get_ref<const std::string&>();
    // An empty id is accepted without a lookup and stored as it is.
    if (!id.empty() && !find_keyboard_layout(id)) {
      return failure("/input/keyboard", msg::unknown_layout + id);
    }
    section.keyboard = id;
  }

  if (const json* focus = member(*input, "keyboard_focus")) {
    if (!focus->is_string()) return failure("/input/keyboard_focus", msg::not_text);
    const auto& text = focus->get_ref<const std::string&>();
    if (text == "machine") {
      // "program", an empty text and an absent member all leave the default in place.
      section.keyboard_focus = true;
    } else if (!text.empty() && text != "program") {
      return failure("/input/keyboard_focus", msg::bad_focus + text);
    }
  }

  const json* table_value = member(*input, "joystick_table");
  // Without a table, absent or empty, the other joystick members are not examined at all and the
  // section carries only the keyboard settings.
  if (!table_value) return section;
  if (!table_value->is_string()) return failure("/input/joystick_table", msg::not_text);
  const auto& table_id = table_value->get_ref<const std::string&>();
  if (table_id.empty()) return section;
  const JoystickTable* table = find_joystick_table(table_id);
  if (!table) return failure("/input/joystick_table", msg::unknown_table + table_id);
  section.joystick_table = table_id;

  const json* devices = member(*input, "joystick_devices");
  // Once a table is named this list is mandatory, though it may be empty; then "none" is the only
  // choice for a port.
  if (!devices || !devices->is_array()) {
    return failure("/input/joystick_devices", msg::not_list);
  }
  for (std::size_t i = 0; i < devices->size(); ++i) {
    const json& entry = (*devices)[i];
    // The type test must come first, since get_ref throws on a value that is not a string.
    if (!entry.is_string() || !table->find_device(entry.get_ref<const std::string&>())) {
      return failure(join_pointer("/input/joystick_devices", i), msg::unknown_joystick + compact_json(entry));
    }
    section.joystick_devices.push_back(entry.get<std::string>());
  }

  const json* joysticks = member(*input, "joysticks");
  if (!joysticks || !joysticks->is_array() || joysticks->empty() || joysticks->size() > 4) {
    return failure("/input/joysticks", msg::bad_port_count);
  }
  // The length of "joysticks" sets the number of ports, and port_devices is measured against it.
  const std::size_t ports = joysticks->size();

  if (const json* port_devices = member(*input, "port_devices")) {
    // Three joysticks need exactly three lists, even if one of them is empty.
    if (!port_devices->is_array() || port_devices->size() != ports) {
      return failure("/input/port_devices", msg::port_lists);
    }
    for (std::size_t k = 0; k < ports; ++k) {
      const json& list = (*port_devices)[k];
      const auto port_pointer = join_pointer("/input/port_devices", k);
      if (!list.is_array()) return failure(port_pointer, msg::not_list);
      std::vector<std::string> allowed;
      for (std::size_t j = 0; j < list.size(); ++j) {
        const json& element = list[j];
        // A port can only narrow the machine's device list, never add to it.
        if (!element.is_string() || !contains(section.joystick_devices, element.get_ref<const std::string&>())) {
          return failure(join_pointer(port_pointer, j), msg::not_in_devices + compact_json(element));
        }
        if (contains(allowed, element.get_ref<const std::string&>())) {
          return failure(join_pointer(port_pointer, j), msg::repeated + compact_json(element));
        }
        allowed.push_back(element.get<std::string>());
      }
      section.port_devices.push_back(std::move(allowed));
    }
  } else {
    // Without lists of its own, every port accepts each of the machine's devices. Filling them in
    // here lets the check below index port_devices for any port.
    section.port_devices.assign(ports, section.joystick_devices);
  }

  for (std::size_t i = 0; i < ports; ++i) {
    const json& entry = (*joysticks)[i];
    // "none" fits even a port whose list is empty.
    const bool fits = entry.is_string() && (entry.get_ref<const std::string&>() == "none" ||
                                            contains(section.port_devices[i], entry.get_ref<const std::string&>()));
    if (!fits) {
      return failure(join_pointer("/input/joysticks", i), msg::not_for_port + compact_json(entry));
    }
    section.joysticks.push_back(entry.get<std::string>());
  }
  return section;
}

// Gives the rectangle only if it is complete, not empty and inside width x height. An absent
// screen and a faulty one look the same to the caller.
std::optional<ScreenRect> read_video_screen(const json& document) {
  if (!document.is_object()) return std::nullopt;
  const json* video = member(document, "video");
  if (!video || !video->is_object()) return std::nullopt;
  const json* screen = member(*video, "screen");
  if (!screen || !screen->is_object()) return std::nullopt;

  // Numbers may also be texts such as "0x100", as parse_unsigned accepts both. A value above 32
  // bits counts as absent.
  auto read32 = [](const json& object, const char* key) -> std::optional<std::uint32_t> {
    const json* value = member(object, key);
    if (!value) return std::nullopt;
    const auto number = parse_unsigned(*value);
    if (!number || *number > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
  };
  const auto x = read32(*screen, "x");
  const auto y = read32(*screen, "y");
  const auto width = read32(*screen, "width");
  const auto height = read32(*screen, "height");
  // The picture size is read again from the document, so no parsed definition is needed.
  const auto video_width = read32(*video, "width");
  const auto video_height = read32(*video, "height");
  if (!x || !y || !width || !height || !video_width || !video_height) return std::nullopt;
  if (*width == 0 || *height == 0) return std::nullopt;
  // Added in 64 bits because a 32-bit sum could wrap: x 4294967295 with width 1 would become 0 and
  // pass. With a picture 256 wide, x 16 and width 240 just fit, while width 241 is refused.
  if (std::uint64_t{*x} + *width > *video_width) return std::nullopt;
  if (std::uint64_t{*y} + *height > *video_height) return std::nullopt;
  return ScreenRect{*x, *y, *width, *height};
}

}  // namespace plena
