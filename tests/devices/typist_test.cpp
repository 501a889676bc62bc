#include "devices/typist.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace plena {
namespace {

KeyPress press(std::string_view key, std::uint32_t wait) { return KeyPress{KeyCombo{key, {}}, wait}; }

// The main key of each frame's combination, "." for a released frame.
std::string frames(Typist& typist, int count, const std::vector<bool>& ready = {}) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const bool is_ready = ready.empty() || (static_cast<std::size_t>(i) < ready.size() ? ready[i] : ready.back());
    const KeyCombo keys = typist.next_frame(is_ready);
    out += keys.main_key().empty() ? std::string(".") : std::string(keys.main_key());
  }
  return out;
}

TEST(Typist, PressesEachKeyAfterItsReleasedFrames) {
  Typist typist;
  typist.start({press("a", 0), press("b", 2), press("c", 0)}, TypistStart::now);
  EXPECT_EQ(frames(typist, 6), "a..bc.");
  EXPECT_TRUE(typist.idle());

  typist.start({}, TypistStart::now);
  EXPECT_TRUE(typist.idle());
  EXPECT_EQ(frames(typist, 2), "..");
}

TEST(Typist, WaitsForTheMachineThenCountsTheReadyFrameAsReleased) {
  Typist typist;
  typist.start({press("a", 2), press("b", 0)}, TypistStart::when_ready);
  EXPECT_EQ(typist.state(), TypistState::waiting_for_machine);
  EXPECT_EQ(frames(typist, 7, {false, false, false, true}), ".....ab");

  typist.start({press("a", 0)}, TypistStart::when_ready);
  EXPECT_EQ(frames(typist, 2, {true}), "a.");
}

TEST(Typist, StopReleasesAtOnce) {
  Typist typist;
  typist.start({press("a", 0), press("b", 5)}, TypistStart::now);
  EXPECT_EQ(frames(typist, 1), "a");
  typist.stop();
  EXPECT_TRUE(typist.idle());
  EXPECT_EQ(typist.step(), 0u);
  EXPECT_EQ(frames(typist, 8), "........");
}

// Every key name the lists here use (the letters in both cases, the digits and "shift"), as
// the keys of a layout, for the list a state keeps.
const KeyboardLayout& test_keys() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all{"shift"};
    for (char c = 'a'; c <= 'z'; ++c) all.emplace_back(1, c);
    for (char c = 'A'; c <= 'Z'; ++c) all.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) all.emplace_back(1, c);
    return all;
  }();
  static const std::vector<LayoutKey> keys = [] {
    std::vector<LayoutKey> all;
    for (const std::string& name : names) all.push_back(LayoutKey{name, name, 0, 0});
    return all;
  }();
  static const KeyboardLayout layout{"test", 8, 8, keys, {}, {}};
  return layout;
}

std::vector<std::uint8_t> saved(Typist& typist) {
  sdk::StateWriter writer;
  typist.save_state(writer, &test_keys());
  auto bytes = writer.finish();
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// A typist holding `keys` that took back the state saved in `bytes`.
Typist reloaded(const std::vector<std::uint8_t>& bytes, const std::vector<KeyPress>& keys) {
  Typist again;
  again.start(keys, TypistStart::now);
  sdk::StateReader reader(bytes);
  again.load_state(reader, &test_keys());
  EXPECT_TRUE(reader.finish().has_value());
  again.resume_after_load();
  return again;
}

// The keys of a text, one press each with a released frame before it; y marked as typed in
// extended mode.
std::vector<KeyPress> presses(std::string_view text) {
  std::vector<KeyPress> keys;
  for (const char c : text) {
    const std::string_view name = test_keys().keys[*find_key_index(test_keys(), std::string(1, c))].name;
    keys.push_back(KeyPress{KeyCombo{name, {}}, 1, c == 'y'});
  }
  return keys;
}

// Block size before the list: name length, "typist", version, size, then state, step,
// delay, stage, frames, clock, four key sets, keys unread and the program's pace: the gap
// since its last read, the two paces, its reading run, the typist's frame count and the
// frame each key was last read.
constexpr std::size_t fields_before_list = 1u + 6 + 2 + 4 + 13 + 9 + 64 + 8 + 4 + 24 + 8 + 512;

// A state saved while a list is typed goes on with that list, whatever list the typist
// holds when it is loaded: the window types a text one character a job, and the job held
// by then is another.
TEST(Typist, StateBlockResumesTheListItWasTyping) {
  Typist typing;
  typing.start(presses("qwertyuio"), TypistStart::now, 1);
  frames(typing, 14);  // seven presses done
  ASSERT_EQ(typing.step(), 7u);
  const auto bytes = saved(typing);
  // then the job, the count of keys and each key: its two keys' places, its wait, whether
  // it is typed in extended mode
  ASSERT_EQ(bytes.size(), fields_before_list + 1 + 4 + 9 * 7);
  EXPECT_EQ(bytes[7], 6);   // version
  EXPECT_EQ(bytes[13], 2);  // typing
  EXPECT_EQ(bytes[14], 7);  // step, least significant byte first

  for (const std::string_view held : {"qwertyuio", "zx", ""}) {
    SCOPED_TRACE(held);
    Typist loaded = reloaded(bytes, presses(held));
    EXPECT_EQ(loaded.state(), TypistState::typing);
    EXPECT_EQ(loaded.step(), 7u);
    EXPECT_EQ(loaded.job(), 1);
    ASSERT_EQ(loaded.keys().size(), 9u);
    EXPECT_TRUE(loaded.keys()[5].extended);
    EXPECT_EQ(frames(loaded, 5), ".i.o.");
    EXPECT_TRUE(loaded.idle());
  }

  // Idle, nothing of the list is kept, and the loaded typist stays idle.
  frames(typing, 4);
  ASSERT_TRUE(typing.idle());
  const auto idle = saved(typing);
  EXPECT_EQ(idle.size(), fields_before_list + 1 + 4);
  Typist stopped = reloaded(idle, presses("zx"));
  EXPECT_TRUE(stopped.idle());
  EXPECT_EQ(frames(stopped, 3), "...");

  auto bad_state = bytes;
  bad_state[13] = 3;
  EXPECT_TRUE(reloaded(bad_state, presses("qwertyuio")).idle());
}

// A version 5 block kept no list: its position is taken back only on a list as long.
TEST(Typist, AnOlderStateResumesOnlyOnAListThatHoldsItsStep) {
  Typist typing;
  typing.start(presses("qwertyuio"), TypistStart::now);
  frames(typing, 14);
  auto bytes = saved(typing);
  bytes.resize(fields_before_list);
  bytes[7] = 5;
  const std::uint32_t size = static_cast<std::uint32_t>(fields_before_list - 13);
  for (std::size_t i = 0; i < 4; ++i) bytes[9 + i] = static_cast<std::uint8_t>(size >> (8 * i));

  Typist same = reloaded(bytes, presses("asdfghjkl"));
  EXPECT_EQ(same.state(), TypistState::typing);
  EXPECT_EQ(same.step(), 7u);
  EXPECT_EQ(frames(same, 4), ".k.l");
  EXPECT_TRUE(reloaded(bytes, presses("asdfg")).idle());
}

TEST(Typist, ATruncatedBlockNamesTheMissingField) {
  Typist typist;
  auto bytes = saved(typist);
  bytes.resize(13 + 11);  // state, step, half of "delay"; nothing after it
  bytes[9] = 11;          // the size as the block now stands
  bytes[10] = 0;
  sdk::StateReader reader(bytes);
  typist.load_state(reader, &test_keys());
  const auto result = reader.finish();
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("delay"), std::string::npos) << result.error();
}

