#include "frontend/host_input.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ranges>

namespace plena::frontend {

namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};

bool printable(SDL_Keycode key) noexcept {
  return key >= 0x20 && !(key >= 0x7F && key <= 0x9F) && (key & SDLK_SCANCODE_MASK) == 0;
}

bool alt_gr(SDL_Keymod mod) noexcept { return (mod & (SDL_KMOD_MODE | SDL_KMOD_RALT)) != 0; }

bool held(std::span<const bool> keys, std::uint16_t scancode) noexcept {
  return scancode < keys.size() && keys[scancode];
}

bool same_state(const plena_input_state& a, const plena_input_state& b) noexcept {
  return a.buttons == b.buttons && a.x == b.x && a.y == b.y;
}

}  // namespace

std::uint8_t logical_port(std::size_t index, std::size_t count, bool swap) noexcept {
  if (swap && count >= 2 && index < 2) return index == 0 ? 2 : 1;
  return static_cast<std::uint8_t>(index + 1);
}

HotkeyModifiers hotkey_modifiers(SDL_Keymod mod) noexcept {
  const bool control = (mod & SDL_KMOD_CTRL) != 0;
  const bool alt = (mod & SDL_KMOD_ALT) != 0;
  return {control && !alt, alt && !control, (mod & SDL_KMOD_SHIFT) != 0};
}

std::optional<config::HotkeyAction> match_hotkey(const config::InputBindings& bindings, std::uint16_t scancode,
                                                 SDL_Keymod mod, bool joystick_only) {
  const HotkeyModifiers m = hotkey_modifiers(mod);
  auto action = bindings.match(joystick_only, scancode, m.ctrl, m.alt, m.shift);
  // Keyboards without a main Return near the keypad: Alt + keypad Enter stands for it.
  if (!action && scancode == scancode_keypad_enter && m.alt) {
    action = bindings.match(joystick_only, scancode_return, m.ctrl, m.alt, m.shift);
  }
  return action;
}

char32_t typed_character(SDL_Scancode scancode, SDL_Keymod mod) {
  const SDL_Keymod case_mods = static_cast<SDL_Keymod>(mod & (SDL_KMOD_CAPS | SDL_KMOD_SHIFT));
  if (alt_gr(mod)) {
    const SDL_Keycode key = SDL_GetKeyFromScancode(scancode, static_cast<SDL_Keymod>(case_mods | SDL_KMOD_MODE), false);
    if (printable(key)) return static_cast<char32_t>(key);
  }
  const SDL_Keycode key = SDL_GetKeyFromScancode(scancode, case_mods, false);
  return printable(key) ? static_cast<char32_t>(key) : 0;
}

bool control_combination(SDL_Keymod mod) noexcept { return (mod & SDL_KMOD_CTRL) != 0 && !alt_gr(mod); }

std::uint8_t held_modifier_keys(SDL_Keymod mod) noexcept {
  constexpr std::array<SDL_Keymod, 8> by_scancode = {SDL_KMOD_LCTRL, SDL_KMOD_LSHIFT, SDL_KMOD_LALT, SDL_KMOD_LGUI,
                                                     SDL_KMOD_RCTRL, SDL_KMOD_RSHIFT, SDL_KMOD_RALT, SDL_KMOD_RGUI};
  std::uint8_t held = 0;
  for (std::size_t bit = 0; bit < by_scancode.size(); ++bit) {
    if ((mod & by_scancode[bit]) != 0) held |= static_cast<std::uint8_t>(1u << bit);
  }
  return held;
}

FixedKey fixed_key(SDL_Keycode key, bool ctrl) noexcept {
  switch (key) {
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return ctrl ? FixedKey::scale_up : FixedKey::volume_up;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return ctrl ? FixedKey::scale_down : FixedKey::volume_down;
    case SDLK_M: return FixedKey::mute;
    case SDLK_O: return ctrl ? FixedKey::open : FixedKey::none;
    case SDLK_P: return FixedKey::pause;
    case SDLK_R: return ctrl ? FixedKey::reset : FixedKey::none;
    default: return FixedKey::none;
  }
}

