/*
 * Checks how the input section of a machine definition becomes an InputMap and a keyboard layout,
 * and how a joystick's state becomes key presses. The expected tables, devices and layouts are
 * looked up by name, so the pointers must match the shared entries themselves.
 */
#include <gtest/gtest.h>

#include <array>

#include "sdk/input_map.hpp"

namespace plena::sdk {
namespace {

using nlohmann::json;

TEST(InputMap, EmptyPortsAreNullAndDevicesComeFromTheTable) {
  const auto map = read_input_map(json::parse(
      R"({"input":{"keyboard":"zx-spectrum","joystick_table":"zx-spectrum",
                   "joystick_devices":["kempston","cursor"],"joysticks":["none","kempston"]}})"));
  ASSERT_TRUE(map);
  ASSERT_EQ(map->table, find_joystick_table("zx-spectrum"));
  ASSERT_EQ(map->joysticks.size(), 2u);
  // "none" keeps its port in the list as a null entry, so port numbers do not shift when an
  // earlier port is empty.
  EXPECT_EQ(map->joysticks[0], nullptr);
  EXPECT_EQ(map->joysticks[1], map->table->find_device("kempston"));
  // The allowed devices are repeated for each port, even the empty one, so something can be
  // plugged into it later.
  EXPECT_EQ(map->port_devices, (std::vector<std::vector<std::string>>{{"kempston", "cursor"}, {"kempston", "cursor"}}));
}

TEST(InputMap, WithoutATableEverythingIsEmpty) {
  const auto map = read_input_map(json::parse(R"({"input":{"keyboard":"zx81"}})"));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->table, nullptr);
  EXPECT_TRUE(map->joysticks.empty());
  EXPECT_TRUE(map->port_devices.empty());
}

TEST(InputMap, SectionIssuesBecomeDefinitionErrors) {
  const auto map = read_input_map(json::parse(R"({"input":{"joystick_table":"atari"}})"));
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error().code, PLENA_STATUS_INVALID_ARGUMENT);
  // The message joins a fixed prefix, the JSON path of the bad field and the reason.
  EXPECT_EQ(map.error().message, "definicion: /input/joystick_table: tabla desconocida: atari");
}

TEST(KeyboardLayoutField, FindsTheNamedLayout) {
  const auto layout = read_keyboard_layout(json::parse(R"({"input":{"keyboard":"msx-int"}})"));
  ASSERT_TRUE(layout);
  EXPECT_EQ(*layout, find_keyboard_layout("msx-int"));
}

TEST(PressJoystickKeys, SetsTheKeysTheDeviceNames) {
  const KeyboardLayout& layout = *find_keyboard_layout("zx-spectrum");
  const JoystickDevice& cursor = *find_joystick_table("zx-spectrum")->find_device("cursor");
  const std::size_t zero = *find_key_index(layout, "0");
  const std::size_t seven = *find_key_index(layout, "7");

  std::array<std::uint8_t, 32> keys{};
  press_joystick_keys(cursor, 0x10, layout.keys, keys);
  std::array<std::uint8_t, 32> expected{};
  // Keys are one bit each by layout index: index 10 would be bit 2 of byte 1. The 32 bytes leave
  // room for 256 keys.
  expected[zero / 8] |= static_cast<std::uint8_t>(1u << (zero % 8));
  EXPECT_EQ(keys, expected);

  // Second fire has no key on this device; up adds "7".
  press_joystick_keys(cursor, 0x21, layout.keys, keys);
  // The bit of "0" stays in expected because a press only adds bits and does not clear those of
  // the call before.
  expected[seven / 8] |= static_cast<std::uint8_t>(1u << (seven % 8));
  EXPECT_EQ(keys, expected);

  // A layout without those keys presses nothing.
  std::array<std::uint8_t, 32> none{};
  // 0x3F sets six joystick bits at once, so none of the device's inputs finds a key in this
  // layout.
  press_joystick_keys(cursor, 0x3F, find_keyboard_layout("gx4000")->keys, none);
  EXPECT_EQ(none, (std::array<std::uint8_t, 32>{}));
}

}  // namespace
}  // namespace plena::sdk