// A keyboard routine as the families show it: it wants `ready_after` released frames
// before taking a key, takes a key after it was held `take_after` frames and sees the
// release after `release_after` frames; `busy` frames it does nothing at all.
struct FakeRoutine {
  int take_after = 2;
  int release_after = 2;
  int ready_after = 1;
  int busy = 0;
  int held = 0;
  int up = 100;
  std::string taken;

  KeyboardFacts show() const {
    KeyboardFacts keyboard;
    keyboard.rom_waits = true;
    keyboard.taken = held >= take_after;
    keyboard.released = held == 0 && up >= release_after;
    keyboard.ready = keyboard.released && up >= ready_after && busy == 0;
    return keyboard;
  }
  void run(const KeyCombo& keys) {
    if (busy > 0) {
      --busy;
      return;
    }
    if (keys.main_key().empty()) {
      held = 0;
      ++up;
      return;
    }
    up = 0;
    if (++held == take_after) taken += std::string(keys.main_key());
  }
};

// The keys the typist holds, frame by frame ('.' for none), as `reader`, a routine or a
// program reading the keyboard, meets them and notes what it took.
template <typename Reader>
std::string held_keys(Typist& typist, Reader& reader, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const KeyCombo keys = typist.next_frame(true, reader.show());
    out += keys.main_key().empty() ? std::string(".") : std::string(keys.main_key());
    reader.run(keys);
  }
  return out;
}

// A program that read the keys held during the frame, or other keys only.
KeyboardFacts program_facts(bool read) {
  KeyboardFacts keyboard;
  keyboard.held[0] = 0x01;
  keyboard.program_read[0] = read ? 0xFF : 0xFE;
  return keyboard;
}

// The ROM's routine ready for a key, the one before seen up.
KeyboardFacts ready_rom() {
  KeyboardFacts rom;
  rom.rom_waits = true;
  rom.ready = true;
  rom.released = true;
  return rom;
}

TEST(TypistHandshake, EachKeyWaitsForTheRoutineHoldsUntilTakenAndIsSeenUp) {
  struct Case {
    const char* name;
    FakeRoutine routine;
    std::vector<KeyPress> keys;
    int frames;
    std::string pattern;
  };
  const std::vector<Case> cases = {
      {"quick routine", {}, {press("a", 0), press("b", 1), press("c", 0)}, 12, "aa..bb..cc.."},
      {"slow to take", {5, 1, 1}, {press("a", 0), press("a", 1)}, 14, "aaaaa.aaaaa..."},
      // A press's own wait is the least time up, however quick the routine.
      {"longer wait", {2, 1, 1}, {press("a", 0), press("b", 4)}, 10, "aa....bb.."},
      // A busy machine (a disk at work) holds the typing up as long as it is busy.
      {"busy", {2, 2, 1, 40}, {press("a", 0), press("b", 0)}, 48, std::string(40, '.') + "aa..bb.."},
      // The frames a list holds one key for are one press.
      {"held copies", {}, {press("a", 0), press("a", 0), press("a", 0), press("b", 0)}, 8, "aa..bb.."},
  };
  for (const Case& c : cases) {
    Typist typist;
    FakeRoutine routine = c.routine;
    typist.start(c.keys, TypistStart::now);
    EXPECT_EQ(held_keys(typist, routine, c.frames), c.pattern) << c.name;
    EXPECT_TRUE(typist.idle()) << c.name;
  }
}

// The last key ends the text once it is taken: ENTER may start a load that never shows
// the key up again.
TEST(TypistHandshake, TheLastKeyEndsTheTextWhenTaken) {
  Typist typist;
  typist.start({press("a", 0), press("b", 0)}, TypistStart::now);
  FakeRoutine routine;
  EXPECT_EQ(held_keys(typist, routine, 5), "aa..b");
  routine.release_after = 1000;
  EXPECT_EQ(held_keys(typist, routine, 3), "b..");
  EXPECT_TRUE(typist.idle());
  EXPECT_EQ(routine.taken, "ab");
}

