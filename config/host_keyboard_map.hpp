#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "config/host_keyboard_layout.hpp"
#include "config/pad_keys.hpp"
#include "defs/keyboard_layout.hpp"

namespace plena::config {

// A host layout resolved against the running machine's keyboard: turns the PC keyboard
// state into the machine keys that are down, by key position or by typed character.
class HostKeyboardMap {
 public:
  // Up to two machine keys by their index in the machine's layout; an id the layout
  // lacks leaves its flag off.
  struct KeyPair {
    std::size_t key1 = 0;
    bool has_key1 = false;
    std::size_t key2 = 0;
    bool has_key2 = false;
  };
  struct Row {
    std::uint16_t scancode = 0;
    KeyPair keys;
    bool by_character = false;
    bool shift_key = false;
    bool character_mode_only = false;
  };
  // A key press remembered in character mode until its key is released.
  struct Held {
    std::uint16_t scancode = 0;
    KeyPair keys;
    bool typed = false;
  };
  static constexpr std::size_t held_limit = 16;

  HostKeyboardMap(const KeyboardLayout& machine, const HostKeyboardLayout& host);

  // Sets the mode and forgets the held keys, as a settings load does.
  void set_mode(KeyboardMode mode) noexcept;
  KeyboardMode mode() const noexcept { return mode_; }

  // A key press in character mode: the character it typed (0 for none) is looked up in
  // the machine's character table; with `ctrl_combination` the key's own row is held
  // instead, untyped. At most 16 presses are held, the oldest dropped first.
  void key_event(std::uint16_t scancode, char32_t character, bool ctrl_combination) noexcept;
  void key_released(std::uint16_t scancode) noexcept;
  std::span<const Held> held() const noexcept { return {held_.data(), held_count_}; }

  // The machine keys down for this host key state; allocates nothing.
  MachineKeySet machine_keys(std::span<const bool> host) const noexcept;

  // The scancodes of rows only character mode reads; the window application lets them
  // through to the map even when a keyboard joystick uses them.
  std::span<const std::uint16_t> character_mode_only_scancodes() const noexcept { return character_only_; }
  std::span<const Row> rows() const noexcept { return rows_; }

 private:
  const KeyboardLayout* machine_;
  std::vector<Row> rows_;
  std::vector<std::uint16_t> character_only_;
  std::array<Held, held_limit> held_{};
  std::size_t held_count_ = 0;
  KeyboardMode mode_ = KeyboardMode::position;
};

}  // namespace plena::config
