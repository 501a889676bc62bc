/*
 * Checks how host keys and gamepads become joystick bits for a machine port. JoystickMapping::read
 * merges the devices assigned to the asked port into one mask, and mask_keys clears the keys those
 * keyboard sets use from the state the machine's own keyboard sees. Both work on spans that may be
 * shorter than the full key range.
 */
#include <vector>

#include <gtest/gtest.h>

#include "config/joystick_mapping.hpp"

namespace plena::config {
namespace {

struct HostKeys {
  bool keys[512] = {};
  std::span<const bool> span() const { return keys; }
};

TEST(JoystickMapping, DefaultDevicesAllDrivePortOneTogether) {
  const auto mappings = default_joystick_mappings();
  HostKeys host;
  host.keys[82] = true;  // keyboard-a up
  host.keys[21] = true;  // keyboard-b up: not connected by default
  std::vector<GamepadSample> pads(2);
  pads[0].buttons[0] = 1;   // gamepad-1 fire 1
  pads[1].buttons[14] = 1;  // gamepad-2 right
  // One bit from each of three devices is joined with OR, since they share port 1.
  EXPECT_EQ(JoystickMapping::read(mappings, 1, host.span(), pads), joystick_up | joystick_fire1 | joystick_right);
  EXPECT_EQ(JoystickMapping::read(mappings, 2, host.span(), pads), 0u);
  // Port 0 means not connected, so asking for it gives nothing although keyboard-b sits there with
  // a key held.
  EXPECT_EQ(JoystickMapping::read(mappings, 0, host.span(), pads), 0u);
  // A gamepad that was not sampled reads nothing.
  EXPECT_EQ(JoystickMapping::read(mappings, 1, host.span(), std::span(pads).first(1)), joystick_up | joystick_fire1);
  // A short key state holds no keys past its end.
  EXPECT_EQ(JoystickMapping::read(mappings, 1, std::span(host.keys, 80), {}), 0u);
}

TEST(JoystickMapping, TheStickSteersPastTheThreshold) {
  auto mappings = default_joystick_mappings();
  struct Case {
    std::int16_t x, y;
    bool stick;
    std::uint64_t bits;
  };
  // The threshold is strict: -12001 steers left and -12000 does not. Positive y is down, two axes
  // together give a diagonal, and with stick off the axes are ignored.
  const Case cases[] = {
      {-12001, 0, true, joystick_left}, {-12000, 0, true, 0},  {12001, -12001, true, joystick_right | joystick_up},
      {0, 32767, true, joystick_down},  {-12001, 0, false, 0},
  };
  for (const auto& c : cases) {
    mappings[4].stick = c.stick;
    std::vector<GamepadSample> pads(1);
    pads[0].axes[0] = c.x;
    pads[0].axes[1] = c.y;
    EXPECT_EQ(JoystickMapping::read(mappings, 1, {}, pads), c.bits) << c.x << "," << c.y;
  }
}

TEST(JoystickMapping, KeyboardSetsOnlyReadKeysAndGamepadsOnlyTheirControls) {
  auto mappings = default_joystick_mappings();
  mappings[1].port = 2;
  mappings[1].up = {InputSourceKind::button, 0};  // a button on a keyboard set counts for nothing
  mappings[5].port = 2;
  mappings[5].fire2 = {InputSourceKind::axis_positive, 5};
  HostKeys host;
  host.keys[4] = true;  // keyboard-b fire 1
  std::vector<GamepadSample> pads(2);
  // This is gamepad-1's fire 1 and also the button set as keyboard-b's up. Neither may show on
  // port 2: gamepad-1 is on port 1, and a keyboard set reads no buttons.
  pads[0].buttons[0] = 1;
  pads[1].axes[5] = 30000;
  EXPECT_EQ(JoystickMapping::read(mappings, 2, host.span(), pads), joystick_fire1 | joystick_fire2);
}

TEST(JoystickMapping, OnlySetsOnTheMachinesPortsAreMasked) {
  auto mappings = default_joystick_mappings();
  mappings[1].port = 3;  // keyboard-b on a port a two-port machine lacks
  mappings[2].port = 2;
  std::vector<std::uint8_t> machine(512, 1);
  JoystickMapping::mask_keys(mappings, 2, machine);
  // Keyboard-a on port 1 and keyboard-c on port 2 are in use, so their keys no longer reach the
  // machine.
  for (const auto key : {82, 81, 80, 79, 226, 230, 12, 14, 13, 15, 228, 229}) EXPECT_EQ(machine[key], 0) << key;
  // Keyboard-b is on port 3 of a two-port machine and so does nothing; its keys, such as 21 and 4,
  // stay usable for typing.
  for (const auto key : {21, 9, 7, 10, 4, 22, 96}) EXPECT_EQ(machine[key], 1) << key;
  // With 100 entries, keys such as 226 lie past the end and have to be skipped, while 82 is still
  // cleared.
  std::vector<std::uint8_t> short_state(100, 1);
  JoystickMapping::mask_keys(mappings, 2, short_state);
  EXPECT_EQ(short_state[82], 0);
}

TEST(JoystickMapping, DeviceNamesAndDefaults) {
  EXPECT_EQ(host_input_device_name(HostInputDevice::keyboard_c), "keyboard-c");
  EXPECT_EQ(host_input_device_name(HostInputDevice::gamepad_4), "gamepad-4");
  // The eight devices are numbered 0 to 7, so 8 has no name.
  EXPECT_EQ(host_input_device_name(static_cast<HostInputDevice>(8)), "");
  const auto d = default_joystick_mapping(HostInputDevice::keyboard_d);
  EXPECT_EQ(d.port, 0);
  EXPECT_EQ(d.fire2, (InputSource{InputSourceKind::key, 99}));
  const auto g = default_joystick_mapping(HostInputDevice::gamepad_3);
  EXPECT_EQ(g.port, 1);
  EXPECT_TRUE(g.stick);
  EXPECT_EQ(g.up, (InputSource{InputSourceKind::button, 11}));
}

}  // namespace
}  // namespace plena::config