// A routine that asks for keys but never takes one (its scan never runs) has each key held
// a second, then let go and counted, and the text goes on.
TEST(TypistHandshake, AKeyNeverTakenIsLetGoAndCounted) {
  Typist typist;
  typist.start({press("a", 0), press("b", 0)}, TypistStart::now);
  FakeRoutine routine;
  routine.take_after = 100000;
  EXPECT_EQ(held_keys(typist, routine, 103), std::string(50, 'a') + ".." + std::string(50, 'b') + ".");
  EXPECT_TRUE(typist.idle());
  EXPECT_EQ(typist.keys_unread(), 2u);
}

// A routine that forgets the key its scan took before anything read it (the 48K's report
// after a program) has the key down then let go and handed over again once it saw it up;
// a key the routine took before is not typed twice.
TEST(TypistHandshake, AKeyTheRoutineForgetsGoesAgain) {
  Typist typist;
  typist.start({press("a", 0), press("b", 0)}, TypistStart::now);
  FakeRoutine routine;
  routine.take_after = 3;
  std::string out = held_keys(typist, routine, 2);
  // The routine's scan has the key but forgets it: it starts over from the key seen up.
  routine.held = 0;
  KeyboardFacts forgot = routine.show();
  forgot.forgot = true;
  out += typist.next_frame(true, forgot).main_key().empty() ? "." : "a";
  routine.run({});
  out += held_keys(typist, routine, 12);
  EXPECT_EQ(out, "aa..aaa..bbb...");
  EXPECT_EQ(routine.taken, "ab");
  EXPECT_EQ(typist.keys_unread(), 0u);
}

// Where the machine does not tell (a game), the list's own frame counts pace the keys.
TEST(TypistHandshake, WithoutTheMachineTheFrameCountsHold) {
  Typist typist;
  typist.start({press("a", 0), press("b", 2), press("b", 0)}, TypistStart::now);
  std::string out;
  for (int i = 0; i < 6; ++i)
    out += std::string(typist.next_frame(true, KeyboardFacts{.unknown = true}).main_key().empty() ? "." : "k");
  EXPECT_EQ(out, "k..kk.");
}

// A state saved while a key is held resumes holding it, in the same block as before.
TEST(TypistHandshake, AStateSavedWhileAKeyIsHeldResumesIt) {
  const std::vector<KeyPress> keys = {press("a", 0), press("b", 0), press("c", 0)};
  Typist typist;
  typist.start(keys, TypistStart::now);
  FakeRoutine routine;
  routine.take_after = 3;
  EXPECT_EQ(held_keys(typist, routine, 6), "aaa..b");
  const auto bytes = saved(typist);
  ASSERT_EQ(bytes.size(), fields_before_list + 1 + 4 + 3 * 7);

  Typist again = reloaded(bytes, keys);
  EXPECT_EQ(held_keys(again, routine, 8), "bb..ccc.");
  EXPECT_EQ(routine.taken, "abc");
}

// A routine that reads a capital only in its mode, which the key "m" turns on for one key
// (as the Spectrum's EXTEND): the mode's keys are a press of their own, handed over as any
// key, and the mode is asked again before the key itself.
struct ModalRoutine {
  FakeRoutine keys;
  bool in_mode = false;
  KeyCombo wanted;

  KeyboardFacts show() const {
    KeyboardFacts keyboard = keys.show();
    const bool capital = !wanted.key1.empty() && std::isupper(static_cast<unsigned char>(wanted.key1[0]));
    if (capital && !in_mode) keyboard.mode_keys = KeyCombo{"m", {}};
    return keyboard;
  }
  void run(const KeyCombo& held) {
    const std::size_t before = keys.taken.size();
    keys.run(held);
    if (keys.taken.size() == before) return;
    in_mode = held.key1 == "m";
  }
};

TEST(TypistHandshake, TheModesKeysGoFirstAsAPressOfTheirOwn) {
  const std::vector<KeyPress> keys = {press("a", 0), press("B", 0), press("C", 0), press("d", 0)};
  const auto type = [&](Typist& typist, ModalRoutine& routine, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      routine.wanted = typist.keys_at_step();
      const KeyCombo held = typist.next_frame(true, routine.show());
      out += held.main_key().empty() ? std::string(".") : std::string(held.main_key());
      routine.run(held);
    }
    return out;
  };
  Typist typist;
  typist.start(keys, TypistStart::now);
  ModalRoutine routine;
  EXPECT_EQ(type(typist, routine, 24), "aa..mm..BB..mm..CC..dd..");
  EXPECT_EQ(routine.keys.taken, "amBmCd");
  EXPECT_TRUE(typist.idle());
  EXPECT_EQ(typist.keys_unread(), 0u);

  // A state saved while the mode's keys are held resumes them, the step still at its key.
  Typist before;
  before.start(keys, TypistStart::now);
  ModalRoutine first;
  first.keys.take_after = 3;
  EXPECT_EQ(type(before, first, 6), "aaa..m");
  EXPECT_EQ(before.stage(), PressStage::mode);
  EXPECT_EQ(before.step(), 1u);
  const auto bytes = saved(before);
  Typist again = reloaded(bytes, keys);
  ModalRoutine second = first;
  EXPECT_EQ(type(again, second, 24), type(before, first, 24));
  EXPECT_EQ(second.keys.taken, "amBmCd");

  // A mode the routine never takes gives its key up, counted, and the text goes on.
  Typist stuck;
  stuck.start({press("B", 0), press("d", 0)}, TypistStart::now);
  ModalRoutine deaf;
  deaf.keys.take_after = 100000;
  EXPECT_EQ(type(stuck, deaf, 53), std::string(50, 'm') + "..d");
  EXPECT_EQ(stuck.keys_unread(), 1u);
}

// A keyboard of five keys a row as the Spectrum's: a to z from the first row, the shift key
// alone on the seventh.
std::pair<std::size_t, std::uint8_t> key_place(std::string_view key) {
  if (key == "shift") return {6, 1};
  const int index = key[0] - 'a';
  return {static_cast<std::size_t>(index / 5), static_cast<std::uint8_t>(1u << (index % 5))};
}

