/*
 * Checks the built-in joystick tables, looked up by machine family id and then by device id. The
 * tests pin which devices a table holds and in what order, how port devices decode addresses and
 * lay out their bits, and which keys the key-driven devices press. Those keys are also resolved
 * against the keyboard layouts, so renaming a key in a layout can fail here. The tests only read
 * the tables and can run in any order.
 */
#include "defs/joystick_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "defs/keyboard_layout.hpp"

namespace plena {
namespace {

TEST(JoystickTables, HoldTheirDevicesInOrder) {
  struct Expected {
    const char* table;
    std::vector<const char*> devices;
  };
  const Expected tables[] = {
      {"zx-spectrum",
       {"kempston", "sinclair1", "sinclair2", "cursor", "kempston_mouse", "gunstick", "gunstick_sinclair1",
        "gunstick_sinclair2", "magnum", "magnum_aux", "defender"}},
      {"pentagon",
       {"kempston", "sinclair1", "sinclair2", "cursor", "kempston_mouse", "gunstick", "gunstick_sinclair1",
        "gunstick_sinclair2", "magnum", "magnum_aux", "defender"}},
      {"zx81", {"cursor"}},
      {"jupiter-ace", {"cursor"}},
      {"amstrad-cpc", {"amstrad1", "amstrad2"}},
      {"gx4000", {"amstrad1", "amstrad2"}},
      {"msx", {"msx", "cursor"}},
      {"test-pattern", {"joystick", "paddles", "analog", "mouse", "lightgun"}},
  };
  EXPECT_EQ(joystick_tables().size(), 8u);
  for (const auto& t : tables) {
    SCOPED_TRACE(t.table);
    const auto* table = find_joystick_table(t.table);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->devices.size(), t.devices.size());
    for (std::size_t i = 0; i < t.devices.size(); ++i) {
      EXPECT_EQ(table->devices[i].id, t.devices[i]);
      // The byte after each view must be a terminator, so that data() can be handed on as a C
      // string; a view cut from the middle of a longer string would fail.
      EXPECT_EQ(table->devices[i].id.data()[table->devices[i].id.size()], '\0');
      EXPECT_EQ(table->devices[i].label.data()[table->devices[i].label.size()], '\0');
    }
  }
  // Table ids are not layout ids: msx-int names a keyboard layout, while the joystick table is
  // plain msx.
  EXPECT_EQ(find_joystick_table("msx-int"), nullptr);
  EXPECT_EQ(find_joystick_table("MSX"), nullptr);
  EXPECT_EQ(find_joystick_table(""), nullptr);
}

TEST(JoystickTables, MsxDevices) {
  const auto& msx = *find_joystick_table("msx");
  const auto& port = msx.devices[0];
  EXPECT_EQ(port.kind, JoystickKind::io_port);
  EXPECT_EQ(port.device, JoystickDeviceType::joystick);
  // Slots run up, down, left, right and then two buttons, in step with the cursor keys below, so
  // slot 0 (up) is bit 0x01.
  EXPECT_EQ(port.bits, (std::array<std::uint8_t, 6>{0x01, 0x02, 0x04, 0x08, 0x10, 0x20}));
  const auto& cursor = msx.devices[1];
  EXPECT_EQ(cursor.kind, JoystickKind::keys);
  EXPECT_EQ(cursor.label, "Cursor (SPACE, M)");
  EXPECT_EQ(cursor.keys, (std::array<std::string_view, 6>{"up", "down", "left", "right", "space", "m"}));
}

// A zero mask means the device has no port; without that first test, a mask and match of 0 would
// answer at every address. With mask 0x00e0 and match 0, port 0xff1f gives 0 and answers, while
// 0x003f gives 0x20 and does not.
bool answers(const JoystickDevice& device, std::uint16_t port) {
  return device.port_mask != 0 && (port & device.port_mask) == device.port_match;
}

TEST(JoystickTables, KempstonPortDecodingDiffersOnThePentagon) {
  const auto& spectrum = *find_joystick_table("zx-spectrum")->find_device("kempston");
  const auto& pentagon = *find_joystick_table("pentagon")->find_device("kempston");
  EXPECT_EQ(spectrum.label, "Kempston");
  EXPECT_EQ(spectrum.bits, (std::array<std::uint8_t, 6>{0x08, 0x04, 0x02, 0x01, 0x10, 0}));
  EXPECT_TRUE(answers(spectrum, 0x001f));
  EXPECT_TRUE(answers(spectrum, 0xff1f));
  EXPECT_TRUE(answers(spectrum, 0x0000));
  EXPECT_FALSE(answers(spectrum, 0x003f));
  // On the Pentagon the whole low byte must equal 0x1f and the high byte is ignored, so 0x000f is
  // refused here though the Spectrum's mask would accept it.
  EXPECT_TRUE(answers(pentagon, 0xff1f));
  EXPECT_FALSE(answers(pentagon, 0x000f));
  EXPECT_FALSE(answers(pentagon, 0x001e));

  // Apart from the three Kempston-port devices, the Pentagon table is the Spectrum's.
  const auto& a = find_joystick_table("zx-spectrum")->devices;
  const auto& b = find_joystick_table("pentagon")->devices;
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(std::string(a[i].id));
    EXPECT_EQ(a[i].id, b[i].id);
    EXPECT_EQ(a[i].label, b[i].label);
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_EQ(a[i].device, b[i].device);
    EXPECT_EQ(a[i].bits, b[i].bits);
    EXPECT_EQ(a[i].keys, b[i].keys);
    const bool kempston_port = a[i].id == "kempston" || a[i].id == "gunstick" || a[i].id == "defender";
    EXPECT_EQ(a[i].port_mask, kempston_port ? 0x00e0 : 0);
    EXPECT_EQ(b[i].port_mask, kempston_port ? 0x00ff : 0);
    EXPECT_EQ(b[i].port_match, kempston_port ? 0x001f : 0);
  }
}

