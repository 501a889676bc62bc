#include "devices/typist.hpp"

#include <gtest/gtest.h>

#include <string>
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

std::vector<std::uint8_t> saved(Typist& typist) {
  sdk::StateWriter writer;
  typist.save_state(writer);
  auto bytes = writer.finish();
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

TEST(Typist, StateBlockOfSeventeenBytesResumesOnlyOnTheSameList) {
  std::vector<KeyPress> seven;
  for (int i = 0; i < 9; ++i) seven.push_back(press("a", 1));
  Typist typing;
  typing.start(seven, TypistStart::now);
  frames(typing, 14);  // seven presses done
  ASSERT_EQ(typing.step(), 7u);
  const auto bytes = saved(typing);
  // name length, "typist", version, size, then state, step, delay, wait
  ASSERT_EQ(bytes.size(), 1u + 6 + 2 + 4 + 17 + 5);
  EXPECT_EQ(bytes[13], 2);  // typing
  EXPECT_EQ(bytes[14], 7);  // step, least significant byte first

  Typist same;
  same.start(seven, TypistStart::now);
  sdk::StateReader reader(bytes);
  same.load_state(reader);
  ASSERT_TRUE(reader.finish().has_value());
  same.resume_after_load();
  EXPECT_EQ(same.state(), TypistState::typing);
  EXPECT_EQ(same.step(), 7u);

  Typist shorter;  // holds 5 keys: step 7 does not fit
  shorter.start(std::vector<KeyPress>(seven.begin(), seven.begin() + 5), TypistStart::now);
  sdk::StateReader again(bytes);
  shorter.load_state(again);
  shorter.resume_after_load();
  EXPECT_TRUE(shorter.idle());
  EXPECT_EQ(shorter.step(), 0u);

  auto bad_state = bytes;
  bad_state[13] = 3;
  Typist odd;
  odd.start(seven, TypistStart::now);
  sdk::StateReader third(bad_state);
  odd.load_state(third);
  odd.resume_after_load();
  EXPECT_TRUE(odd.idle());
}

TEST(Typist, ATruncatedBlockNamesTheMissingField) {
  Typist typist;
  auto bytes = saved(typist);
  bytes.resize(bytes.size() - 11);  // half of "delay" and all that follows it
  bytes[9] = 11;                    // the size as the block now stands
  sdk::StateReader reader(bytes);
  typist.load_state(reader);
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

// A key never taken is held as long as the machine runs: nothing goes on after a while.
TEST(TypistHandshake, AKeyNeverTakenHoldsTheTextUp) {
  Typist typist;
  typist.start({press("a", 0), press("b", 0)}, TypistStart::now);
  FakeRoutine routine;
  routine.take_after = 100000;
  EXPECT_EQ(held_keys(typist, routine, 2000), std::string(2000, 'a'));
  EXPECT_FALSE(typist.idle());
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
  ASSERT_EQ(bytes.size(), 1u + 6 + 2 + 4 + 17 + 5);

  Typist again;
  again.start(keys, TypistStart::now);
  sdk::StateReader reader(bytes);
  again.load_state(reader);
  ASSERT_TRUE(reader.finish().has_value());
  again.resume_after_load();
  EXPECT_EQ(held_keys(again, routine, 8), "bb..ccc.");
  EXPECT_EQ(routine.taken, "abc");
}

// A program that reads the keyboard itself (`reads` on the frames it does) and, for the
// check, notes each key it found down after finding none.
struct FakeProgram {
  std::vector<bool> reads;  // by frame; the last value holds after
  std::string ignores;      // keys whose rows it never reads
  int frame = 0;
  bool last_read = false;
  std::string seen = "";
  bool was_down = false;

  KeyboardFacts show() const { return program_facts(last_read); }
  void run(const KeyCombo& keys) {
    const std::size_t at = static_cast<std::size_t>(frame++);
    last_read = reads.empty() || (at < reads.size() ? reads[at] : reads.back());
    if (!keys.main_key().empty() && ignores.find(keys.main_key()) != std::string::npos) last_read = false;
    if (!last_read) return;
    const bool down = !keys.main_key().empty();
    if (down && !was_down) seen += std::string(keys.main_key());
    was_down = down;
  }
};

// A program reading every frame sees each key down a person's press (5 frames at 50 Hz, 6
// at 60 Hz) and up as long; one that reads late holds the key down until it reads.
TEST(TypistPerson, EachKeyIsHeldAPersonsPressAndUntilRead) {
  struct Case {
    const char* name;
    std::uint32_t rate;
    std::vector<bool> reads;
    int frames;
    std::string pattern;
  };
  const std::vector<Case> cases = {
      {"reads every frame", 50, {}, 26, "aaaaa.....bbbbb.....ccccc."},
      {"reads every frame at 60 Hz", 60, {}, 31, "aaaaaa......bbbbbb......cccccc."},
      {"reads from frame 7",
       50,
       {false, false, false, false, false, false, false, true},
       29,
       "aaaaaaaa.....bbbbb.....ccccc."},
  };
  for (const Case& c : cases) {
    Typist typist;
    typist.set_frames_per_second(c.rate);
    FakeProgram program{c.reads};
    typist.start({press("a", 0), press("b", 0), press("c", 0)}, TypistStart::now);
    EXPECT_EQ(held_keys(typist, program, c.frames), c.pattern) << c.name;
    EXPECT_TRUE(typist.idle()) << c.name;
    EXPECT_EQ(typist.keys_unread(), 0u) << c.name;
  }
  Typist typist;
  FakeProgram program;
  typist.start({press("a", 0), press("a", 1), press("b", 0)}, TypistStart::now);
  EXPECT_EQ(held_keys(typist, program, 26), "aaaaa.....aaaaa.....bbbbb.");
  EXPECT_EQ(program.seen, "aab");
  EXPECT_TRUE(typist.idle());
}

// A key whose row the program never reads is let go after a person's longest press (half a
// second: 25 frames at 50 Hz, 30 at 60 Hz), counted, and the text goes on; the count
// outlives the text and a new text starts it again.
TEST(TypistPerson, AKeyNothingReadsIsLetGoAndCounted) {
  struct Case {
    std::uint32_t rate;
    std::string ignores;
    std::uint64_t unread;
    std::string seen;
  };
  const std::vector<Case> cases = {
      {50, "a", 1, "bx"},
      {60, "a", 1, "bx"},
      {50, "ab", 2, "x"},
      {50, "", 0, "abx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} Hz, ignores '{}'", c.rate, c.ignores));
    Typist typist;
    typist.set_frames_per_second(c.rate);
    FakeProgram program{{}, c.ignores};
    typist.start({press("a", 0), press("b", 3), press("x", 3)}, TypistStart::now);
    const std::string held = held_keys(typist, program, 200);
    EXPECT_TRUE(typist.idle());
    EXPECT_EQ(typist.keys_unread(), c.unread);
    EXPECT_EQ(program.seen, c.seen);
    const std::size_t longest = c.rate / 2;
    EXPECT_EQ(held.substr(0, longest + 1),
              c.ignores.empty() ? held.substr(0, longest + 1) : std::string(longest, 'a') + ".");
    typist.start({press("x", 0)}, TypistStart::now);
    EXPECT_EQ(typist.keys_unread(), 0u);
  }
}

// The shift key of a combination goes down a frame before its main key and comes up a frame
// after it, for a program; the ROM's routine gets the combination at once.
TEST(TypistPerson, TheShiftKeyLeadsItsKeyAndTrailsIt) {
  const auto both = [](Typist& typist, const KeyboardFacts& keyboard, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      const KeyCombo keys = typist.next_frame(true, keyboard);
      out += keys.key1.empty()   ? "."
             : keys.key2.empty() ? std::string(keys.key1)
                                 : std::string(keys.key1) + "+" + std::string(keys.key2);
      out += ' ';
    }
    return out;
  };
  const std::vector<KeyPress> keys = {KeyPress{KeyCombo{"s", "a"}, 0}, press("b", 0)};
  const KeyboardFacts program = program_facts(true);
  Typist typist;
  typist.start(keys, TypistStart::now);
  EXPECT_EQ(both(typist, program, 18), "s s+a s+a s+a s+a s+a s . . . . . b b b b b . ");
  EXPECT_TRUE(typist.idle());
  KeyboardFacts rom = ready_rom();
  rom.taken = true;
  typist.start(keys, TypistStart::now);
  EXPECT_EQ(both(typist, rom, 1), "s+a ");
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
  FakeProgram program;
  EXPECT_EQ(held_keys(typist, program, 6), "bbbbb.");
  EXPECT_TRUE(typist.idle());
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