KeyBits held_bits(const KeyCombo& keys) {
  KeyBits bits{};
  for (const std::string_view key : {keys.key1, keys.key2}) {
    if (key.empty()) continue;
    const auto [row, bit] = key_place(key);
    bits[row] = static_cast<std::uint8_t>(bits[row] | bit);
  }
  return bits;
}

// The presses of a text of letters: a capital with the shift key, a letter typed again after
// a frame's wait (as the families' lists have it).
std::vector<KeyPress> letter_presses(const std::string& text) {
  static const std::string names = "abcdefghijklmnopqrstuvwxyz";
  std::vector<KeyPress> presses;
  for (const char c : text) {
    const bool capital = c >= 'A' && c <= 'Z';
    const std::string_view key(&names[static_cast<std::size_t>((capital ? c - 'A' : c - 'a'))], 1);
    const KeyCombo keys = capital ? KeyCombo{"shift", key} : KeyCombo{key, {}};
    const bool again = !presses.empty() && presses.back().keys.main_key() == key;
    presses.push_back(KeyPress{keys, again ? 1u : 0u});
  }
  return presses;
}

// How a synthetic program reads the keys.
enum class Reading {
  every_frame,          // every row every frame
  any_key_then_decode,  // every row every sixth frame; a key found is decoded a frame later
  row_a_frame,          // one row a frame, the whole keyboard every eight frames
  slow_pass,            // one key after the other, a pass over all of them every 37 frames
  // A look at every row every 58 frames (a BASIC INKEY$ with a delay loop), then every frame
  // until the key it found is up again.
  slow_look_fast_release,
  // The slow pass, then the key it found alone, every frame, until it is up again (a BASIC
  // loop of INKEY(n) that waits for the key's release).
  slow_pass_fast_release,
  // A look at every row every 200 frames: more than the three seconds a key waits.
  look_every_200,
  // A look at every row, the gap between looks growing a frame each pass from 10 (machine
  // code whose wait grows).
  growing_look,
  // A look at every row, the gap growing three frames each look that found nothing and back to
  // two after a key, whose release it waits for every frame (a BASIC loop whose delay grows).
  growing_look_fast_release,
};

// A program reading the keys as `reading` says, busy (reading nothing) over [busy_from,
// busy_to), never reading the keys of `ignores`; it notes each key it found going down in its
// own reads (a capital where it saw the shift down as it found the key), `_` for a key its
// decoding no longer found, and the frames where a key went down.
struct SyntheticProgram {
  Reading reading = Reading::every_frame;
  std::string ignores;
  int busy_from = -1;
  int busy_to = -1;
  // Also busy one frame in every `busy_period`, at `busy_phase` (none while 0).
  int busy_period = 0;
  int busy_phase = 0;

  int frame = 0;
  KeyboardFacts facts;
  std::array<bool, 128> down_seen{};
  std::string seen;
  int decode_at = -1;
  bool waiting_up = false;
  KeyBits held_before{};
  std::vector<int> downs;
  // The key whose release it waits for (slow_pass_fast_release), -1 for none; whether it
  // waits for every key up (slow_look_fast_release).
  int release_key = -1;
  bool release_wait = false;
  // The growing looks: the frame of the next and the gap before the one after.
  int next_look = 0;
  int look_gap = 10;

  KeyboardFacts show() const { return facts; }

  KeyBits reads() const {
    KeyBits all{};
    std::fill_n(all.begin(), 7, std::uint8_t{0x1F});
    KeyBits read{};
    switch (reading) {
      case Reading::every_frame: read = all; break;
      case Reading::slow_look_fast_release:
        if (release_wait || frame % 58 == 0) read = all;
        break;
      case Reading::look_every_200:
        if (frame % 200 == 0) read = all;
        break;
      case Reading::growing_look:
      case Reading::growing_look_fast_release:
        if (release_wait || frame == next_look) read = all;
        break;
      case Reading::slow_pass_fast_release:
        if (release_key >= 0) {
          read[static_cast<std::size_t>(release_key / 8)] = static_cast<std::uint8_t>(1u << (release_key % 8));
          break;
        }
        [[fallthrough]];
      case Reading::any_key_then_decode:
        if (frame % 6 == 0 || frame == decode_at) read = all;
        break;
      case Reading::row_a_frame: read[static_cast<std::size_t>(frame % 8)] = 0x1F; break;
      case Reading::slow_pass:
        for (int key = 0; key < 27; ++key) {
          if (key * 37 / 27 != frame % 37) continue;
          const auto [row, bit] = key_place(key == 26 ? std::string_view("shift")
                                                      : std::string_view(&"abcdefghijklmnopqrstuvwxyz"[key], 1));
          read[row] = static_cast<std::uint8_t>(read[row] | bit);
        }
        break;
    }
    for (const char c : ignores) {
      const auto [row, bit] = key_place(std::string_view(&c, 1));
      read[row] = static_cast<std::uint8_t>(read[row] & ~bit);
    }
    return read;
  }

  void run(const KeyCombo& keys) {
    const KeyBits held = held_bits(keys);
    for (std::size_t row = 0; row < held.size(); ++row) {
      if ((held[row] & ~held_before[row]) != 0) {
        downs.push_back(frame);
        break;
      }
    }
    held_before = held;
    facts = {};
    facts.held = held;
    const bool busy = (frame >= busy_from && frame < busy_to) || (busy_period > 0 && frame % busy_period == busy_phase);
    facts.busy = busy;
    if (!busy) {
      const KeyBits read = reads();
      facts.program_read = read;
      if (reading == Reading::any_key_then_decode) {
        decode(read, held);
      } else {
        const std::string before = seen;
        edges(read, held);
        follow_release(read, held, seen.size() > before.size());
        grow_looks();
      }
    }
    ++frame;
  }

