/*
 * Turns a machine's input section into JSON. input_json looks up the keyboard layout and the
 * joystick table by name and passes what it finds to keyboard_json and joysticks_json, which uses
 * joystick_device_json for each device. A name that is not found leaves its part out without an
 * error. Members keep the order in which they are added.
 */
#include "tools/input_info.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "defs/keyboard_layout.hpp"

namespace plena::cli {

namespace {

using nlohmann::ordered_json;

// Indexed like a device's bits and keys, so the order must match theirs. Too few names would still
// compile and leave empty ones at the end.
constexpr std::array<std::string_view, joystick_control_count> control_names{"up",    "down",  "left",
                                                                             "right", "fire1", "fire2"};

std::string_view device_type_text(JoystickDeviceType type) {
  switch (type) {
    case JoystickDeviceType::mouse: return "mouse";
    case JoystickDeviceType::paddle: return "paddle";
    case JoystickDeviceType::analog_joystick: return "analog_joystick";
    case JoystickDeviceType::lightgun: return "lightgun";
    // Takes in every type without a case above, so a new one is shown as a joystick until it gets
    // its own.
    default: return "joystick";
  }
}

ordered_json keyboard_json(std::string_view id, const KeyboardLayout& layout) {
  // Made an array at once, so that a layout without keys gives [] and not null.
  ordered_json keys = ordered_json::array();
  for (const LayoutKey& key : layout.keys) {
    ordered_json entry = ordered_json::object();
    entry["id"] = key.name;
    entry["label"] = key.label;
    keys.push_back(std::move(entry));
  }
  ordered_json keyboard = ordered_json::object();
  keyboard["layout"] = id;
  keyboard["keys"] = std::move(keys);
  return keyboard;
}

ordered_json joysticks_json(const InputSection& input, const JoystickTable& table) {
  ordered_json devices = ordered_json::array();
  for (const std::string& id : input.joystick_devices) {
    // Ids the table does not know are skipped, so "devices" can be shorter than the section's
    // list.
    if (const JoystickDevice* device = table.find_device(id)) devices.push_back(joystick_device_json(*device));
  }
  ordered_json joysticks = ordered_json::object();
  joysticks["ports"] = input.joysticks;
  joysticks["port_devices"] = input.port_devices;
  joysticks["devices"] = std::move(devices);
  return joysticks;
}

}  // namespace

ordered_json joystick_device_json(const JoystickDevice& device) {
  ordered_json out = ordered_json::object();
  out["id"] = device.id;
  out["label"] = device.label;
  const bool io_port = device.kind == JoystickKind::io_port;
  const bool keys = device.kind == JoystickKind::keys;
  const bool peripheral = device.kind == JoystickKind::peripheral;
  if (io_port) out["kind"] = "io_port";
  if (keys) out["kind"] = "keys";
  if (peripheral) out["kind"] = "peripheral";
  // A peripheral that decodes no port of its own (a mouse the core feeds directly)
  // has nothing to say about ports.
  if (io_port || (peripheral && (device.port_mask != 0 || device.port_match != 0))) {
    // Padded to four hex digits: a mask of 0x1F is written as "0x001f".
    out["port_mask"] = fmt::format("0x{:04x}", device.port_mask);
    out["port_match"] = fmt::format("0x{:04x}", device.port_match);
  }
  out["device"] = device_type_text(device.device);
  ordered_json buttons = ordered_json::object();
  for (std::size_t control = 0; control < joystick_control_count; ++control) {
    // A control with no bit, or below with no key, is left out. An io_port device gives the bit as
    // text such as "0x10", a keys device the key itself, and a peripheral ends with an empty
    // object.
    if (io_port && device.bits[control] != 0) {
      buttons[std::string(control_names[control])] = fmt::format("0x{:02x}", device.bits[control]);
    } else if (keys && !device.keys[control].empty()) {
      buttons[std::string(control_names[control])] = device.keys[control];
    }
  }
  out["buttons"] = std::move(buttons);
  return out;
}

ordered_json input_json(const InputSection& input) {
  // Started as an object, since a default JSON value would be written as null when neither lookup
  // succeeds.
  ordered_json out = ordered_json::object();
  if (const KeyboardLayout* layout = find_keyboard_layout(input.keyboard)) {
    out["keyboard"] = keyboard_json(input.keyboard, *layout);
  }
  if (const JoystickTable* table = find_joystick_table(input.joystick_table)) {
    out["joysticks"] = joysticks_json(input, *table);
  }
  return out;
}

}  // namespace plena::cli
