#pragma once
#include <array>
#include <cstddef>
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

// 16 rows of 8 keys, a bit set for each key: the families' matrices all fit.
using KeyBits = std::array<std::uint8_t, 16>;

// What the machine's keyboard showed during the frame just run, read from its own state by
// the family. Facts only: the typist draws every rule (who reads, when a key goes down and
// comes up) from them.
struct KeyboardFacts {
  // Nothing tells who reads (a ROM whose routine is not known): frame counts pace the keys.
  bool unknown = false;
  // The ROM's own keyboard routine asks for a key (its key-wait loop, the firmware's or the
  // BIOS's buffer asked, a program waiting on the word the ROM's frame interrupt leaves when
  // it took a key).
  bool rom_waits = false;
  // The ROM's handshake: the routine would take a new key now (the last one was seen up and
  // nothing waits before it), has taken the key held, and has seen every key up again.
  bool ready = false;
  bool taken = false;
  bool released = false;
  // The ROM's routine forgets the key its scan took before anything read it (the Spectrum
  // 48K's report after a program clears the word that a key waits): a key down now was not
  // taken.
  bool forgot = false;
  // At work: a tape playing (whoever drives it), the ROM's tape loader waiting for its tape,
  // a disk at work, the editor busy with a line. No key goes down then.
  bool busy = false;
  // Keys a program (not the ROM's own frame scan) read this frame: a row read sets that
  // row's key bits; a read of the key variable (LAST_K, LASTK) sets every key; a single-key
  // test (the firmware's KM TEST KEY, BASIC's INKEY(n)) sets that key's bit.
  KeyBits program_read{};
  // Keys a program read while the machine's own record of the keys still showed them as they
  // were before the typist's last change (the CPC firmware's key map, a scan or two behind
  // the matrix): a key let go just before was found down there.
  KeyBits program_read_behind{};
  // The keys the typist held during that frame, mapped onto the family's matrix.
  KeyBits held{};
  // The keys that put the machine in the mode the key at the typist's step() needs (the
  // Spectrum's EXTEND, a CPC lock key), none when it is in that mode already; told where the
  // ROM's routine reads the key, whose mode decides its character.
  KeyCombo mode_keys{};
};

// Every key of the first `rows` rows whose bit is set in `rows_mask` (one bit a row from the
// first), `key_bits` being the bits of a row that are keys: a program's reads of whole rows.
KeyBits whole_rows(std::uint16_t rows_mask, std::size_t rows = 16, std::uint8_t key_bits = 0xFF) noexcept;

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

// Where the press of the key under way stands. For the ROM's routine a key is handed over
// (held until taken) and let go until the routine saw it up; for a program it is pressed as a
// person would: the shift key of a combination alone first, the keys down, the shift alone
// last, then every key up.
enum class PressStage : std::uint8_t {
  free = 0,       // no key down: the next waits for its frames and for a reader
  handed = 1,     // held for the ROM's routine until it takes it
  handed_up = 2,  // let go for the ROM's routine until it saw every key up
  held = 3,       // down for a program until it read it a person's press
  let_go = 4,     // up for a program until it read it up a person's gap
  leading = 5,    // the shift key alone, the frame before its key
  trailing = 6,   // the shift key alone, the frame after its key
  mode = 7,       // the keys that put the machine in its key's mode, held for the ROM's routine
};

// The longest of the values noted over the last one or two windows of `window` frames: a
// program's pace over its recent passes, forgetting a slower past after a while.
struct RecentLongest {
  std::uint32_t current = 0;
  std::uint32_t before = 0;
  std::uint32_t since = 0;

  void note(std::uint32_t value, std::uint32_t now, std::uint32_t window) noexcept {
    if (now - since >= window) {
      before = now - since >= 2 * window ? 0 : current;
      current = 0;
      since = now;
    }
    if (value > current) current = value;
  }
  std::uint32_t value() const noexcept { return current > before ? current : before; }
};

// Plays a list of key presses into a machine's keyboard, one combination per emulated
// frame. Each family core owns one and steps it once per frame before the frame runs.
class Typist {
 public:
  // Takes the list over and arms the typist; an empty list leaves it idle. `job` is what the
  // list is for, as its owner numbers it, kept with the list in a saved state.
  void start(std::vector<KeyPress> keys, TypistStart when, std::uint8_t job = 0);

  // The keys to hold during this frame, none while released, paced by the list's frame
  // counts alone. `ready` is the family's test that its machine waits for keys.
  KeyCombo next_frame(bool ready) {
    KeyboardFacts facts;
    facts.unknown = true;
    return next_frame(ready, facts);
  }