  void grow_looks() {
    if (reading == Reading::growing_look && frame == next_look) {
      next_look = frame + look_gap;
      ++look_gap;
    } else if (reading == Reading::growing_look_fast_release) {
      if (release_wait) {
        look_gap = 2;
        next_look = frame + 1;
      } else if (frame == next_look) {
        next_look = frame + look_gap;
        look_gap += 3;
      }
    }
  }

  void edges(const KeyBits& read, const KeyBits& held) {
    const bool shift = (held[6] & 1) != 0;
    if ((read[6] & 1) != 0) down_seen[6 * 8] = shift;
    for (std::size_t row = 0; row < 6; ++row) {
      for (unsigned bit = 0; bit < 5; ++bit) {
        if ((read[row] & 1u << bit) == 0) continue;
        const bool down = (held[row] & 1u << bit) != 0;
        const std::size_t key = row * 8 + bit;
        if (down && !down_seen[key]) seen += static_cast<char>((down_seen[6 * 8] ? 'A' : 'a') + row * 5 + bit);
        down_seen[key] = down;
      }
    }
  }

  // The loops that wait for a key's release: they read it (or every key) each frame from
  // the frame they found it until they find it up.
  void follow_release(const KeyBits& read, const KeyBits& held, bool found) {
    if (reading == Reading::slow_look_fast_release || reading == Reading::growing_look_fast_release) {
      bool down = false;
      for (std::size_t row = 0; row < 6; ++row) down = down || (read[row] & held[row]) != 0;
      release_wait = down;
    } else if (reading == Reading::slow_pass_fast_release) {
      if (release_key >= 0) {
        const auto row = static_cast<std::size_t>(release_key / 8);
        if ((held[row] & read[row]) == 0) release_key = -1;
      } else if (found) {
        const char c = static_cast<char>(std::tolower(seen.back()));
        const auto [row, bit] = key_place(std::string_view(&c, 1));
        release_key = static_cast<int>(row * 8 + static_cast<std::size_t>(std::countr_zero(bit)));
      }
    }
  }

  void decode(const KeyBits& read, const KeyBits& held) {
    bool any = false;
    for (std::size_t row = 0; row < 7; ++row) any = any || held[row] != 0;
    if (frame == decode_at) {
      decode_at = -1;
      waiting_up = true;
      char found = '_';
      for (std::size_t row = 0; row < 6; ++row) {
        for (unsigned bit = 0; bit < 5; ++bit) {
          if ((held[row] & 1u << bit) != 0) found = static_cast<char>(((held[6] & 1) != 0 ? 'A' : 'a') + row * 5 + bit);
        }
      }
      seen += found;
      return;
    }
    if (read[0] == 0) return;
    if (waiting_up) {
      waiting_up = any;
    } else if (any) {
      decode_at = frame + 1;
    }
  }
};

// Runs `typist` against `program` until the text ends (or `limit` frames).
void run_text(Typist& typist, SyntheticProgram& program, int limit = 20000) {
  for (int i = 0; i < limit && !typist.idle(); ++i) program.run(typist.next_frame(true, program.show()));
  // A last few frames for the program to see the last release.
  for (int i = 0; i < 40; ++i) program.run({});
}

// A text of letters, capitals and doubled letters from `seed`.
std::string letters_text(std::uint32_t seed, std::size_t length) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) {
    const char c = static_cast<char>('a' + random() % 26);
    text += random() % 4 == 0 ? static_cast<char>(c - 32) : c;
    if (random() % 5 == 0) text += text.back();
  }
  return text;
}

// Every synthetic reader sees each key of generated texts go down and come up in its own
// reads, whatever its pace: each key once, in order, none counted unread.
TEST(TypistPerson, EachReaderSeesEveryKeyGoDownAndComeUpInItsOwnReads) {
  struct Case {
    const char* name;
    Reading reading;
    bool capitals;  // reads the shift as it finds the key
  };
  const std::vector<Case> cases = {
      {"every row every frame", Reading::every_frame, true},
      {"any key every 6 frames, decoded a frame later", Reading::any_key_then_decode, true},
      // A chord is one press: the shift is seen down before its key is found, and stays down
      // until the key is seen up.
      {"a row a frame", Reading::row_a_frame, true},
      {"a pass of 37 frames over 27 keys", Reading::slow_pass, false},
      // One pace per program: the slow look decides, not the fast wait for the release.
      {"a look every 58 frames, the release every frame", Reading::slow_look_fast_release, true},
      {"a pass of 37 frames, the release every frame", Reading::slow_pass_fast_release, false},
      // A pace that grows pass by pass is followed, for a chord as for a plain key.
      {"a look whose gap grows a frame a pass", Reading::growing_look, true},
      {"a look whose gap grows each pass until a key, the release every frame", Reading::growing_look_fast_release,
       true},
  };
  // Chords first, last and doubled, then texts from seeds.
  std::vector<std::string> texts = {"AbC", "AAbBB", "aBBc"};
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) texts.push_back(letters_text(seed, 24));
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      SCOPED_TRACE(fmt::format("{}, text {} (seeds 1 to 4 after the third): {}", c.name, i, text));
      Typist typist;
      typist.start(letter_presses(text), TypistStart::now);
      SyntheticProgram program{c.reading};
      run_text(typist, program);
      EXPECT_TRUE(typist.idle());
      std::string expected = text;
      std::string got = program.seen;
      if (!c.capitals) {
        for (char& ch : expected) ch = static_cast<char>(std::tolower(ch));
        for (char& ch : got) ch = static_cast<char>(std::tolower(ch));
      }
      EXPECT_EQ(got, expected);
      EXPECT_EQ(typist.keys_unread(), 0u);
    }
  }
}

