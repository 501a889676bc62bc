#include "frontend/host_input.hpp"

#include <gtest/gtest.h>

#include "defs/keyboard_layout.hpp"

namespace plena::frontend {
namespace {

config::InputSource key(std::uint16_t scancode) { return {config::InputSourceKind::key, scancode}; }
config::InputSource button(std::uint16_t index) { return {config::InputSourceKind::button, index}; }

// No device drives a port unless a case plugs it in.
config::JoystickMappings unplugged() {
  config::JoystickMappings mappings = config::default_joystick_mappings();
  for (auto& mapping : mappings) mapping.port = 0;
  return mappings;
}

// One input pass over a block of its own, the way the session's block is written.
struct Pass {
  PortWriter input;
  InputBlock block;
  std::mutex mutex;
  std::array<bool, 512> keys{};
  config::JoystickMappings mappings = unplugged();
  config::InputBindings bindings = config::InputBindings::defaults();
  config::PointerSettings pointer;
  std::vector<std::uint32_t> ports;
  std::vector<std::uint8_t> kinds;
  InputPassSources sources;

  void run() {
    sources.joystick_ports = ports;
    sources.port_kinds = kinds;
    sources.keyboard = keys;
    sources.mappings = &mappings;
    sources.bindings = &bindings;
    sources.pointer = &pointer;
    block = InputBlock{};
    input.pass(sources, block, mutex);
  }
};

TEST(HostInput, SwappedPortsTradeLogicalPortsOneAndTwoOnly) {
  struct Case {
    std::size_t count;
    bool swap;
    std::vector<std::uint8_t> logical;
  };
  const Case cases[] = {
      {2, false, {1, 2}}, {2, true, {2, 1}}, {1, true, {1}}, {4, true, {2, 1, 3, 4}}, {3, false, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> logical;
    for (std::size_t i = 0; i < c.count; ++i) logical.push_back(logical_port(i, c.count, c.swap));
    EXPECT_EQ(logical, c.logical) << c.count << " " << c.swap;
  }

  // Keyboard set A drives logical port 1 with X, set B logical port 2 with Y.
  Pass pass;
  pass.mappings[0] = {1, key(27), {}, {}, {}, {}, {}, false};
  pass.mappings[1] = {2, key(28), {}, {}, {}, {}, {}, false};
  pass.ports = {1, 2};
  pass.kinds = {0, 0};
  pass.keys[27] = true;  // X: logical port 1 up
  pass.sources.swap_ports = true;
  pass.run();
  EXPECT_TRUE(pass.block.changed[1]);
  EXPECT_EQ(pass.block.ports[1].buttons, 0u);
  EXPECT_TRUE(pass.block.changed[2]);
  EXPECT_EQ(pass.block.ports[2].buttons, config::joystick_up);
  // Unchanged bits are not written again.
  pass.run();
  EXPECT_FALSE(pass.block.changed[1]);
  EXPECT_FALSE(pass.block.changed[2]);
}

TEST(HostInput, PadKeyButtonPressesMachineKeysAndLeavesTheJoystick) {
  Pass pass;
  const KeyboardLayout& layout = *find_keyboard_layout("zx-spectrum");
  config::PadKeyMap pad_keys;
  pad_keys.sets[0][0] = {button(0), "space", ""};
  pad_keys.sets[0][1] = {{config::InputSourceKind::axis_negative, 1}, "q", ""};
  const auto resolved = config::resolve_pad_keys(pad_keys, layout);
  pass.mappings[4] = config::default_joystick_mapping(config::HostInputDevice::gamepad_1);
  pass.mappings[4].port = 1;
  pass.mappings[4].fire1 = button(0);
  pass.ports = {1};
  pass.kinds = {0};
  pass.sources.keyboard_port = 0;
  pass.sources.resolved_pad_keys = &resolved;
  pass.sources.pad_keys = &pad_keys;
  config::GamepadSample sample;
  sample.buttons[0] = 1;
  sample.axes[1] = 20000;  // stick down: the half no pad key uses
  pass.input.gamepad_samples = {sample};
  pass.run();
  const auto space = *find_key_index(layout, "space");
  EXPECT_TRUE(pass.block.changed[0]);
  EXPECT_NE(pass.block.ports[0].keys[space / 8] & (1u << (space % 8)), 0);
  EXPECT_EQ(pass.input.joystick_samples[0].buttons[0], 0);
  EXPECT_EQ(pass.input.joystick_samples[0].axes[1], 20000);
  EXPECT_EQ(pass.block.ports[1].buttons & config::joystick_fire1, 0u);

  // The up half is the pad key's: neutralised, and the other half still steers.
  pass.input.gamepad_samples[0].axes[1] = -20000;
  pass.run();
  EXPECT_EQ(pass.input.joystick_samples[0].axes[1], 0);
  const auto q = *find_key_index(layout, "q");
  EXPECT_NE(pass.block.ports[0].keys[q / 8] & (1u << (q % 8)), 0);
}

TEST(HostInput, KeypadEnterWithAltStaysOffTheMachineInProgramMode) {
  const KeyboardLayout& layout = *find_keyboard_layout("zx-spectrum");
  config::HostKeyboardMap map(layout, *config::host_keyboard_layout("zx-spectrum"));
  const auto enter = *find_key_index(layout, "enter");
  for (const std::uint16_t alt : {scancode_left_alt, scancode_right_alt}) {
    for (const bool focus : {false, true}) {
      Pass pass;
      pass.sources.keyboard_port = 0;
      pass.sources.keyboard_map = &map;
      pass.sources.keyboard_focus = focus;
      pass.keys[scancode_keypad_enter] = true;
      pass.keys[alt] = true;
      pass.run();
      const bool pressed = (pass.block.ports[0].keys[enter / 8] & (1u << (enter % 8))) != 0;
      EXPECT_EQ(pressed, focus) << alt << " " << focus;
    }
  }
}

// Two keys tapped between passes: each is held for the frames that take it, one after the
// other with a frame of neither between, and their releases go ahead only then.
TEST(HostInput, TapsShorterThanAFrameReachTheMachineForWholeFramesInOrder) {
  const KeyboardLayout& layout = *find_keyboard_layout("zx-spectrum");
  config::HostKeyboardMap map(layout, *config::host_keyboard_layout("zx-spectrum"));
  const auto bit = [&](const InputBlock& block, const char* name) {
    const auto index = *find_key_index(layout, name);
    return (block.ports[0].keys[index / 8] & (1u << (index % 8))) != 0;
  };
  PortWriter input;
  InputBlock block;
  std::mutex mutex;
  const std::array<bool, 512> up{};
  const config::InputBindings bindings = config::InputBindings::defaults();
  InputPassSources sources;
  sources.keyboard_port = 0;
  sources.keyboard_map = &map;
  sources.keyboard = up;
  sources.bindings = &bindings;
  // One frame: the emulation thread takes the block, then the loop runs a pass.
  const auto frame = [&] {
    const InputBlock taken = take_input(block, mutex);
    input.pass(sources, block, mutex);
    return taken;
  };

  input.key_pressed(SDL_SCANCODE_P);
  EXPECT_TRUE(input.key_released(SDL_SCANCODE_P));
  input.key_pressed(SDL_SCANCODE_Q);
  EXPECT_TRUE(input.key_released(SDL_SCANCODE_Q));
  EXPECT_FALSE(input.key_released(SDL_SCANCODE_Q));  // no press of it waits any more

  for (int pass = 0; pass < 3; ++pass) input.pass(sources, block, mutex);  // no frame ran yet
  EXPECT_TRUE(bit(block, "p"));
  EXPECT_FALSE(bit(block, "q"));
  // Both presses went to the machine whole: their releases may go ahead.
  EXPECT_EQ(input.finished_taps, (std::vector<std::uint16_t>{SDL_SCANCODE_P, SDL_SCANCODE_Q}));
  EXPECT_TRUE(input.taps.empty());

  std::string seen;
  for (int n = 0; n < 2 * static_cast<int>(input.timing.hold_frames) + 2; ++n) {
    const InputBlock taken = frame();
    seen += bit(taken, "p") ? (bit(taken, "q") ? "*" : "p") : (bit(taken, "q") ? "q" : "-");
  }
  EXPECT_EQ(seen, std::string(input.timing.hold_frames, 'p') + std::string(input.timing.gap_frames, '-') +
                      std::string(input.timing.hold_frames, 'q') + "-");

  // Ctrl (SYMBOL SHIFT) and B tapped together: B comes with Ctrl held, though the host let
  // Ctrl go before the machine saw either.
  input.finished_taps.clear();
  input.key_pressed(SDL_SCANCODE_LCTRL, held_modifier_keys(SDL_KMOD_LCTRL));
  input.key_pressed(SDL_SCANCODE_B, held_modifier_keys(SDL_KMOD_LCTRL));
  input.key_released(SDL_SCANCODE_B);
  input.key_released(SDL_SCANCODE_LCTRL);
  input.pass(sources, block, mutex);
  seen.clear();
  for (int n = 0; n < 2 * static_cast<int>(input.timing.hold_frames) + 2; ++n) {
    const InputBlock taken = frame();
    seen += bit(taken, "symbol_shift") ? (bit(taken, "b") ? "*" : "s") : (bit(taken, "b") ? "b" : "-");
  }
  EXPECT_EQ(seen, std::string(input.timing.hold_frames, 's') + std::string(input.timing.gap_frames, '-') +
                      std::string(input.timing.hold_frames, '*') + "-");
}

// A second key pressed just after the first tap is done still waits out the gap the
// machine's ROM needs with every key up, however long that ROM's gap is.
TEST(HostInput, AKeyPressedSoonAfterATapWaitsForTheMachinesGap) {
  struct Case {
    const char* layout;
    const char* first;
    const char* second;
    KeyTiming timing;
  };
  const Case cases[] = {
      {"zx-spectrum", "p", "q", {3, 1}}, {"jupiter-ace", "p", "q", {3, 1}}, {"zx81", "p", "q", {3, 5}},
      {"amstrad-cpc", "p", "q", {3, 3}}, {"msx-int", "p", "q", {4, 4}},
  };
  for (const Case& c : cases) {
    const KeyboardLayout& layout = *find_keyboard_layout(c.layout);
    config::HostKeyboardMap map(layout, *config::host_keyboard_layout(c.layout));
    const auto bit = [&](const InputBlock& block, const char* name) {
      const auto index = *find_key_index(layout, name);
      return (block.ports[0].keys[index / 8] & (1u << (index % 8))) != 0;
    };
    PortWriter input;
    input.timing = key_timing(c.layout);
    EXPECT_EQ(input.timing.hold_frames, c.timing.hold_frames) << c.layout;
    EXPECT_EQ(input.timing.gap_frames, c.timing.gap_frames) << c.layout;
    InputBlock block;
    std::mutex mutex;
    const std::array<bool, 512> up{};
    InputPassSources sources;
    sources.keyboard_port = 0;
    sources.keyboard_map = &map;
    sources.keyboard = up;
    std::string seen;
    const auto frame = [&] {
      const InputBlock taken = take_input(block, mutex);
      input.pass(sources, block, mutex);
      seen += bit(taken, c.first) ? "1" : (bit(taken, c.second) ? "2" : "-");
    };

    input.key_pressed(SDL_SCANCODE_P);
    input.key_released(SDL_SCANCODE_P);
    input.pass(sources, block, mutex);
    for (std::uint32_t n = 0; n < c.timing.hold_frames; ++n) frame();
    // The first tap is done and nothing waits when the next press comes.
    input.key_pressed(SDL_SCANCODE_Q);
    input.key_released(SDL_SCANCODE_Q);
    for (std::uint32_t n = 0; n < c.timing.gap_frames + c.timing.hold_frames + 2; ++n) frame();
    const std::string expected = std::string(c.timing.hold_frames, '1') + std::string(c.timing.gap_frames, '-') +
                                 std::string(c.timing.hold_frames, '2');
    EXPECT_TRUE(seen.starts_with(expected)) << c.layout << ": " << seen;
  }
}

// A press and its release handed over in one pass by a busy host: the machine gets the key
// for as long as the person held it (a fifth of a second: ten frames), not for the
// shortest tap; a key held through a stall of seconds stops short of the ROM's repeat.
TEST(HostInput, AKeyHeldLongerThanATapIsHeldAsLongEvenWhenItsReleaseComesInTheSamePass) {
  const KeyboardLayout& layout = *find_keyboard_layout("amstrad-cpc");
  config::HostKeyboardMap map(layout, *config::host_keyboard_layout("amstrad-cpc"));
  const auto index = *find_key_index(layout, "a");
  const struct {
    std::uint64_t held_ns;
    std::uint32_t frames;
  } cases[] = {{30'000'000, 3}, {200'000'000, 10}, {3'000'000'000, longest_tap_frames}};
  for (const auto& c : cases) {
    PortWriter input;
    input.timing = key_timing("amstrad-cpc");
    InputBlock block;
    std::mutex mutex;
    const std::array<bool, 512> up{};
    InputPassSources sources;
    sources.keyboard_port = 0;
    sources.keyboard_map = &map;
    sources.keyboard = up;
    const std::uint64_t pressed = 5'000'000'000;
    input.key_pressed(SDL_SCANCODE_A, 0, pressed);
    input.key_released(SDL_SCANCODE_A, pressed + c.held_ns);
    input.pass(sources, block, mutex);
    std::uint32_t frames = 0;
    for (int n = 0; n < 40; ++n) {
      const InputBlock taken = take_input(block, mutex);
      input.pass(sources, block, mutex);
      if ((taken.ports[0].keys[index / 8] & (1u << (index % 8))) != 0) ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.held_ns;
  }
}

// A machine keyboard of layout `name` that a writer with that machine's timing feeds from
// the host keys `keys`.
struct KeyboardFrames {
  explicit KeyboardFrames(const char* name)
      : layout(*find_keyboard_layout(name)), map(layout, *config::host_keyboard_layout(name)) {
    input.timing = key_timing(name);
    sources.keyboard_port = 0;
    sources.keyboard_map = &map;
    sources.keyboard = keys;
  }
  KeyboardFrames(const KeyboardFrames&) = delete;
  KeyboardFrames& operator=(const KeyboardFrames&) = delete;

  void pass() { input.pass(sources, block, mutex); }
  // The next `count` frames the machine takes, a character each: the key of `names` its
  // port holds, '+' for more than one of them, '-' for none.
  std::string frames(int count, std::string_view names) {
    std::string seen;
    for (int n = 0; n < count; ++n) {
      const InputBlock taken = take_input(block, mutex);
      char shown = '-';
      for (const char name : names) {
        const auto index = *find_key_index(layout, std::string(1, name));
        if ((taken.ports[0].keys[index / 8] & (1u << (index % 8))) != 0) shown = shown == '-' ? name : '+';
      }
      seen += shown;
    }
    return seen;
  }

  const KeyboardLayout& layout;
  config::HostKeyboardMap map;
  PortWriter input;
  InputBlock block;
  std::mutex mutex;
  std::array<bool, 512> keys{};
  InputPassSources sources;
};

// Taps handed over in one pass, then a host too busy for another pass while the machine
// runs on: each tap lasts its own frames, the gap after it the machine's, and nothing more,
// however many frames run. A key still down when the pass comes is held until a pass sees
// it let go.
TEST(HostInput, TapsLastTheirFramesHoweverManyFramesRunBeforeTheNextPass) {
  for (const char* name : {"zx-spectrum", "jupiter-ace", "zx81", "amstrad-cpc", "msx-int"}) {
    KeyboardFrames machine(name);
    PortWriter& input = machine.input;
    std::array<bool, 512>& keys = machine.keys;
    const auto frames = [&](int count) { return machine.frames(count, "pqx"); };

    // P tapped quicker than a frame, Q held a fifth of a second (ten frames), X still down.
    const std::uint64_t at = 1'000'000'000;
    input.key_pressed(SDL_SCANCODE_P, 0, at);
    input.key_released(SDL_SCANCODE_P, at + 1'000'000);
    input.key_pressed(SDL_SCANCODE_Q, 0, at + 50'000'000);
    input.key_released(SDL_SCANCODE_Q, at + 250'000'000);
    input.key_pressed(SDL_SCANCODE_X, 0, at + 300'000'000);
    keys[SDL_SCANCODE_X] = true;
    machine.pass();
    const std::uint32_t hold = input.timing.hold_frames;
    const std::uint32_t gap = input.timing.gap_frames;
    const std::string expected = std::string(hold, 'p') + std::string(gap, '-') +
                                 std::string(std::max(hold, 10u), 'q') + std::string(gap, '-') + std::string(60, 'x');
    EXPECT_EQ(frames(static_cast<int>(expected.size())), expected) << name;
    keys[SDL_SCANCODE_X] = false;
    input.key_released(SDL_SCANCODE_X, at + 2'000'000'000);
    machine.pass();
    EXPECT_EQ(frames(5), "-----") << name;
  }
}

// A key the machine holds, let go in the same late pass as a tap after it, or let go and
// pressed again: the machine sees it up for its ROM's gap before the next press, as it sees
// a tapped key, or a ROM that takes a new key only once the one before went up (the ZX81's
// debounce, the Ace's) would never take that press.
TEST(HostInput, AKeyLetGoInTheSamePassAsThePressAfterItIsUpForTheGapFirst) {
  for (const char* name : {"zx-spectrum", "jupiter-ace", "zx81", "amstrad-cpc", "msx-int"}) {
    KeyboardFrames machine(name);
    PortWriter& input = machine.input;
    std::array<bool, 512>& keys = machine.keys;
    const auto frames = [&](int count) { return machine.frames(count, "pq"); };
    const std::string hold(input.timing.hold_frames, 'p');
    const std::string gap(input.timing.gap_frames, '-');
    const std::uint64_t at = 1'000'000'000;
    const auto hold_p = [&] {
      keys[SDL_SCANCODE_P] = true;
      input.key_pressed(SDL_SCANCODE_P, 0, at);
      machine.pass();
      EXPECT_EQ(frames(10), std::string(10, 'p')) << name;
    };

    // P held, then let go, and Q tapped, all before the next pass.
    hold_p();
    keys[SDL_SCANCODE_P] = false;
    EXPECT_FALSE(input.key_released(SDL_SCANCODE_P, at + 400'000'000));
    input.key_pressed(SDL_SCANCODE_Q, 0, at + 460'000'000);
    input.key_released(SDL_SCANCODE_Q, at + 490'000'000);
    machine.pass();
    EXPECT_EQ(frames(static_cast<int>(2 * gap.size() + hold.size() + 2)),
              gap + std::string(hold.size(), 'q') + gap + "--")
        << name;

    // P held, let go and pressed again before the next pass: a second press, after the gap
    // the ROM needs to see the same key go.
    hold_p();
    EXPECT_FALSE(input.key_released(SDL_SCANCODE_P, at + 400'000'000));
    input.key_pressed(SDL_SCANCODE_P, 0, at + 460'000'000);
    machine.pass();
    const std::string repeat_gap(std::max(input.timing.gap_frames, input.timing.repeat_gap_frames), '-');
    EXPECT_EQ(frames(static_cast<int>(repeat_gap.size() + hold.size() + 5)), repeat_gap + hold + "ppppp") << name;

    // Q pressed while P is held on: nothing was let go, P stays down with it.
    input.key_pressed(SDL_SCANCODE_Q, 0, at + 600'000'000);
    input.key_released(SDL_SCANCODE_Q, at + 620'000'000);
    machine.pass();
    EXPECT_EQ(frames(static_cast<int>(hold.size() + gap.size() + 2)),
              std::string(hold.size(), '+') + std::string(gap.size(), 'p') + "pp")
        << name;
    keys[SDL_SCANCODE_P] = false;
    input.key_released(SDL_SCANCODE_P, at + 700'000'000);
    machine.pass();
    EXPECT_EQ(frames(3), "---") << name;
  }
}

TEST(HostInput, HeldModifierKeysByScancode) {
  EXPECT_EQ(held_modifier_keys(SDL_KMOD_NONE), 0);
  EXPECT_EQ(held_modifier_keys(SDL_KMOD_LCTRL), 1 << (SDL_SCANCODE_LCTRL - first_modifier_scancode));
  EXPECT_EQ(
      held_modifier_keys(static_cast<SDL_Keymod>(SDL_KMOD_RSHIFT | SDL_KMOD_LALT | SDL_KMOD_CAPS)),
      (1 << (SDL_SCANCODE_RSHIFT - first_modifier_scancode)) | (1 << (SDL_SCANCODE_LALT - first_modifier_scancode)));
  EXPECT_EQ(held_modifier_keys(static_cast<SDL_Keymod>(SDL_KMOD_LGUI | SDL_KMOD_RGUI | SDL_KMOD_RALT)),
            (1 << 3) | (1 << 7) | (1 << 6));
}

TEST(HostInput, HotkeyModifiersAndKeypadEnter) {
  config::InputBindings bindings;
  ASSERT_TRUE(bindings.set(config::HotkeyAction::fullscreen, {scancode_return, false, true, false}));
  ASSERT_TRUE(bindings.set(config::HotkeyAction::open, {18, true, false, false}));
  ASSERT_TRUE(bindings.set(config::HotkeyAction::screenshot, {18, false, true, false}));
  EXPECT_EQ(match_hotkey(bindings, scancode_keypad_enter, SDL_KMOD_LALT, false), config::HotkeyAction::fullscreen);
  EXPECT_EQ(match_hotkey(bindings, scancode_return, SDL_KMOD_LALT, false), config::HotkeyAction::fullscreen);
  EXPECT_FALSE(match_hotkey(bindings, scancode_keypad_enter, SDL_KMOD_NONE, false));
  EXPECT_EQ(match_hotkey(bindings, 18, SDL_KMOD_LCTRL, false), config::HotkeyAction::open);
  EXPECT_EQ(match_hotkey(bindings, 18, SDL_KMOD_RALT, false), config::HotkeyAction::screenshot);
  // AltGr arrives as Control with right Alt: neither chord.
  EXPECT_FALSE(match_hotkey(bindings, 18, static_cast<SDL_Keymod>(SDL_KMOD_LCTRL | SDL_KMOD_RALT), false));
  EXPECT_FALSE(match_hotkey(bindings, 18, SDL_KMOD_LCTRL, true));
  const auto altgr = hotkey_modifiers(static_cast<SDL_Keymod>(SDL_KMOD_LCTRL | SDL_KMOD_RALT | SDL_KMOD_SHIFT));
  EXPECT_FALSE(altgr.ctrl);
  EXPECT_FALSE(altgr.alt);
  EXPECT_TRUE(altgr.shift);
  EXPECT_FALSE(control_combination(static_cast<SDL_Keymod>(SDL_KMOD_LCTRL | SDL_KMOD_RALT)));
  // Without an AltGr layer the key's own character stands; keys without one type nothing.
  EXPECT_EQ(typed_character(SDL_SCANCODE_A, SDL_KMOD_NONE), U'a');
  EXPECT_EQ(typed_character(SDL_SCANCODE_A, SDL_KMOD_LSHIFT), U'A');
  EXPECT_EQ(typed_character(SDL_SCANCODE_A, SDL_KMOD_RALT), U'a');
  EXPECT_EQ(typed_character(SDL_SCANCODE_F1, SDL_KMOD_NONE), 0u);
  EXPECT_TRUE(control_combination(SDL_KMOD_RCTRL));
}

TEST(HostInput, FixedKeysWithoutAPcKeyMap) {
  struct Case {
    SDL_Keycode key;
    bool ctrl;
    FixedKey expected;
  };
  const Case cases[] = {
      {SDLK_P, false, FixedKey::pause},
      {SDLK_M, false, FixedKey::mute},
      {SDLK_PLUS, false, FixedKey::volume_up},
      {SDLK_EQUALS, false, FixedKey::volume_up},
      {SDLK_KP_PLUS, true, FixedKey::scale_up},
      {SDLK_MINUS, false, FixedKey::volume_down},
      {SDLK_KP_MINUS, true, FixedKey::scale_down},
      {SDLK_O, true, FixedKey::open},
      {SDLK_O, false, FixedKey::none},
      {SDLK_R, true, FixedKey::reset},
      {SDLK_R, false, FixedKey::none},
      {SDLK_A, false, FixedKey::none},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_key(c.key, c.ctrl), c.expected) << c.key << " " << c.ctrl;
}

TEST(HostInput, StepInListAndPlaylistTarget) {
  const std::vector<std::string> devices = {"kempston", "sinclair1", "none"};
  EXPECT_EQ(step_in_list(devices, "kempston", 1), "sinclair1");
  EXPECT_EQ(step_in_list(devices, "none", 1), "kempston");
  EXPECT_EQ(step_in_list(devices, "kempston", -1), "none");
  EXPECT_EQ(step_in_list(devices, "cursor", 1), "kempston");
  EXPECT_EQ(step_in_list(devices, "sinclair1", 7), "none");
  EXPECT_FALSE(step_in_list({}, "none", 1));
  // Walking from the first device: the others, "none", then the first again.
  std::string current = "kempston";
  std::vector<std::string> walked;
  for (int i = 0; i < 3; ++i) walked.push_back(current = *step_in_list(devices, current, 1));
  EXPECT_EQ(walked, (std::vector<std::string>{"sinclair1", "none", "kempston"}));

  struct Case {
    std::uint64_t index, count;
    std::int32_t step;
    std::uint64_t expected;
  };
  const Case cases[] = {{0, 4, -1, 3}, {3, 4, 1, 0}, {1, 4, 9, 2}, {1, 4, -9, 0}, {0, 1, 5, 0}, {6, 4, 1, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(playlist_target(c.index, c.count, c.step), c.expected) << c.index << " " << c.step;
  }
}

TEST(HostInput, PointerOutsideThePictureGivesNoPositionAndNoButtons) {
  Pass pass;
  pass.ports = {0};
  pass.kinds = {4};  // a light gun
  pass.sources.mouse_port = 0;
  pass.sources.picture = PictureLayout{{0, 0, 320, 240}, {100, 50, 640, 480}, 1.0f, 320, 240};
  pass.sources.mouse.buttons = SDL_BUTTON_LMASK;
  pass.sources.mouse.position = std::pair{20.0f, 20.0f};
  pass.run();
  const plena_input_state outside = pass.block.ports[0];
  pass.sources.mouse.position = std::pair{420.0f, 290.0f};
  pass.run();
  const plena_input_state inside = pass.block.ports[0];
  EXPECT_TRUE(pass.block.changed[0]);
  EXPECT_NE(inside.buttons, outside.buttons);
  EXPECT_EQ(inside.x, 160);
  EXPECT_EQ(inside.y, 120);
  EXPECT_TRUE(mouse_capturable(1));
  EXPECT_TRUE(mouse_capturable(2));
  EXPECT_FALSE(mouse_capturable(4));
  EXPECT_FALSE(mouse_capturable(0));
}

// Real SDL virtual joysticks opened as gamepads: SDL's gamepad subsystem under the offscreen
// driver, and a virtual joystick of the gamepad type (0 when SDL refuses one).
void start_gamepads() {
  if (std::getenv("SDL_VIDEO_DRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
  ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
}

SDL_JoystickID attach_virtual_pad() {
  SDL_VirtualJoystickDesc desc;
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
  desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
  return SDL_AttachVirtualJoystick(&desc);
}

TEST(HostInput, UnpluggingTheFirstGamepadMovesTheSecondUp) {
  ASSERT_NO_FATAL_FAILURE(start_gamepads());
  std::array<SDL_JoystickID, 2> ids{};
  for (auto& id : ids) {
    id = attach_virtual_pad();
    ASSERT_NE(id, 0u) << SDL_GetError();
  }
  {
    Gamepads pads;
    for (const auto id : ids) ASSERT_TRUE(pads.add(id));
    SDL_Joystick* second = SDL_GetJoystickFromID(ids[1]);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(second, SDL_GAMEPAD_BUTTON_SOUTH, true));
    SDL_UpdateGamepads();
    std::vector<config::GamepadSample> samples;
    pads.sample(samples);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].buttons[SDL_GAMEPAD_BUTTON_SOUTH], 0);
    EXPECT_EQ(samples[1].buttons[SDL_GAMEPAD_BUTTON_SOUTH], 1);

    pads.remove(ids[0]);
    ASSERT_TRUE(SDL_DetachVirtualJoystick(ids[0]));
    SDL_UpdateGamepads();
    pads.sample(samples);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].buttons[SDL_GAMEPAD_BUTTON_SOUTH], 1);

    // Gamepad 1's mapping now reads the pad that was second.
    config::JoystickMappings mappings = unplugged();
    mappings[4].port = 1;
    mappings[4].fire1 = button(SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_EQ(config::JoystickMapping::read(mappings, 1, {}, samples) & config::joystick_fire1, config::joystick_fire1);
  }
  SDL_DetachVirtualJoystick(ids[1]);
  SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
}

// A caller that pumps no events (the native capture dialog) still sees a press and a release.
TEST(HostInput, PollSeesButtonChangesWithoutAnEventPump) {
  ASSERT_NO_FATAL_FAILURE(start_gamepads());
  const SDL_JoystickID id = attach_virtual_pad();
  ASSERT_NE(id, 0u) << SDL_GetError();
  {
    Gamepads pads;
    ASSERT_TRUE(pads.add(id));
    SDL_Joystick* stick = SDL_GetJoystickFromID(id);
    ASSERT_NE(stick, nullptr);
    std::vector<config::GamepadSample> samples;
    for (const bool pressed : {true, false}) {
      ASSERT_TRUE(SDL_SetJoystickVirtualButton(stick, SDL_GAMEPAD_BUTTON_EAST, pressed));
      pads.poll(samples);
      ASSERT_EQ(samples.size(), 1u);
      EXPECT_EQ(samples[0].buttons[SDL_GAMEPAD_BUTTON_EAST], pressed ? 1 : 0);
    }
  }
  SDL_DetachVirtualJoystick(id);
  SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
}

}  // namespace
}  // namespace plena::frontend
