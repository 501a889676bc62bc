#pragma once
#include <cstdint>
#include <vector>

#include "devices/typed_text.hpp"
#include "sdk/state_fields.hpp"

namespace plena {

enum class TypistState : std::uint8_t { idle = 0, waiting_for_machine = 1, typing = 2 };
enum class TypistStart : std::uint8_t { when_ready = 0, now = 1 };

// What a machine's own keyboard routine shows between two frames, read from its state.
// Where `tells` is false (a game, a ROM whose keyboard routine is not known) the keys go by their frame
// counts instead.
struct KeyHandshake {
  bool tells = false;
  // The routine would take a new key now: the last one was seen released and nothing
  // waits before it.
  bool ready = false;
  // The routine has taken the key held.
  bool taken = false;
  // The routine has seen every key up again.
  bool released = false;
};

// Plays a list of key presses into a machine's keyboard, one combination per emulated
// frame. Each family core owns one and steps it once per frame before the frame runs.
class Typist {
 public:
  // Takes the list over and arms the typist; an empty list leaves it idle.
  void start(std::vector<KeyPress> keys, TypistStart when);

  // The keys to hold during this frame, none while released, paced by the list's frame
  // counts alone. `ready` is the family's test that its machine waits for keys.
  KeyCombo next_frame(bool ready) { return next_frame(ready, KeyHandshake{}); }

  // The same, paced by the machine where it tells: a key is pressed only when the routine
  // is ready for it, held until taken and left up until the release was seen. There is no
  // limit: a machine that never takes the key holds the typing up, as it would a person.
  // A press's wait stays the least number of frames with the keys up before it; repeated
  // entries of one combination without a wait (a key held several frames) are one press.
  KeyCombo next_frame(bool ready, const KeyHandshake& keyboard);

  void stop();

  // Block "typist" version 2; the key list itself is not saved, so a saved position is
  // taken back by resume_after_load only while the same list is held.
  void save_state(sdk::StateWriter& writer);
  void load_state(sdk::StateReader& reader);
  void resume_after_load();

  TypistState state() const noexcept { return state_; }
  bool idle() const noexcept { return state_ == TypistState::idle; }
  std::uint64_t step() const noexcept { return step_; }
  std::uint64_t size() const noexcept { return keys_.size(); }

 private:
  template <class Io, class Self>
  static void walk(Io& io, Self& self);

  // Leaves the wait for the machine once it is ready; false while the typist has no key to
  // press this frame on that account (idle, or still waiting).
  bool under_way(bool ready);
  KeyCombo advance();
  KeyCombo next_shaken(const KeyHandshake& keyboard);

  std::vector<KeyPress> keys_;
  TypistState state_ = TypistState::idle;
  std::uint64_t step_ = 0;
  std::uint32_t delay_ = 0;
  // Where the current key paced by the machine stands (handshake_*).
  std::uint32_t wait_ = 0;
  std::uint8_t pending_state_ = 0;
  std::uint64_t pending_step_ = 0;
};

}  // namespace plena