// Keys a program never reads are let go after a person's longest press, counted exactly, and
// the text goes on; the count outlives the text and a new text starts it again.
TEST(TypistPerson, KeysNothingReadsAreLetGoAndCountedExactly) {
  struct Case {
    std::string text;
    std::string ignores;
    std::uint64_t unread;
    std::string seen;
  };
  const std::vector<Case> cases = {
      {"abx", "a", 1, "bx"}, {"abx", "ab", 2, "x"}, {"aabx", "a", 2, "bx"},
      {"Abx", "a", 1, "bx"}, {"abx", "", 0, "abx"},
  };
  for (const std::uint32_t rate : {50u, 60u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} Hz, {} ignoring '{}'", rate, c.text, c.ignores));
      Typist typist;
      typist.set_frames_per_second(rate);
      typist.start(letter_presses(c.text), TypistStart::now);
      SyntheticProgram program{Reading::every_frame, c.ignores};
      run_text(typist, program);
      EXPECT_TRUE(typist.idle());
      EXPECT_EQ(typist.keys_unread(), c.unread);
      EXPECT_EQ(program.seen, c.seen);
      if (!c.ignores.empty() && c.text[0] == c.ignores[0]) {
        // The first key is held a person's longest press, and no longer.
        ASSERT_GE(program.downs.size(), 2u);
        EXPECT_EQ(program.downs[1] - program.downs[0],
                  static_cast<int>(person_longest_frames(rate) + person_press_frames(rate)));
      }
      typist.start(letter_presses("x"), TypistStart::now);
      EXPECT_EQ(typist.keys_unread(), 0u);
    }
  }
}

// A program that looks at the keys less often than a key waits (every 4 s) reads none of
// them: each is given up after the three seconds, a chord as a plain key, and counted; the text
// ends.
TEST(TypistPerson, KeysOfAProgramSlowerThanAKeyWaitsAreGivenUpChordsAlike) {
  std::vector<std::string> texts = {"Ab", "aB", "AAb", "aBBc", "ABCD"};
  for (const std::uint32_t seed : {1u, 2u}) texts.push_back(letters_text(seed, 8));
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Typist typist;
    typist.start(letter_presses(text), TypistStart::now);
    SyntheticProgram program{Reading::look_every_200};
    run_text(typist, program, 200 * static_cast<int>(text.size()) + 400);
    EXPECT_TRUE(typist.idle());
    EXPECT_EQ(program.seen, "");
    EXPECT_EQ(typist.keys_unread(), text.size());
  }
}

// A program that comes back to a key only every pass (37 frames) has it held a pass before it
// is given up, and one nothing reads is counted after one.
TEST(TypistPerson, AKeyIsGivenUpAfterOneOfTheProgramsPasses) {
  Typist typist;
  typist.start(letter_presses("abcdefgh"), TypistStart::now);
  SyntheticProgram program{Reading::slow_pass, "d"};
  run_text(typist, program);
  EXPECT_EQ(program.seen, "abcefgh");
  EXPECT_EQ(typist.keys_unread(), 1u);
  EXPECT_GE(typist.program_pass(), 37u);
}

// No key goes down while the machine is busy: not the first of a text, nor one right after a
// release; a press under way ends by its own frames, and the text goes on after.
TEST(TypistPerson, NoKeyGoesDownWhileTheMachineIsBusy) {
  // (A key going down on the very frame the machine goes to work is one it cannot be told of.)
  for (const int busy_from : {0, 1, 2, 3, 9, 12, 16}) {
    SCOPED_TRACE(fmt::format("busy from frame {}", busy_from));
    Typist typist;
    typist.start(letter_presses("AbCd"), TypistStart::now);
    SyntheticProgram program{Reading::every_frame, "", busy_from, busy_from + 40};
    run_text(typist, program);
    for (const int down : program.downs) EXPECT_FALSE(down > busy_from && down < busy_from + 40) << down;
    EXPECT_EQ(program.seen, "AbCd");
    EXPECT_EQ(typist.keys_unread(), 0u);
  }
}

// A machine at work now and then during a chord lets its shift go, and the chord goes on where
// it was once the program reads again, the frames it waited still counted: a reader of one row
// a frame whose look at the shift's row always follows such a frame never finds the shift, and
// the chord is given up and counted as a key would be, the text going on after it; one whose
// work falls elsewhere gets every chord whole.
TEST(TypistPerson, AChordInterruptedByAMachineAtWorkGoesOnWhereItWas) {
  for (const int phase : {5, 2}) {
    SCOPED_TRACE(fmt::format("at work at frame {} of every 8", phase));
    const bool hidden = phase == 5;  // the shift's row is read at frame 6 of every 8
    for (const std::string text : {"aBc", "ABcD", "aBBc"}) {
      SCOPED_TRACE(text);
      Typist typist;
      typist.start(letter_presses(text), TypistStart::now);
      SyntheticProgram program{Reading::row_a_frame};
      program.busy_period = 8;
      program.busy_phase = phase;
      run_text(typist, program, 4000);
      EXPECT_TRUE(typist.idle());
      std::string plain;
      for (const char c : text) {
        if (c >= 'a') plain += c;
      }
      EXPECT_EQ(program.seen, hidden ? plain : text);
      EXPECT_EQ(typist.keys_unread(), hidden ? text.size() - plain.size() : 0u);
    }
  }
}

// A press's wait is the least time with every key up before it, frame for frame; below a
// person's gap, the gap.
TEST(TypistPerson, APressWaitsAsLongAsItsWait) {
  for (const std::uint32_t wait : {0u, 3u, 5u, 6u, 8u, 10u, 20u}) {
    Typist typist;
    typist.start({press("a", 0), press("b", wait)}, TypistStart::now);
    SyntheticProgram program;
    run_text(typist, program);
    ASSERT_EQ(program.downs.size(), 2u);
    // a is down five frames, then up before b
    EXPECT_EQ(program.downs[1] - program.downs[0] - 5, static_cast<int>(std::max(wait, 5u))) << wait;
  }
}

