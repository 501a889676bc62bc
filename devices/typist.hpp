#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "devices/typed_text.hpp"
#include "sdk/state_fields.hpp"

namespace plena {

enum class TypistState : std::uint8_t { idle = 0, waiting_for_machine = 1, typing = 2 };
enum class TypistStart : std::uint8_t { when_ready = 0, now = 1 };

// Who reads the keyboard between two frames, as the machine's own state shows it.
enum class KeyReader : std::uint8_t {
  // Nothing tells (a ROM whose keyboard routine is not known): the list's frame counts pace
  // the keys.
  counts = 0,
  // The ROM's keyboard routine asks for keys: each is handed over and seen taken.
  rom = 1,
  // The machine works and will come back to its routine (a load, a disk command, the editor
  // busy with a line): nothing is pressed, since a key there is lost or breaks a load.
  busy = 2,
  // A program reads the keyboard itself (INKEY$, a game's own routine): each key is pressed
  // as a person would, held until read and released as long.
  program = 3,
};

// What a machine's keyboard shows between two frames, read from its state.
struct KeyHandshake {
  KeyReader reader = KeyReader::counts;
  // rom: the routine would take a new key now (the last one was seen released and nothing
  // waits before it), has taken the key held, and has seen every key up again.
  bool ready = false;
  bool taken = false;
  bool released = false;
  // program: during the last frame the machine read the keyboard rows of the keys held, or
  // with none held, the rows at all (where a program is seen asking for single keys, the
  // keys let go last: the release too is seen only where it looks).
  bool read = false;
};

// A person's press, in the machine's frames at `frames_per_second`: a key stays down about
// 100 ms (5 frames at 50 Hz, 6 at 60 Hz) and up as long after it; the longest a person holds
// a key that shows no effect is about half a second (25 and 30 frames).
constexpr std::uint32_t person_press_frames(std::uint32_t frames_per_second) noexcept {
  return frames_per_second < 10 ? 1 : (frames_per_second + 5) / 10;
}
constexpr std::uint32_t person_longest_frames(std::uint32_t frames_per_second) noexcept {
  return frames_per_second < 2 ? 1 : frames_per_second / 2;
}

// The rows with a key down, one bit a row from the first, of a matrix given as one byte a
// row with a bit set for each key down (`key_bits`: the bits of a row that are keys).
std::uint16_t rows_with_keys(std::span<const std::uint8_t> rows, std::uint8_t key_bits = 0xFF) noexcept;

// KeyHandshake::read for a program, from the rows it read during a frame (one bit a row):
// every row of the keys held, or with none held, any row at all.
constexpr bool held_rows_read(std::uint16_t held, std::uint16_t read) noexcept {
  return held == 0 ? read != 0 : (read & held) == held;
}

// Plays a list of key presses into a machine's keyboard, one combination per emulated
// frame. Each family core owns one and steps it once per frame before the frame runs.
class Typist {
 public:
  // Takes the list over and arms the typist; an empty list leaves it idle.
  void start(std::vector<KeyPress> keys, TypistStart when);

  // The keys to hold during this frame, none while released, paced by the list's frame
  // counts alone. `ready` is the family's test that its machine waits for keys.
  KeyCombo next_frame(bool ready) { return next_frame(ready, KeyHandshake{}); }

  // The same, paced by whoever reads the keyboard (KeyReader). For the ROM's routine a key
  // is pressed only when the routine is ready for it, held until taken and left up until
  // the release was seen; a machine that never takes the key holds the typing up. For a
  // program, as a person presses: the shift key of a combination goes down a frame before
  // its main key and comes up a frame after it; the keys stay down a person's press and
  // until a frame read their rows, then up as long (and until a frame read any row); a key
  // nothing read in a person's longest press is let go, counted (keys_unread), and the text
  // goes on. A press's wait stays the least number of frames with the keys up before it;
  // repeated entries of one combination without a wait (a key held several frames) are one
  // press.
  KeyCombo next_frame(bool ready, const KeyHandshake& keyboard);

  void stop();

  // The machine's frame rate, which times a person's press (50 until set).
  void set_frames_per_second(std::uint32_t rate) noexcept { frames_per_second_ = rate; }

  // Block "typist" version 3; the key list itself is not saved, so a saved position is
  // taken back by resume_after_load only while the same list is held.
  void save_state(sdk::StateWriter& writer);
  void load_state(sdk::StateReader& reader);
  void resume_after_load();

  TypistState state() const noexcept { return state_; }
  bool idle() const noexcept { return state_ == TypistState::idle; }
  std::uint64_t step() const noexcept { return step_; }
  std::uint64_t size() const noexcept { return keys_.size(); }
  // Who read the keyboard on the last frame a key still waited (counts before any).
  KeyReader reader() const noexcept { return reader_; }
  // A key is down and not yet taken or read (its release is not under way).
  bool holding() const noexcept;
  // Whether the machine asked for a key of this list at all (its routine or a program read
  // the keyboard), and for how many frames in a row up to the last nobody read it while a
  // key waited. Not saved: after a load they count from the position taken back.
  bool keys_asked() const noexcept { return asked_; }
  std::uint32_t unread_frames() const noexcept { return unread_; }
  // Keys of the list pressed for a program and let go unread since the list started; kept
  // after the text ended, for the run's report. Not saved.
  std::uint64_t keys_unread() const noexcept { return keys_unread_; }
  // The 1-based line of the text the key at `step` belongs to: one more than the presses of
  // the Enter key before it (a key held several frames is one press).
  std::uint64_t line_at_step(std::string_view enter_key) const;

 private:
  template <class Io, class Self>
  static void walk(Io& io, Self& self);

  // Leaves the wait for the machine once it is ready; false while the typist has no key to
  // press this frame on that account (idle, or still waiting).
  bool under_way(bool ready);
  KeyCombo advance();
  KeyCombo next_shaken(const KeyHandshake& keyboard);
  KeyCombo next_person(const KeyHandshake& keyboard);
  // Past the key held (and its copies); false when that was the last and the text ended.
  bool pass_key();

  std::vector<KeyPress> keys_;
  TypistState state_ = TypistState::idle;
  std::uint64_t step_ = 0;
  std::uint32_t delay_ = 0;
  // Where the current key paced by the machine stands (handshake_*).
  std::uint32_t wait_ = 0;
  // Frames the current person's press or release has lasted, and whether a read saw it.
  std::uint32_t frames_ = 0;
  bool seen_ = false;
  KeyReader reader_ = KeyReader::counts;
  bool asked_ = false;
  std::uint32_t unread_ = 0;
  std::uint64_t keys_unread_ = 0;
  std::uint32_t frames_per_second_ = 50;
  std::uint8_t pending_state_ = 0;
  std::uint64_t pending_step_ = 0;
};

}  // namespace plena