std::optional<std::string> step_in_list(std::span<const std::string> ids, std::string_view current, std::int32_t step) {
  if (ids.empty()) return std::nullopt;
  const auto found = std::find(ids.begin(), ids.end(), current);
  if (found == ids.end()) return ids.front();
  const auto n = static_cast<std::int64_t>(ids.size());
  const std::int64_t index = ((found - ids.begin() + step) % n + n) % n;
  return ids[static_cast<std::size_t>(index)];
}

std::uint64_t playlist_target(std::uint64_t index, std::uint64_t count, std::int32_t step) noexcept {
  std::uint64_t c = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(step)));
  if (c >= count) c %= count;
  return (index % count + (step < 0 ? count - c : c)) % count;
}

Gamepads::~Gamepads() { close(); }

void Gamepads::close() {
  for (SDL_Gamepad* pad : handles_) SDL_CloseGamepad(pad);
  handles_.clear();
}

std::optional<std::string> Gamepads::add(SDL_JoystickID id) {
  SDL_Gamepad* pad = SDL_OpenGamepad(id);
  if (pad == nullptr) return std::nullopt;
  handles_.push_back(pad);
  const char* name = SDL_GetGamepadName(pad);
  return std::string(name != nullptr ? name : "?");
}

void Gamepads::remove(SDL_JoystickID id) {
  std::erase_if(handles_, [id](SDL_Gamepad* pad) {
    if (SDL_GetGamepadID(pad) != id) return false;
    SDL_CloseGamepad(pad);
    return true;
  });
}

void Gamepads::sample(std::vector<config::GamepadSample>& samples) const {
  samples.resize(handles_.size());
  for (std::size_t i = 0; i < handles_.size(); ++i) samples[i] = config::sample_gamepad(handles_[i]);
}

void Gamepads::poll(std::vector<config::GamepadSample>& samples) const {
  SDL_UpdateGamepads();
  sample(samples);
}

KeyTiming key_timing(std::string_view keyboard_layout) noexcept {
  // The ZX81 takes a key once two frames running have read it, and the next only after
  // four frames without a key (its debounce): a quicker second key is lost.
  if (keyboard_layout == "zx81") return {3, 5, 5};
  // The CPC's firmware reads the keys every frame, but takes the same key again only once
  // two of its scans have seen it up.
  if (keyboard_layout == "amstrad-cpc") return {3, 3, 3};
  // The MSX BIOS reads the key matrix on every third frame's interrupt.
  if (keyboard_layout.starts_with("msx")) return {4, 4, 4};
  // The Spectrum's ROM takes a new key seen in one frame, but the same key again only once
  // the countdown of its key set has run out, some frames after the key went up.
  if (keyboard_layout == "zx-spectrum") return {3, 1, 5};
  // The Jupiter Ace's ROM takes a key only reliably once it has read it over three frames,
  // and a new one once it has seen the one before let go.
  return {3, 1, 1};
}

void PortWriter::reset_ports(std::size_t port_count) {
  forget_taps();
  up_from_ = {};
  last_up_from_ = 0;
  held_scancode_.reset();
  last_keyboard_keys.reset();
  last_joystick_bits.assign(port_count, all_ones);
  pointer_port_states.assign(port_count, config::PointerAccumulator{});
  port_kinds.assign(port_count, std::nullopt);
  last_port_states.assign(port_count, plena_input_state{});
}

void PortWriter::key_pressed(std::uint16_t scancode, std::uint8_t modifiers, std::uint64_t at_ns) {
  if (taps.size() < tap_limit) taps.push_back(KeyTap{scancode, false, modifiers, at_ns, 0});
}

bool PortWriter::key_released(std::uint16_t scancode, std::uint64_t at_ns) {
  for (auto tap = taps.rbegin(); tap != taps.rend(); ++tap) {
    if (tap->scancode != scancode || tap->released) continue;
    tap->released = true;
    tap->released_ns = at_ns;
    return true;
  }
  return false;
}