// A program that read a key itself and handed back to the ROM's routine, once it saw the key
// down or once it saw it up again (with a chord's shift still trailing): the routine takes
// the next keys at once, not the program's key a second time, and none of them counts unread.
TEST(TypistPerson, TheRomTakesOverAtOnceWhenTheProgramHandsBack) {
  for (const bool waits_up : {true, false}) {
    for (const std::string text : {"abcd", "aBcD", "abbc", "Abcd", "ABcd", "aacd"}) {
      SCOPED_TRACE(fmt::format("{}, back once it saw the key {}", text, waits_up ? "up" : "down"));
      struct HandBack {
        bool waits_up;
        SyntheticProgram program;
        FakeRoutine routine;
        bool rom = false;
        // The frame the program handed back in shows its reads beside the routine's wait.
        bool handing = false;
        KeyboardFacts show() const {
          if (!rom) return program.show();
          KeyboardFacts facts = routine.show();
          if (handing) {
            facts.program_read = program.show().program_read;
            facts.held = program.show().held;
          }
          return facts;
        }
        void run(const KeyCombo& keys) {
          handing = false;
          if (rom) {
            routine.run(keys);
            return;
          }
          program.run(keys);
          rom = handing = !program.seen.empty() && (!waits_up || !program.down_seen[0]);
        }
      } machine{waits_up};
      Typist typist;
      typist.start(letter_presses(text), TypistStart::now);
      int frames = 0;
      for (; frames < 400 && !typist.idle(); ++frames) machine.run(typist.next_frame(true, machine.show()));
      EXPECT_EQ(machine.program.seen, text.substr(0, 1));
      std::string rest = text.substr(1);
      for (char& c : rest) c = static_cast<char>(std::tolower(c));
      EXPECT_EQ(machine.routine.taken, rest);
      EXPECT_EQ(typist.keys_unread(), 0u);
      EXPECT_LT(frames, 60);
    }
  }
}

// An editor that works a few frames on each key it takes, away from its key wait, and
// debounces: a key that goes down before its last one's debounce ran out is never taken, and
// the debounce stays up while any key is held (the ZX81's).
struct DebouncedEditor {
  int work = 0;
  int debounce = 0;
  int held = 0;
  bool too_soon = false;
  std::string taken;

  KeyboardFacts show() const {
    KeyboardFacts facts;
    facts.rom_waits = work == 0;
    facts.taken = debounce > 0;
    facts.released = held == 0 && !too_soon;
    facts.ready = facts.released && debounce == 0 && work == 0;
    return facts;
  }
  void run(const KeyCombo& keys) {
    if (work > 0) --work;
    if (keys.main_key().empty()) {
      held = 0;
      too_soon = false;
      if (debounce > 0) --debounce;
      return;
    }
    if (debounce > 0 || too_soon) {
      too_soon = true;
      return;
    }
    if (++held == 2) {
      taken += std::string(keys.main_key());
      debounce = 3;
      work = 4;
    }
  }
};

// A program coming back to the keys slowly hands back to an editor that works a few frames on
// each key it takes: those frames are the editor's, not the program's between two looks, so
// no key goes down in them to be lost to the debounce or counted as taken.
TEST(TypistPerson, TheEditorAtWorkAfterAProgramGetsNoKeyMeantForTheProgram) {
  for (const std::string text : {"abcd", "aBcd", "abbc", "Abcd"}) {
    SCOPED_TRACE(text);
    struct HandBack {
      SyntheticProgram program{Reading::slow_look_fast_release};
      DebouncedEditor editor;
      bool editing = false;
      KeyboardFacts show() const { return editing ? editor.show() : program.show(); }
      void run(const KeyCombo& keys) {
        if (editing) {
          editor.run(keys);
          return;
        }
        program.run(keys);
        editing = !program.seen.empty() && !program.release_wait;
      }
    } machine;
    Typist typist;
    typist.start(letter_presses(text), TypistStart::now);
    for (int frame = 0; frame < 1000 && !typist.idle(); ++frame) machine.run(typist.next_frame(true, machine.show()));
    EXPECT_EQ(machine.program.seen, text.substr(0, 1));
    std::string rest = text.substr(1);
    for (char& c : rest) c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(machine.editor.taken, rest);
    EXPECT_EQ(typist.keys_unread(), 0u);
  }
}

// A run saved and loaded in the middle of a text presses on the same frames as one never
// saved: the program's pace travels with the state.
TEST(TypistPerson, AStateLoadedMidTextPressesOnTheSameFrames) {
  const std::string text = letters_text(7, 10);
  const std::vector<KeyPress> keys = letter_presses(text);
  const auto frames_of = [](Typist& typist, SyntheticProgram& program, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      const KeyCombo keys = typist.next_frame(true, program.show());
      out += keys.main_key().empty() ? "." : std::string(keys.main_key());
      program.run(keys);
    }
    return out;
  };
  Typist straight;
  straight.start(keys, TypistStart::now);
  SyntheticProgram program{Reading::slow_look_fast_release};
  const std::string whole = frames_of(straight, program, 1200);
  ASSERT_TRUE(straight.idle());
  for (const int at : {40, 100, 171, 300}) {
    SCOPED_TRACE(fmt::format("saved at frame {}", at));
    Typist first;
    first.start(keys, TypistStart::now);
    SyntheticProgram reader{Reading::slow_look_fast_release};
    std::string out = frames_of(first, reader, at);
    Typist second = reloaded(saved(first), keys);
    out += frames_of(second, reader, 1200 - at);
    EXPECT_EQ(out, whole);
  }
}

