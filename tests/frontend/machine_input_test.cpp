// The window's input owner on its own, without a window or a session.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "defs/ui_language.hpp"
#include "frontend/machine_input.hpp"
#include "frontend/recording_services.hpp"
#include "sdk/plena_core.h"

namespace plena::frontend {
namespace {

class MachineInputTest : public testing::Test {
 protected:
  MachineInputTest() { set_current_ui_language(UiLanguage::en); }
  ~MachineInputTest() override { set_current_ui_language(saved_language); }

  const UiLanguage saved_language = current_ui_language();
  config::UiPreferences preferences;
  Logger logger;
  RecordingServices window;
  std::vector<std::string>& shown = window.shown;
  MachineInput input{preferences, logger, window};
};

// A device chosen for a port is only the port's device once the session has set the
// option; until then cycling goes on from the one asked for.
TEST_F(MachineInputTest, PortDeviceChangesWhenTheSessionConfirmsIt) {
  input.take_definition({{"input",
                          {{"joystick_table", "test-pattern"},
                           {"joystick_devices", {"joystick", "mouse"}},
                           {"joysticks", {"joystick"}}}}});
  const InputDeviceInfo joystick[] = {{PLENA_INPUT_JOYSTICK, "joystick", "Joystick"}};
  input.take_ports(joystick);
  ASSERT_TRUE(input.has_device_port(0));
  EXPECT_FALSE(input.has_device_port(1));
  EXPECT_EQ(input.next_device(0), std::optional<std::string>("mouse"));

  input.device_requested(0, "mouse");
  EXPECT_EQ(input.port_device_kinds(), std::vector<std::uint8_t>{0});
  EXPECT_EQ(input.next_device(0), std::optional<std::string>("none"));
  input.device_option_set("joystick2");  // another port's option
  EXPECT_TRUE(shown.empty());

  input.device_option_set("joystick1");
  EXPECT_EQ(input.port_device_kinds(), std::vector<std::uint8_t>{1});
  EXPECT_EQ(shown, std::vector<std::string>{"port 1: Mouse"});
  EXPECT_FALSE(input.requested_device(0).has_value());
  input.device_option_set("joystick1");  // nothing waits any more
  EXPECT_EQ(shown.size(), 1u);

  // A failure reported by the session drops what waited.
  input.device_requested(0, "joystick");
  input.forget_device_requests();
  input.device_option_set("joystick1");
  EXPECT_EQ(input.port_device_kinds(), std::vector<std::uint8_t>{1});
}

// The first keyboard takes the keys; joysticks fill up to four ports in the core's order.
TEST_F(MachineInputTest, PortsTheMachineReports) {
  input.take_definition({{"input", {{"keyboard", "zx-spectrum"}}}});
  const InputDeviceInfo joystick{PLENA_INPUT_JOYSTICK, "joystick", "Joystick"};
  const InputDeviceInfo keyboard{PLENA_INPUT_KEYBOARD, "keyboard", "Keyboard"};
  const InputDeviceInfo devices[] = {joystick, keyboard, keyboard, {}, joystick, joystick, joystick, joystick};
  input.take_ports(devices);
  EXPECT_EQ(input.keyboard_port(), std::optional<std::uint32_t>(1));
  EXPECT_EQ(std::vector<std::uint32_t>(input.joystick_ports().begin(), input.joystick_ports().end()),
            (std::vector<std::uint32_t>{0, 4, 5, 6}));
  ASSERT_TRUE(input.has_keyboard_map());
  EXPECT_NE(input.input_settings(false).layout, nullptr);

  // A machine without a keyboard port keeps no key map from the one before.
  input.take_ports(std::span(devices, 1));
  EXPECT_FALSE(input.keyboard_port());
  EXPECT_FALSE(input.has_keyboard_map());
  EXPECT_EQ(input.input_settings(false).layout, nullptr);
}

}  // namespace
}  // namespace plena::frontend