void PortWriter::forget_taps() {
  for (const KeyTap& tap : taps) {
    if (tap.released) finished_taps.push_back(tap.scancode);
  }
  taps.clear();
}

void PortWriter::forget_joysticks() { std::fill(last_joystick_bits.begin(), last_joystick_bits.end(), all_ones); }

void PortWriter::forget_written() {
  forget_keyboard();
  forget_joysticks();
  for (auto& state : last_port_states) state.buttons = all_ones;
}

config::MachineKeySet PortWriter::machine_keys(const InputPassSources& s,
                                               const std::array<bool, keyboard_state_limit>& state) const {
  const std::span<const bool> view(state.data(), state.size());
  std::array<std::uint8_t, keyboard_state_limit> buffer{};
  for (std::size_t i = 0; i < state.size(); ++i) buffer[i] = view[i] ? 1 : 0;
  if (s.mappings != nullptr) config::JoystickMapping::mask_keys(*s.mappings, s.joystick_ports.size(), buffer);
  // Keys only the typed-character mode reads stay with the machine keyboard.
  if (s.keyboard_map->mode() == config::KeyboardMode::character) {
    for (const std::uint16_t scancode : s.keyboard_map->character_mode_only_scancodes()) {
      if (scancode < state.size()) buffer[scancode] = view[scancode] ? 1 : 0;
    }
  }
  std::array<bool, keyboard_state_limit> host{};
  for (std::size_t i = 0; i < state.size(); ++i) host[i] = view[i];
  if (s.bindings != nullptr) s.bindings->filter_keyboard(s.keyboard_focus, host, buffer);
  // Alt + keypad Enter is a program shortcut; it must not press the machine's Enter too.
  if (!s.keyboard_focus && (held(view, scancode_left_alt) || held(view, scancode_right_alt))) {
    buffer[scancode_keypad_enter] = 0;
  }
  for (std::size_t i = 0; i < state.size(); ++i) host[i] = buffer[i] != 0;
  config::MachineKeySet keys = s.keyboard_map->machine_keys(host);
  if (!s.capturing && s.resolved_pad_keys != nullptr) {
    const config::MachineKeySet pads = config::PadKeyMap::pressed_keys(*s.resolved_pad_keys, gamepad_samples);
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] |= pads[i];
  }
  return keys;
}

