/*
 * Holds the fixed joysticks, mice and light guns of each machine and finds them by id. Small
 * constexpr functions, one for each device kind, fill the records, so fields a kind does not use
 * get their none values. A caller first finds the machine's table, then asks that table for the
 * device, because an id such as "cursor" recurs in several tables with different keys. The data is
 * constant and static, so returned pointers stay valid for the run.
 */
#include "defs/joystick_table.hpp"

#include <array>

namespace plena {

namespace {

using K = JoystickKind;
using D = JoystickDeviceType;

constexpr std::array<std::uint8_t, 6> no_bits{};
constexpr std::array<std::string_view, 6> no_keys{};

// The record is filled by position and must follow the field order of JoystickDevice; mask and
// match share a type, so swapping them still compiles.
constexpr JoystickDevice io(std::string_view id, std::string_view label, std::uint16_t mask, std::uint16_t match,
                            std::array<std::uint8_t, 6> bits) {
  return {id, label, K::io_port, D::joystick, mask, match, bits, no_keys};
}

constexpr JoystickDevice keyed(std::string_view id, std::string_view label, std::array<std::string_view, 6> keys) {
  return {id, label, K::keys, D::joystick, 0, 0, no_bits, keys};
}

constexpr JoystickDevice peripheral(std::string_view id, std::string_view label, D device, std::uint16_t mask = 0,
                                    std::uint16_t match = 0) {
  return {id, label, K::peripheral, device, mask, match, no_bits, no_keys};
}

// Interface 2 and cursor joysticks press number keys; fire2 has no key.
constexpr auto sinclair1 = keyed("sinclair1", "Sinclair 1 (Interface 2, 6-0)", {"9", "8", "6", "7", "0", ""});
// Names go in control order, not key order: up 4, down 3, left 1, right 2, fire1 5.
constexpr auto sinclair2 = keyed("sinclair2", "Sinclair 2 (Interface 2, 1-5)", {"4", "3", "1", "2", "5", ""});
constexpr auto spectrum_cursor = keyed("cursor", "Cursor (Protek/AGF, 5-8, 0)", {"7", "6", "5", "8", "0", ""});
constexpr auto kempston_mouse = peripheral("kempston_mouse", "Kempston Mouse", D::mouse);
constexpr auto gunstick_sinclair1 = peripheral("gunstick_sinclair1", "Gunstick (MHT, Sinclair 1)", D::lightgun);
constexpr auto gunstick_sinclair2 = peripheral("gunstick_sinclair2", "Gunstick (MHT, Sinclair 2)", D::lightgun);
constexpr auto magnum = peripheral("magnum", "Magnum Light Phaser (EAR)", D::lightgun);
constexpr auto magnum_aux = peripheral("magnum_aux", "Magnum Light Phaser (AUX)", D::lightgun);

// In control order, so right, the fourth, is 0x01; the closing 0 says there is no fire2.
constexpr std::array<std::uint8_t, 6> kempston_bits{0x08, 0x04, 0x02, 0x01, 0x10, 0};

// The Kempston-port devices decode only A5-A7 low on a Spectrum; on the Pentagon they
// answer port 0x1f alone. Everything else is the same on both.
constexpr std::array<JoystickDevice, 11> spectrum_family_devices(std::uint16_t mask, std::uint16_t match) {
  // Only kempston, gunstick and defender take the mask and match; the other devices keep a mask of
  // 0.
  return {
      io("kempston", "Kempston", mask, match, kempston_bits),
      sinclair1,
      sinclair2,
      spectrum_cursor,
      kempston_mouse,
      peripheral("gunstick", "Gunstick (MHT, Kempston)", D::lightgun, mask, match),
      gunstick_sinclair1,
      gunstick_sinclair2,
      magnum,
      magnum_aux,
      peripheral("defender", "Defender Light Gun (Kempston)", D::lightgun, mask, match),
  };
}

// Port 0x1f matches, since 0x1f & 0xe0 is 0; port 0x3f leaves 0x20 and does not.
constexpr auto spectrum_devices = spectrum_family_devices(0x00e0, 0x0000);
// The whole low byte must be 0x1f and the high byte is ignored, so 0xff1f matches too.
constexpr auto pentagon_devices = spectrum_family_devices(0x00ff, 0x001f);

constexpr JoystickDevice zx81_devices[] = {
    keyed("cursor", "Cursor (5-8, 0)", {"7", "6", "5", "8", "0", ""}),
};

// Up is 6 and down is 7, the reverse of the ZX81, in line with this machine's editing keys.
constexpr JoystickDevice jupiter_ace_devices[] = {
    keyed("cursor", "Cursor (5-8, 0)", {"6", "7", "5", "8", "0", ""}),
};

constexpr auto amstrad1 =
    keyed("amstrad1", "Amstrad 1", {"joy1_up", "joy1_down", "joy1_left", "joy1_right", "joy1_fire1", "joy1_fire2"});

// The CPC's second joystick shares the keyboard matrix row of 6, 5, R, T, G, F.
constexpr JoystickDevice amstrad_cpc_devices[] = {
    amstrad1,
    keyed("amstrad2", "Amstrad 2", {"6", "5", "r", "t", "g", "f"}),
};

// Same id as on the CPC but other key names, because the gx4000 layout has no keys called 6, 5, r,
// t, g or f.
constexpr JoystickDevice gx4000_devices[] = {
    amstrad1,
    keyed("amstrad2", "Amstrad 2", {"joy2_up", "joy2_down", "joy2_left", "joy2_right", "joy2_fire1", "joy2_fire2"}),
};

constexpr JoystickDevice msx_devices[] = {
    io("msx", "MSX", 0, 0, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20}),
    keyed("cursor", "Cursor (SPACE, M)", {"up", "down", "left", "right", "space", "m"}),
};

constexpr JoystickDevice test_pattern_devices[] = {
    peripheral("joystick", "Joystick", D::joystick),    peripheral("paddles", "Paddles", D::paddle),
    peripheral("analog", "Analog", D::analog_joystick), peripheral("mouse", "Mouse", D::mouse),
    peripheral("lightgun", "Lightgun", D::lightgun),
};

// Each entry only views its device array, so those arrays must have static storage.
constexpr JoystickTable tables[] = {
    {"zx-spectrum", spectrum_devices},
    {"pentagon", pentagon_devices},
    {"zx81", zx81_devices},
    {"jupiter-ace", jupiter_ace_devices},
    {"amstrad-cpc", amstrad_cpc_devices},
    {"gx4000", gx4000_devices},
    {"msx", msx_devices},
    {"test-pattern", test_pattern_devices},
};

}  // namespace

const JoystickDevice* JoystickTable::find_device(std::string_view device_id) const {
  for (const auto& device : devices) {
    if (device.id == device_id) return &device;
  }
  return nullptr;
}

const JoystickTable* find_joystick_table(std::string_view id) {
  for (const auto& table : tables) {
    if (table.id == id) return &table;
  }
  return nullptr;
}

std::span<const JoystickTable> joystick_tables() { return tables; }

}  // namespace plena