// The shift key of a combination goes down a frame before its main key and comes up a frame
// after it, for a program; the ROM's routine gets the combination at once.
TEST(TypistPerson, TheShiftKeyLeadsItsKeyAndTrailsIt) {
  Typist typist;
  typist.start({KeyPress{KeyCombo{"shift", "a"}, 0}, press("b", 0)}, TypistStart::when_ready);
  // A program that has read all along takes a key at once.
  SyntheticProgram program;
  for (int i = 0; i < 5; ++i) program.run(typist.next_frame(false, program.show()));
  std::string out;
  for (int i = 0; i < 24; ++i) {
    const KeyCombo keys = typist.next_frame(true, program.show());
    out += keys.key1.empty()   ? "."
           : keys.key2.empty() ? std::string(keys.key1 == "shift" ? "s" : keys.key1)
                               : "s+" + std::string(keys.key2);
    out += ' ';
    program.run(keys);
  }
  // The last key too is let go until the program saw it up a person's gap.
  EXPECT_EQ(out, "s s+a s+a s+a s+a s+a s . . . . . b b b b b . . . . . . . ");
  EXPECT_TRUE(typist.idle());
  KeyboardFacts rom = ready_rom();
  rom.taken = true;
  typist.start({KeyPress{KeyCombo{"shift", "a"}, 0}}, TypistStart::now);
  EXPECT_EQ(std::string(typist.next_frame(true, rom).key1), "shift");
}

// A machine at work is given nothing; the press goes on where it stood once it reads again,
// and a key the ROM took as it went to work counts as typed.
TEST(TypistPerson, ABusyMachineIsGivenNothingAndThePressGoesOnAfter) {
  Typist typist;
  typist.start({press("a", 0), press("b", 0)}, TypistStart::now);
  const KeyboardFacts rom = ready_rom();
  EXPECT_EQ(typist.next_frame(true, rom).main_key(), "a");
  KeyboardFacts busy;
  busy.busy = true;
  EXPECT_TRUE(typist.next_frame(true, busy).main_key().empty());
  busy.taken = true;
  EXPECT_TRUE(typist.next_frame(true, busy).main_key().empty());
  EXPECT_EQ(typist.step(), 1u);
  busy.taken = false;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(typist.next_frame(true, busy).main_key().empty());
  EXPECT_EQ(typist.reader(), KeyReader::busy);
  // A program that only begins to read gets its key once it has read a person's press.
  SyntheticProgram program;
  program.run({});
  std::string out;
  for (int i = 0; i < 15; ++i) {
    const KeyCombo keys = typist.next_frame(true, program.show());
    out += keys.main_key().empty() ? "." : std::string(keys.main_key());
    program.run(keys);
  }
  EXPECT_EQ(out, "....bbbbb......");
  EXPECT_TRUE(typist.idle());
}

// A state saved in the middle of a program's press resumes it with its count of keys unread;
// a block of the version before still reads.
TEST(TypistPerson, AStateSavedDuringAPressResumesItAndTheOlderVersionReads) {
  const std::vector<KeyPress> keys = letter_presses("abcde");
  Typist typist;
  typist.start(keys, TypistStart::now);
  SyntheticProgram program{Reading::every_frame, "a"};
  for (int i = 0; i < 40; ++i) program.run(typist.next_frame(true, program.show()));
  ASSERT_EQ(typist.keys_unread(), 1u);
  const auto bytes = saved(typist);
  Typist again = reloaded(bytes, keys);
  EXPECT_EQ(again.step(), typist.step());
  EXPECT_EQ(again.stage(), typist.stage());
  EXPECT_EQ(again.keys_unread(), 1u);
  run_text(again, program);
  EXPECT_EQ(program.seen, "bcde");
  EXPECT_EQ(again.keys_unread(), 1u);

  // Version 3: state 2 (typing), step 1, delay 0, wait 3 (held for a program), frames 2,
  // seen.
  std::vector<std::uint8_t> older{6, 't', 'y', 'p', 'i', 's', 't', 3, 0, 22, 0, 0, 0, 2, 1, 0, 0, 0,
                                  0, 0,   0,   0,   0,   0,   0,   0, 3, 0,  0, 0, 2, 0, 0, 0, 1};
  Typist old = reloaded(older, keys);
  EXPECT_EQ(old.step(), 1u);
  EXPECT_EQ(old.stage(), PressStage::held);
}

// A key the ROM's routine took just as a program began to read the keys counts as typed, not
// pressed again for the program; one it did not take goes on as a person's press.
TEST(TypistPerson, AKeyTheRoutineTookAsAProgramBeganCountsAsTyped) {
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "taken" : "not taken");
    Typist typist;
    typist.start({press("a", 0), press("b", 0)}, TypistStart::now);
    const KeyboardFacts rom = ready_rom();
    EXPECT_EQ(typist.next_frame(true, rom).main_key(), "a");
    EXPECT_TRUE(typist.holding());
    KeyboardFacts program = program_facts(true);
    program.taken = taken;
    const KeyCombo next = typist.next_frame(true, program);
    EXPECT_EQ(next.main_key().empty(), taken);
    EXPECT_EQ(typist.step(), taken ? 1u : 0u);
  }
}

// Whether the machine asked for a key, for how long nobody read one, and the line of the
// key that waits, which a run ending with keys waiting reports.
TEST(TypistPerson, TellsWhetherAndSinceWhenTheMachineReadsTheKeys) {
  Typist typist;
  typist.start({press("a", 0), press("enter", 0), press("enter", 0), press("enter", 1), press("b", 0)},
               TypistStart::now);
  KeyboardFacts busy;
  busy.busy = true;
  for (int i = 0; i < 5; ++i) typist.next_frame(true, busy);
  EXPECT_FALSE(typist.keys_asked());
  EXPECT_EQ(typist.unread_frames(), 5u);
  typist.start({press("a", 0), press("enter", 0), press("enter", 0), press("enter", 1), press("b", 0)},
               TypistStart::now);
  KeyboardFacts rom = ready_rom();
  rom.taken = true;
  EXPECT_EQ(typist.line_at_step("enter"), 1u);
  // a, then enter held two frames (one press), then enter again: b is on line 3.
  while (!typist.idle() && typist.step() < 4) typist.next_frame(true, rom);
  EXPECT_TRUE(typist.keys_asked());
  EXPECT_EQ(typist.unread_frames(), 0u);
  EXPECT_EQ(typist.step(), 4u);
  EXPECT_EQ(typist.line_at_step("enter"), 3u);
}

}  // namespace
}  // namespace plena