  // The same, paced by whoever reads the keyboard, as the facts of the frame just run show
  // it (reader()). For the ROM's routine a key is pressed only when the routine is ready
  // for it, held until taken and left up until the release was seen; a key the routine does
  // not take in a second is let go and counted (keys_unread). A key whose mode the machine
  // is not in (facts.mode_keys) goes after a press of that mode's keys, handed over the same
  // way but no key of the text (step and the count stay), and the mode asked again before the
  // key itself goes; a mode never taken gives its key up, counted. The routine takes over at once
  // when it asks for keys in the middle of a press made for a program. For a program, as a
  // person presses, each key a press the program sees go down and come up in its own reads:
  // no key goes down while the machine is at work or nothing reads (after the ROM's routine
  // asked for keys, until a program reads them again); the shift key of a
  // combination goes down first and stays alone until the program saw it, every key of the
  // combination must be seen down while all are down, and the shift stays down alone until
  // the program saw the key up; the keys stay down a person's press counted from the frame
  // the program's reads (over one frame or several) had covered them all, then up as long
  // counted from the frame its reads covered them up. A key the program does not read is let
  // go after a person's longest press, or after one of its passes where it comes back to the
  // keys more slowly (the longest of its recent passes, up to three seconds), counted and
  // the text goes on; a release it never saw is given up as long. A press's wait stays the
  // least number of frames with the keys up before it; repeated entries of one combination
  // without a wait (a key held several frames) are one press.
  KeyCombo next_frame(bool ready, const KeyboardFacts& facts);

  void stop();

  // The machine's frame rate, which times a person's press (50 until set).
  void set_frames_per_second(std::uint32_t rate) noexcept { frames_per_second_ = rate; }

  // Block "typist" version 6 (versions 3 to 5 are still read). It keeps the list being typed
  // with its job, each key by its place in `layout`: a state saved mid-text goes on with the
  // very keys it was typing, whatever list the typist holds when it is loaded (a typed text
  // comes one character a job from the window, each job a list of its own). An older
  // version kept no list, and its position is taken back by resume_after_load only while a
  // list as long is held.
  void save_state(sdk::StateWriter& writer, const KeyboardLayout* layout);
  void load_state(sdk::StateReader& reader, const KeyboardLayout* layout);
  void resume_after_load();

  TypistState state() const noexcept { return state_; }
  bool idle() const noexcept { return state_ == TypistState::idle; }
  std::uint64_t step() const noexcept { return step_; }
  std::uint64_t size() const noexcept { return keys_.size(); }
  std::span<const KeyPress> keys() const noexcept { return keys_; }
  std::uint8_t job() const noexcept { return job_; }
  // The keys of the list at step(), none while idle: the families read the mode it needs.
  KeyCombo keys_at_step() const noexcept {
    return state_ != TypistState::idle && step_ < keys_.size() ? keys_[step_].keys : KeyCombo{};
  }
  // Who read the keyboard on the last frame a key still waited (counts before any): a
  // program while it comes back to the keys at its own pace; busy also while nothing reads.
  KeyReader reader() const noexcept { return reader_; }
  PressStage stage() const noexcept { return stage_; }
  // A key is down and not yet taken or read (its release is not under way).
  bool holding() const noexcept;
  // Whether the machine asked for a key of this list at all (its routine or a program read
  // the keyboard), and for how many frames in a row up to the last nobody read it while a
  // key waited. Not saved: after a load they count from the position taken back.
  bool keys_asked() const noexcept { return asked_; }
  std::uint32_t unread_frames() const noexcept { return unread_; }
  // Keys of the list pressed for a program whose going down the program never saw: none of
  // its reads found the main key down, or the key came down again before any read saw it
  // up, so that the program saw one press for two. Kept after the text ended, for the run's
  // report, and saved.
  std::uint64_t keys_unread() const noexcept { return keys_unread_; }
  // A key was just given up unread and a program may still read it where the machine's record
  // of the keys lags their release (KeyboardFacts::program_read_behind): the family goes on
  // telling its facts (to next_frame) for a few frames, also after the text ended.
  bool late_read_possible() const noexcept;
  // The frames a program takes to come back to a key it read, the longest over its recent
  // passes (0 before any).
  std::uint32_t program_pass() const noexcept { return pace(); }
  // The 1-based line of the text the key at `step` belongs to: one more than the presses of
  // the Enter key before it (a key held several frames is one press).
  std::uint64_t line_at_step(std::string_view enter_key) const;

 private:
  template <class Io, class Self>
  static void walk(Io& io, Self& self, const KeyboardLayout* layout);
  template <class Io, class Self>
  static void walk_version_5(Io& io, Self& self);
  template <class Io, class Self>
  static void walk_pace(Io& io, Self& self);
  template <class Io, class Self>
  static void walk_version_3(Io& io, Self& self);
  template <class Io, class Self>
  static void walk_version_4(Io& io, Self& self);
  template <class Io, class Self>
  static void walk_press(Io& io, Self& self);