void PortWriter::hand_over_taps(std::uint32_t port, const InputPassSources& s, InputBlock& block, std::mutex& mutex) {
  std::array<bool, keyboard_state_limit> host{};
  std::copy_n(s.keyboard.begin(), std::min(s.keyboard.size(), keyboard_state_limit), host.begin());
  // The host keys as the machine gets them before tap `n` goes down: the keyboard state
  // without the keys tapped and let go, nor those pressed from tap `n` on. The gap after a
  // tap is the state before the next.
  const auto keys_before = [&](std::size_t n) {
    std::array<bool, keyboard_state_limit> state = host;
    for (std::size_t i = 0; i < taps.size(); ++i) {
      if ((taps[i].released || i >= n) && taps[i].scancode < keyboard_state_limit) state[taps[i].scancode] = false;
    }
    return state;
  };
  const auto machine_state = [&](const std::array<bool, keyboard_state_limit>& state) {
    plena_input_state machine{};
    const config::MachineKeySet keys = machine_keys(s, state);
    std::copy(keys.begin(), keys.end(), machine.keys);
    return machine;
  };
  // Tap `n` held down with its modifiers.
  const auto keys_holding = [&](std::size_t n) {
    std::array<bool, keyboard_state_limit> state = keys_before(n);
    if (taps[n].scancode < keyboard_state_limit) state[taps[n].scancode] = true;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((taps[n].modifiers >> bit & 1) != 0) state[first_modifier_scancode + bit] = true;
    }
    return machine_state(state);
  };
  // The whole press goes at once, each part with the frames it lasts: the emulation thread
  // counts them off, so a pass that comes late cannot stretch a tap into a held key. A key
  // still down is held on by the keyboard state after its shortest press, for no more of
  // the machine's frames than the person holds it.
  const std::lock_guard lock(mutex);
  // A held tap lasts the frames the person held it, at the machine's pace.
  const auto tap_frames = [&](const KeyTap& tap) {
    std::uint64_t frames = 0;
    if (tap.pressed_ns != 0 && tap.released_ns > tap.pressed_ns) {
      const auto frame = static_cast<std::uint64_t>(block.frame_ns);
      frames = frame > 0 ? (tap.released_ns - tap.pressed_ns + frame - 1) / frame : longest_tap_frames;
    }
    return std::max(timing.hold_frames,
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, longest_tap_frames)));
  };
  // A key the machine holds may have been let go in the same late pass as these presses:
  // it goes up before them, for the gap its ROM needs.
  queue_state(port, machine_state(keys_before(0)), 1, false, block);
  for (std::size_t n = 0; n < taps.size(); ++n) {
    const KeyTap& tap = taps[n];
    if (!tap.released) {
      // Held on by the keyboard state after its press, for as long as the host holds it.
      block.start_hold(static_cast<std::int64_t>(tap.pressed_ns != 0 ? tap.pressed_ns : seen_ns_),
                       static_cast<std::int64_t>(seen_ns_), timing.hold_frames);
      held_scancode_ = tap.scancode;
      queue_state(port, keys_holding(n), timing.hold_frames, true, block);
      continue;
    }
    queue_state(port, keys_holding(n), tap_frames(tap), false, block);
    // Every tapped key goes up after it, also one pressed meanwhile; the next press waits
    // for the gap.
    queue_state(port, machine_state(keys_before(n + 1)), 1, false, block);
    const bool pressed_again = std::any_of(taps.begin() + static_cast<std::ptrdiff_t>(n) + 1, taps.end(),
                                           [&](const KeyTap& t) { return t.scancode == tap.scancode; });
    if (!pressed_again) finished_taps.push_back(tap.scancode);
  }
  taps.clear();
}

void PortWriter::note_let_go(const plena_input_state& from, const plena_input_state& to, std::uint64_t at) {
  for (std::size_t byte = 0; byte < std::size(from.keys); ++byte) {
    const auto gone = static_cast<std::uint8_t>(from.keys[byte] & ~to.keys[byte]);
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((gone >> bit & 1) == 0) continue;
      up_from_[byte * 8 + bit] = at + 1;
      last_up_from_ = at + 1;
    }
  }
}

void PortWriter::queue_state(std::uint32_t port, const plena_input_state& state, std::uint32_t frames, bool starts_hold,
                             InputBlock& block) {
  const plena_input_state shown = block.latest_state(port);
  std::uint64_t start = block.timed_end();
  // The keys let go go up first, with the keys kept.
  plena_input_state kept = shown;
  for (std::size_t byte = 0; byte < std::size(kept.keys); ++byte) kept.keys[byte] &= state.keys[byte];
  const bool lets_go = std::memcmp(kept.keys, shown.keys, sizeof(kept.keys)) != 0;
  if (lets_go) note_let_go(shown, kept, start);
  // A key goes down only once every key let go has been up for the gap, and the same key
  // for the repeat gap.
  std::uint64_t ready = start;
  for (std::size_t byte = 0; byte < std::size(state.keys); ++byte) {
    const auto pressed = static_cast<std::uint8_t>(state.keys[byte] & ~kept.keys[byte]);
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((pressed >> bit & 1) == 0) continue;
      if (last_up_from_ != 0) ready = std::max(ready, last_up_from_ - 1 + timing.gap_frames);
      if (const std::uint64_t up = up_from_[byte * 8 + bit]; up != 0)
        ready = std::max(ready, up - 1 + std::max(timing.gap_frames, timing.repeat_gap_frames));
    }
  }
  if (ready > start || (lets_go && ready == start && std::memcmp(kept.keys, state.keys, sizeof(kept.keys)) != 0)) {
    // At least one frame with the keys let go up, before a key goes down.
    const auto wait = static_cast<std::uint32_t>(std::max<std::uint64_t>(ready - start, 1));
    block.queue_timed(port, kept, wait);
    start += wait;
  } else if (std::memcmp(shown.keys, state.keys, sizeof(state.keys)) == 0 && !starts_hold) {
    // Nothing changes: the port goes on showing what it shows.
    return;
  }
  block.queue_timed(port, state, frames, starts_hold);
}