TEST(JoystickTables, KeyDevicesPressKeysOfTheirFamilyLayout) {
  // msx appears twice because its one table has to work with both MSX layouts.
  const std::pair<const char*, const char*> families[] = {
      {"zx-spectrum", "zx-spectrum"}, {"pentagon", "zx-spectrum"}, {"zx81", "zx81"},   {"jupiter-ace", "jupiter-ace"},
      {"amstrad-cpc", "amstrad-cpc"}, {"gx4000", "gx4000"},        {"msx", "msx-int"}, {"msx", "msx-jp"},
  };
  for (const auto& [table_id, layout_id] : families) {
    const auto* layout = find_keyboard_layout(layout_id);
    for (const auto& device : find_joystick_table(table_id)->devices) {
      SCOPED_TRACE(std::string(table_id) + "/" + std::string(device.id));
      for (auto key : device.keys) {
        // Reads as an implication: a device that is not of kind keys must leave its key slots
        // empty. A key device may leave some empty too, as sinclair1 does with its sixth.
        EXPECT_EQ(device.kind == JoystickKind::keys || key.empty(), true);
        if (!key.empty()) {
          EXPECT_TRUE(find_key_index(*layout, key)) << key;
        }
      }
    }
  }
  const auto& sinclair1 = *find_joystick_table("zx-spectrum")->find_device("sinclair1");
  EXPECT_EQ(sinclair1.keys, (std::array<std::string_view, 6>{"9", "8", "6", "7", "0", ""}));
  const auto& ace = *find_joystick_table("jupiter-ace")->find_device("cursor");
  EXPECT_EQ(ace.keys, (std::array<std::string_view, 6>{"6", "7", "5", "8", "0", ""}));
}

TEST(JoystickTables, FindDeviceIsExact) {
  const auto& test = *find_joystick_table("test-pattern");
  // Comparing addresses proves that the lookup returns the table's own entry and not a copy.
  EXPECT_EQ(test.find_device("paddles"), &test.devices[1]);
  EXPECT_EQ(test.find_device("paddles")->device, JoystickDeviceType::paddle);
  EXPECT_EQ(test.find_device("nada"), nullptr);
  EXPECT_EQ(test.find_device(""), nullptr);
  EXPECT_EQ(test.find_device("Paddles"), nullptr);
}

}  // namespace
}  // namespace plena
