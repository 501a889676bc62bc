// The window's input owner on its own, without a window or a session.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/spectrum/spectrum_typer.hpp"
#include "defs/ui_language.hpp"
#include "devices/typed_text.hpp"
#include "frontend/machine_input.hpp"
#include "frontend/recording_services.hpp"
#include "frontend/window_keys.hpp"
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

// Character mode hands the machine's typing every character a typed text (-ab) types: on
// each keyboard, characters drawn from a seed are typed by character on a PC keyboard, and
// each one the text's conversion to keys takes must go to the typing queue.
TEST_F(MachineInputTest, CharacterModeTypesEveryCharacterATypedTextTypes) {
  const InputDeviceInfo keyboard{PLENA_INPUT_KEYBOARD, "keyboard", "Keyboard"};
  for (const char* name : {"zx-spectrum", "zx81", "jupiter-ace", "amstrad-cpc", "msx-int", "msx-jp"}) {
    const KeyboardLayout& layout = *find_keyboard_layout(name);
    const auto typed_text_types = [&](char c) {
      const std::string text(1, c);
      if (std::string_view(name) == "zx-spectrum") {
        const cores::spectrum::TextKeys keys = cores::spectrum::spectrum_text_keys(text);
        return keys.skipped == 0 && !keys.keys.empty();
      }
      const KeySequence keys = text_to_keys(text, layout);
      return keys.skipped == 0 && !keys.keys.empty();
    };
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      MachineInput machine{preferences, logger, window};
      machine.take_definition({{"input", {{"keyboard", name}}}});
      machine.take_ports(std::span(&keyboard, 1));
      machine.set_keyboard_by_character(true);
      std::mt19937 draw(seed);
      std::uniform_int_distribution<int> printable(0x20, 0x7E);
      for (int n = 0; n < 16; ++n) {
        const char c = static_cast<char>(printable(draw));
        const auto [scancode, shifted] = pc_key(c);
        SDL_KeyboardEvent key{};
        key.type = SDL_EVENT_KEY_DOWN;
        key.scancode = scancode;
        key.mod = shifted ? SDL_KMOD_LSHIFT : SDL_KMOD_NONE;
        key.key = SDL_GetKeyFromScancode(scancode, key.mod, false);
        key.down = true;
        const std::uint64_t before = machine.typing_queued();
        machine.key_down(key);
        machine.key_up(static_cast<std::uint16_t>(scancode));
        if (typed_text_types(c)) {
          EXPECT_EQ(machine.typing_queued(), before + 1) << name << ", seed " << seed << ": '" << c << "'";
        }
      }
    }
  }
}

}  // namespace
}  // namespace plena::frontend