void PortWriter::keyboard_pass(const InputPassSources& s, InputBlock& block, std::mutex& mutex) {
  const std::uint32_t port = *s.keyboard_port;
  // A port that is never written never takes a tap, and a keyboard the interface has
  // taken sends nothing to the machine: the waiting taps go.
  if (port > 3 || s.keyboard_map == nullptr || s.keyboard.empty()) forget_taps();
  config::MachineKeySet keys{};
  if (s.keyboard_map != nullptr && !s.keyboard.empty()) {
    if (!taps.empty()) hand_over_taps(port, s, block, mutex);
    std::array<bool, keyboard_state_limit> state{};
    std::copy_n(s.keyboard.begin(), std::min(s.keyboard.size(), keyboard_state_limit), state.begin());
    keys = machine_keys(s, state);
  } else if (!s.capturing && s.resolved_pad_keys != nullptr) {
    keys = config::PadKeyMap::pressed_keys(*s.resolved_pad_keys, gamepad_samples);
  }
  if (port <= 3 && s.keyboard_map != nullptr) follow_hold(s.keyboard, block, mutex);
  if (last_keyboard_keys && *last_keyboard_keys == keys) return;
  if (port <= 3) {
    plena_input_state state{};
    std::copy(keys.begin(), keys.end(), state.keys);
    std::lock_guard lock(mutex);
    // A key let go here is up from the frame the port's own state comes back.
    note_let_go(block.latest_state(port), state, block.timed_end());
    block.set_port(port, state);
  }
  last_keyboard_keys = keys;
}

void PortWriter::follow_hold(std::span<const bool> keyboard, InputBlock& block, std::mutex& mutex) {
  if (!held_scancode_) return;
  const std::lock_guard lock(mutex);
  if (!block.hold.active) {
    held_scancode_.reset();
  } else if (held(keyboard, *held_scancode_)) {
    block.hold.seen_ns = std::max(block.hold.seen_ns, static_cast<std::int64_t>(seen_ns_));
  } else {
    block.hold.active = false;
    held_scancode_.reset();
  }
}

void PortWriter::pass(const InputPassSources& s, InputBlock& block, std::mutex& mutex) {
  if (s.keyboard_port) keyboard_pass(s, block, mutex);

  joystick_samples = gamepad_samples;
  if (s.resolved_pad_keys != nullptr && s.pad_keys != nullptr)
    config::PadKeyMap::mask_controls(*s.pad_keys, joystick_samples);

  // Character-only keys never drive a joystick.
  std::span<const bool> keys = s.keyboard;
  if (s.keyboard_map != nullptr && s.keyboard_map->mode() == config::KeyboardMode::character &&
      !s.keyboard_map->character_mode_only_scancodes().empty() && !keys.empty()) {
    const std::size_t size = std::min(keys.size(), keyboard_state_limit);
    std::copy_n(keys.begin(), size, joystick_keyboard_.begin());
    for (const std::uint16_t scancode : s.keyboard_map->character_mode_only_scancodes()) {
      if (scancode < size) joystick_keyboard_[scancode] = false;
    }
    keys = std::span<const bool>(joystick_keyboard_.data(), size);
  }

  const std::size_t count = s.joystick_ports.size();
  if (last_joystick_bits.size() != count) reset_ports(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t logical = logical_port(i, count, s.swap_ports);
    const std::uint8_t kind = i < s.port_kinds.size() ? s.port_kinds[i] : 0;
    if (kind != 0) {
      pointer_port(i, kind, logical, keys, s, block, mutex);
      continue;
    }
    if (port_kinds[i]) {
      port_kinds[i].reset();
      last_joystick_bits[i] = all_ones;
    }
    const std::uint64_t bits = s.capturing || s.mappings == nullptr
                                   ? 0
                                   : config::JoystickMapping::read(*s.mappings, logical, keys, joystick_samples);
    if (bits == last_joystick_bits[i]) continue;
    if (s.joystick_ports[i] <= 3) {
      plena_input_state state{};
      state.buttons = bits;
      std::lock_guard lock(mutex);
      block.set_port(s.joystick_ports[i], state);
    }
    last_joystick_bits[i] = bits;
  }
}

