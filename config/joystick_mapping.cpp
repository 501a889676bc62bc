/*
 * Turns the host's key state and gamepad samples into the joystick bits of one machine port, and
 * supplies the mappings devices start with. Devices are looked up by number, keyboard sets first
 * and gamepads after them. read gathers the bits of the devices mapped to a port, while mask_keys
 * walks the keyboard sets of the same mappings and clears their keys from the machine's copy of
 * the keyboard.
 */
#include "config/joystick_mapping.hpp"

namespace plena::config {

namespace {

constexpr std::array<std::string_view, host_input_device_count> device_names = {
    "keyboard-a", "keyboard-b", "keyboard-c", "keyboard-d", "gamepad-1", "gamepad-2", "gamepad-3", "gamepad-4"};

constexpr InputSource key(std::uint16_t scancode) { return {InputSourceKind::key, scancode}; }
constexpr InputSource button(std::uint16_t number) { return {InputSourceKind::button, number}; }

// One row per keyboard set, in device order. The first starts on port 1; the others have port 0
// and stay silent until they are given a port.
constexpr std::array<JoystickMapping, keyboard_set_count> keyboard_defaults = {{
    {1, key(82), key(81), key(80), key(79), key(226), key(230), false},
    {0, key(21), key(9), key(7), key(10), key(4), key(22), false},
    {0, key(12), key(14), key(13), key(15), key(228), key(229), false},
    {0, key(96), key(90), key(92), key(94), key(98), key(99), false},
}};
constexpr JoystickMapping gamepad_default{1,          button(11), button(12), button(13),
                                          button(14), button(0),  button(1),  true};

constexpr std::size_t left_stick_x = 0;
constexpr std::size_t left_stick_y = 1;

}  // namespace

std::string_view host_input_device_name(HostInputDevice device) noexcept {
  const auto index = static_cast<std::size_t>(device);
  return index < device_names.size() ? device_names[index] : std::string_view{};
}

// The order must match controls(), whose index is also the bit number in read. An index of 5 or
// more gives fire2.
InputSource& JoystickMapping::control(std::size_t i) noexcept {
  switch (i) {
    case 0: return up;
    case 1: return down;
    case 2: return left;
    case 3: return right;
    case 4: return fire1;
    default: return fire2;
  }
}

JoystickMapping default_joystick_mapping(HostInputDevice device) noexcept {
  const auto index = static_cast<std::size_t>(device);
  return index < keyboard_set_count ? keyboard_defaults[index] : gamepad_default;
}

JoystickMappings default_joystick_mappings() noexcept {
  JoystickMappings mappings;
  for (std::size_t i = 0; i < host_input_device_count; ++i) {
    mappings[i] = default_joystick_mapping(static_cast<HostInputDevice>(i));
  }
  return mappings;
}

std::uint64_t JoystickMapping::read(const JoystickMappings& mappings, std::uint8_t port, std::span<const bool> keys,
                                    std::span<const GamepadSample> samples) noexcept {
  // Port 0 marks unconnected devices, so without this return their mappings would match and give
  // bits.
  if (port == 0) return 0;
  std::uint64_t bits = 0;
  for (std::size_t device = 0; device < host_input_device_count; ++device) {
    const auto& mapping = mappings[device];
    if (mapping.port != port) continue;
    const auto controls = mapping.controls();
    if (device < keyboard_set_count) {
      for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& source = controls[i];
        // Control i sets bit i: fire1 is control 4, and 1 << 4 is joystick_fire1.
        if (source.kind == InputSourceKind::key && source.index < keys.size() && keys[source.index]) bits |= 1u << i;
      }
      continue;
    }
    const std::size_t gamepad = device - keyboard_set_count;
    if (gamepad >= samples.size()) continue;
    const auto& sample = samples[gamepad];
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (gamepad_source_active(controls[i], sample)) bits |= 1u << i;
    }
    if (mapping.stick) {
      // The stick adds to the mapped buttons, so up on a button and down on the stick give 1 | 2 =
      // 3. An axis exactly at the threshold gives nothing.
      if (sample.axes[left_stick_y] < -axis_threshold) bits |= joystick_up;
      if (sample.axes[left_stick_y] > axis_threshold) bits |= joystick_down;
      if (sample.axes[left_stick_x] < -axis_threshold) bits |= joystick_left;
      if (sample.axes[left_stick_x] > axis_threshold) bits |= joystick_right;
    }
  }
  return bits;
}

void JoystickMapping::mask_keys(const JoystickMappings& mappings, std::size_t port_count,
                                std::span<std::uint8_t> machine_keys) noexcept {
  for (std::size_t device = 0; device < keyboard_set_count; ++device) {
    const auto& mapping = mappings[device];
    // A set on port 3 of a two-port machine drives nothing there, so its keys go on typing.
    if (mapping.port < 1 || mapping.port > port_count) continue;
    for (const auto& source : mapping.controls()) {
      if (source.kind == InputSourceKind::key && source.index < machine_keys.size()) machine_keys[source.index] = 0;
    }
  }
}

}  // namespace plena::config