  // The frame as the rules see it: who read, and whether the ROM's routine did its part.
  struct Frame {
    KeyReader reader = KeyReader::counts;
    // The machine is at work (the family told so), not merely between a program's looks.
    bool working = false;
    bool ready = false;
    bool taken = false;
    bool released = false;
    KeyCombo mode_keys;
  };
  Frame judge(const KeyboardFacts& facts);
  void note_reads(const KeyBits& read);
  // Leaves the wait for the machine once it is ready; false while the typist has no key to
  // press this frame on that account (idle, or still waiting).
  bool under_way(bool ready);
  KeyCombo advance();
  KeyCombo next_shaken(const Frame& frame);
  // Hands the routine the keys of the mode the key needs first, if any, else the key.
  KeyCombo hand_over(const Frame& frame);
  // The mode's keys held for the routine until it takes them or the mode is reached.
  KeyCombo hand_mode(const Frame& frame);
  // Lets go of a key the routine never took, counted, and goes on with the next.
  KeyCombo give_up();
  // One step for each stage of a program's press.
  KeyCombo press_for_program(const Frame& frame);
  KeyCombo lead(const Frame& frame, const KeyboardFacts& facts);
  KeyCombo hold(const KeyboardFacts& facts);
  KeyCombo trail(const KeyboardFacts& facts);
  // The ROM's routine asks for keys while a key of a program's press is down or let go: it
  // takes over at once.
  KeyCombo rom_takes_over(const Frame& frame, const KeyboardFacts& facts);
  // The key down was neither seen by a program nor taken by the routine.
  bool forgotten(const KeyboardFacts& facts) const;
  KeyCombo let_go(const Frame& frame, const KeyboardFacts& facts);
  // The frames after which a key or a release no read met is given up; a shift leads its key
  // or trails it until the program saw it, for at most one of its passes.
  std::uint32_t patience() const noexcept;
  std::uint32_t release_patience() const noexcept;
  std::uint32_t shift_patience() const noexcept;
  // The program's pass: the longest of its recent passes, or longer while a key it read is
  // still to come round again.
  std::uint32_t pace() const noexcept;
  void begin_stage(PressStage stage);
  // Past the key held (and its copies); false when that was the last and the text ended.
  bool pass_key();
  // Past the key a program read (and its copies), which is let go: a last key too, the text
  // ending once the program saw it up.
  void let_go_for_program();

  std::vector<KeyPress> keys_;
  std::uint8_t job_ = 0;
  TypistState state_ = TypistState::idle;
  std::uint64_t step_ = 0;
  std::uint32_t delay_ = 0;
  PressStage stage_ = PressStage::free;
  // Frames the stage has lasted, and those since the program's reads covered its keys (0
  // while they have not; while the shift leads, the program's looks at it while it was up).
  std::uint32_t frames_ = 0;
  std::uint32_t clock_ = 0;
  // The keys of the press under way (the shift among them), the shift alone, the keys of it a
  // program read down (while held) or up (while let go), and the keys of the last press whose
  // release no read saw.
  KeyBits press_keys_{};
  KeyBits shift_keys_{};
  KeyBits seen_{};
  KeyBits unseen_up_{};
  // The main keys of the last press given up unread, until the next press: a program that
  // finds them down after all, in a record of the keys that lags their release, read them.
  KeyBits given_up_{};
  std::uint32_t given_up_frames_ = 0;
  KeyReader reader_ = KeyReader::counts;
  bool asked_ = false;
  std::uint32_t unread_ = 0;
  std::uint64_t keys_unread_ = 0;
  std::uint32_t frames_per_second_ = 50;
  // The program's pace, learnt from its reads and kept with a saved state: frames since it
  // last read any key, the longest gap between two frames with reads and the longest time it
  // took to come back to a key it read again, each over its recent passes (a loop with a slow
  // look and a fast wait for the release is as slow as its look), and the frame each key was
  // last read (0 never) on the typist's own count.
  std::uint32_t read_gap_ = UINT32_MAX;
  RecentLongest gap_pace_;
  RecentLongest pass_pace_;
  // Frames in a row up to the last with a read of any key.
  std::uint32_t reading_run_ = 0;
  std::uint32_t now_ = 0;
  std::array<std::uint32_t, 128> last_read_{};
  std::uint8_t pending_state_ = 0;
  std::uint64_t pending_step_ = 0;
  std::uint32_t pending_wait_ = 0;
  bool pending_seen_ = false;
  bool pace_loaded_ = false;
  // The list and job a state of version 6 held, which resume_after_load takes over.
  std::vector<KeyPress> pending_keys_;
  std::uint8_t pending_job_ = 0;
  bool list_loaded_ = false;
};

}  // namespace plena