void PortWriter::pointer_port(std::size_t i, std::uint8_t kind, std::uint8_t logical, std::span<const bool> keys,
                              const InputPassSources& s, InputBlock& block, std::mutex& mutex) {
  if (port_kinds[i] != kind) {
    port_kinds[i] = kind;
    pointer_port_states[i] = config::PointerAccumulator{};
    last_port_states[i].buttons = all_ones;
  }
  config::PointerFrame frame;
  frame.screen_width = s.picture.frame_width;
  frame.screen_height = s.picture.frame_height;
  if (s.mappings != nullptr) {
    frame.joystick_bits = config::JoystickMapping::read(*s.mappings, logical,
                                                        s.capturing ? std::span<const bool>() : keys, joystick_samples);
    for (std::size_t pad = 0; pad < config::gamepad_count; ++pad) {
      const auto& mapping = (*s.mappings)[config::keyboard_set_count + pad];
      if (mapping.port == logical && pad < joystick_samples.size()) {
        frame.gamepad = joystick_samples[pad];
        break;
      }
    }
  }
  if (s.mouse_port == i) {
    frame.active = true;
    frame.captured = s.mouse.captured;
    const auto& layout = s.picture;
    const float sx = layout.destination.w > 0 ? layout.source.w / layout.destination.w : 0;
    const float sy = layout.destination.h > 0 ? layout.source.h / layout.destination.h : 0;
    frame.dx = s.mouse.motion_x * layout.density * sx;
    frame.dy = s.mouse.motion_y * layout.density * sy;
    if (!s.mouse.captured && s.mouse.position) {
      const auto pixel = config::window_to_screen_pixel(layout.mapping(), s.mouse.position->first * layout.density,
                                                        s.mouse.position->second * layout.density, layout.frame_width,
                                                        layout.frame_height);
      if (pixel) {
        frame.x = pixel->first;
        frame.y = pixel->second;
        frame.in_picture = true;
      }
    }
    // Buttons over the border or another window are the host's, not the machine's.
    const bool buttons_count = frame.in_picture || s.mouse.captured;
    frame.left_button = buttons_count && (s.mouse.buttons & SDL_BUTTON_LMASK) != 0;
    frame.right_button = buttons_count && (s.mouse.buttons & SDL_BUTTON_RMASK) != 0;
  }
  const config::PointerSettings settings = s.pointer != nullptr ? *s.pointer : config::PointerSettings{};
  const config::PortInput input = config::PointerInput::motion(pointer_port_states[i], kind, frame, settings);
  const std::uint32_t core_port = s.joystick_ports[i];
  if ((input.mouse_dx != 0 || input.mouse_dy != 0) && core_port <= 3) {
    std::lock_guard lock(mutex);
    block.add_motion(core_port, input.mouse_dx, input.mouse_dy);
  }
  if (same_state(input.state, last_port_states[i])) return;
  if (core_port <= 3) {
    std::lock_guard lock(mutex);
    block.set_port(core_port, input.state);
  }
  last_port_states[i] = input.state;
}

}  // namespace plena::frontend
