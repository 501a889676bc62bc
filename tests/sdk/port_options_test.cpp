/*
 * Covers small helpers that families share: joystick options and the device list over an InputMap,
 * key names turned into keyboard rows, processor reports, and the notice of fast loading. The
 * option tests start from a map with two ports and check both the answer and what the map holds
 * afterwards. The report tests collect output through plain callbacks that write to a local
 * variable.
 */
#include <gtest/gtest.h>

#include "sdk/cpu_reports.hpp"
#include "sdk/host_link.hpp"
#include "sdk/key_rows.hpp"
#include "sdk/port_options.hpp"

namespace plena::sdk {
namespace {

using nlohmann::json;

// Port 1 starts with kempston and port 2 empty, and both allow kempston and cursor. The check is
// an EXPECT because ASSERT cannot be used in a function that returns a value.
InputMap spectrum_ports() {
  auto map = read_input_map(json::parse(
      R"({"input":{"keyboard":"zx-spectrum","joystick_table":"zx-spectrum",
                   "joystick_devices":["kempston","cursor"],"joysticks":["kempston","none"]}})"));
  EXPECT_TRUE(map);
  return std::move(*map);
}

TEST(PortOptions, JoystickIdsNameOneOrTwoDigitPorts) {
  struct Row {
    std::string_view id;
    std::optional<std::size_t> port;
  };
  // One or two digits are accepted, with a leading zero allowed, so "joystick01" is port 1.
  // Parsing ignores how many ports exist: "joystick12" gives 12 even if no machine has it.
  const Row rows[] = {{"joystick1", 1},
                      {"joystick01", 1},
                      {"joystick12", 12},
                      {"joystick", std::nullopt},
                      {"joystick123", std::nullopt},
                      {"joystickx", std::nullopt},
                      {"Joystick1", std::nullopt}};
  for (const Row& row : rows) EXPECT_EQ(joystick_port_number(row.id), row.port) << row.id;
}

TEST(PortOptions, SetsRefusesAndLists) {
  InputMap map = spectrum_ports();
  ASSERT_TRUE(set_joystick_option(map, "joystick2", "cursor"));
  EXPECT_EQ(map.joysticks[1], map.table->find_device("cursor"));
  ASSERT_TRUE(set_joystick_option(map, "joystick01", "none"));
  EXPECT_EQ(map.joysticks[0], nullptr);

  const auto refused = set_joystick_option(map, "joystick1", "sinclair1");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(refused.error().message, "joystick no valido para el puerto 1: \"sinclair1\"");
  // Ports count from 1 and this map has two, so both 3 and 0 parse as numbers but name no port.
  EXPECT_EQ(set_joystick_option(map, "joystick3", "none").error().message, "opcion desconocida: joystick3");
  EXPECT_EQ(set_joystick_option(map, "joystick0", "none").error().message, "opcion desconocida: joystick0");
  // The refused value is printed as JSON, so the number 1 appears bare while a string keeps its
  // quotes.
  EXPECT_EQ(set_joystick_option(map, "joystick1", 1).error().message, "joystick no valido para el puerto 1: 1");

  json list = json::array();
  append_joystick_options(map, list);
  EXPECT_EQ(list.dump(), R"([{"id":"joystick1","value":"none"},{"id":"joystick2","value":"cursor"}])");

  // One place for the keyboard and one for each possible port; here three are used, the keyboard
  // and two ports.
  std::array<plena_input_device, max_joystick_ports + 1> storage{};
  const auto devices = list_input_devices(map, storage);
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 3u);
  EXPECT_STREQ((*devices)[0].label, "Teclado");
  EXPECT_STREQ((*devices)[1].id, "none");
  EXPECT_STREQ((*devices)[1].label, "Ninguno");
  EXPECT_STREQ((*devices)[2].id, "cursor");
}

// A device the definition allows but the table does not hold must not empty the port while
// reporting success.
TEST(PortOptions, AnAllowedDeviceMissingFromTheTableIsRefused) {
  InputMap map = spectrum_ports();
  map.port_devices[0].push_back("ghost");
  const auto refused = set_joystick_option(map, "joystick1", "ghost");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "joystick no valido para el puerto 1: \"ghost\"");
  // The refusal must leave the port as it was, with kempston still plugged in.
  EXPECT_EQ(map.joysticks[0], map.table->find_device("kempston"));
}

TEST(PortOptions, FlagsMustBeBooleans) {
  EXPECT_EQ(option_flag("fast_load", true), true);
  EXPECT_EQ(option_flag("tape_sound", 1).error().message, "tape_sound: debe ser true o false");
}

TEST(KeyRows, NamedKeysReachTheirRows) {
  const KeyboardLayout& layout = *find_keyboard_layout("zx81");
  KeySet keys{};
  press_key_name(keys, layout, "shift");
  press_key_name(keys, layout, "enter");
  press_key_name(keys, layout, "nonexistent");
  press_key_name(keys, layout, "");
  std::array<std::uint8_t, 16> rows{};
  // Filling the rows with stale bits first shows that the conversion overwrites them; any left
  // over would raise the count below.
  rows.fill(0xAA);
  key_set_to_rows(keys, layout, rows);
  int set = 0;
  for (std::uint8_t row : rows) set += __builtin_popcount(row);
  // Four names were pressed but only two exist in the layout, so the unknown and empty names must
  // add no bits.
  EXPECT_EQ(set, 2);
  const LayoutKey& enter = layout.keys[*find_key_index(layout, "enter")];
  EXPECT_NE(rows[enter.row] & (1u << enter.column), 0u);
}

TEST(CpuReports, RegistersDocumentIsCompactAndSorted) {
  chips::Z80Registers cpu;
  cpu.pc = 0x1234;
  // Numbers are written in decimal, so 0x1234 becomes 4660, and the keys are in alphabetical
  // order. The 65535 values are the defaults of a fresh register set.
  EXPECT_EQ(registers_document(cpu, 7, 99),
            R"({"af":65535,"bc":65535,"de":65535,"frame":7,"frame_tstate":99,"hl":65535,"i":0,"iff1":false,)"
            R"("im":0,"ix":65535,"iy":65535,"pc":4660,"r":0,"sp":65535})");
}

TEST(CpuReports, TraceLinesLoseTheirLineFeed) {
  TraceOutput out;
  std::string seen;
  out.user = &seen;
  out.fn = [](void* user, const char* text, std::size_t length) {
    // Uses the given length and does not look for a terminator, so the size checked below is
    // exactly what was sent.
    static_cast<std::string*>(user)->assign(text, length);
  };
  out.emit(chips::Z80Registers{}, 0);
  EXPECT_EQ(seen.size(), 146u);
  EXPECT_NE(seen.back(), '\n');
}

TEST(FastLoadReport, SendsOnlyChanges) {
  std::vector<std::uint8_t> sent;
  const HostLink host{[](void* user, std::uint32_t request, void* payload) {
                        if (request == PLENA_HOST_FAST_LOAD)
                          static_cast<std::vector<std::uint8_t>*>(user)->push_back(
                              static_cast<plena_fast_load_request*>(payload)->active);
                        return true;
                      },
                      &sent};
  FastLoadReport report;
  // Sends nothing, since a new report already counts as inactive. Of the four updates only the
  // second and the last change anything, giving 1 and then 0.
  report.update(host, false);
  report.update(host, true);
  report.update(host, true);
  report.update(host, false);
  EXPECT_EQ(sent, (std::vector<std::uint8_t>{1, 0}));
}

}  // namespace
}  // namespace plena::sdk
