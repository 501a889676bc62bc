/*
 * Checks the table that ties interface actions to key chords, where a chord is a scancode plus
 * exact Ctrl, Alt and Shift states. The tests start from the defaults, change them through the
 * setters or through JSON, and compare single chords or the whole table. Two rules run through
 * them: a chord belongs to one action at a time, and the focus key cannot be part of a chord. The
 * same table decides which action a key press triggers and which keys are hidden from the emulated
 * machine.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "config/hotkey_bindings.hpp"

namespace plena::config {
namespace {

using nlohmann::json;
using A = HotkeyAction;

TEST(HotkeyBindings, DefaultChordsAreDistinctAndFollowTheTable) {
  const auto bindings = InputBindings::defaults();
  for (std::size_t i = 0; i < hotkey_action_count; ++i) {
    EXPECT_NE(bindings.chords[i].scancode, 0) << i;
    // Starting at i + 1 compares each pair once and keeps a chord from being compared with itself.
    for (std::size_t j = i + 1; j < hotkey_action_count; ++j) EXPECT_NE(bindings.chords[i], bindings.chords[j]);
  }
  // A chord lists scancode, Ctrl, Alt and Shift in that order, so this one is Alt+Shift with 19
  // and the next is Ctrl with 66.
  EXPECT_EQ(bindings.chords[static_cast<int>(A::frame_advance)], (KeyChord{19, false, true, true}));
  EXPECT_EQ(bindings.chords[static_cast<int>(A::copy_image)], (KeyChord{66, true, false, false}));
  EXPECT_EQ(bindings.focus_key, FocusKey::scroll_lock);
}

TEST(HotkeyBindings, OnlyTheChordWithExactlyTheHeldModifiersMatches) {
  struct Case {
    bool joystick_only;
    std::uint16_t scancode;
    bool ctrl, alt, shift;
    std::optional<HotkeyAction> expected;
  };
  // The columns are joystick_only, scancode, Ctrl, Alt, Shift and the action. With joystick_only
  // set, 68 and 69 still match but 58 does not, although it has a default action. Scancode 0 means
  // no key and must match nothing.
  const Case cases[] = {
      {false, 65, true, false, true, std::nullopt},  // Ctrl+Shift+F8 is neither Shift+F8 nor Ctrl+F8
      {false, 65, false, false, true, A::playlist_previous}, {false, 65, false, false, false, A::playlist_next},
      {false, 65, true, false, false, A::tape_play_stop},    {false, 62, false, false, true, A::power_cycle},
      {false, 62, true, false, false, std::nullopt},         {false, 19, false, true, true, A::frame_advance},
      {false, 19, false, true, false, std::nullopt},         {false, 40, true, true, false, std::nullopt},
      {false, 40, false, true, false, A::fullscreen},        {false, 61, false, false, false, A::load_state},
      {false, 61, false, true, false, std::nullopt},  // Alt+F4 is not F4
      {true, 68, false, false, false, A::joystick_1},        {true, 69, true, false, false, std::nullopt},
      {true, 69, false, false, false, A::joystick_2},        {true, 58, false, false, false, std::nullopt},
      {false, 0, false, false, false, std::nullopt},
  };
  const auto bindings = InputBindings::defaults();
  for (const auto& c : cases) {
    EXPECT_EQ(bindings.match(c.joystick_only, c.scancode, c.ctrl, c.alt, c.shift), c.expected) << c.scancode;
  }
}

TEST(HotkeyBindings, SettingAChordTakesItFromAnyOtherAction) {
  auto bindings = InputBindings::defaults();
  // The chord was copy_image's by default. The setter succeeds and leaves that action unbound,
  // which keeps one press from meaning two things.
  EXPECT_TRUE(bindings.set(A::screenshot, {66, true, false, false}));
  EXPECT_EQ(bindings.chords[static_cast<int>(A::copy_image)], KeyChord{});
  EXPECT_EQ(bindings.chords[static_cast<int>(A::screenshot)], (KeyChord{66, true, false, false}));

  bindings = InputBindings::defaults();
  // Adding Shift makes this a different chord on the same key, so copy_image keeps its own.
  EXPECT_TRUE(bindings.set(A::screenshot, {66, true, false, true}));
  EXPECT_EQ(bindings.chords[static_cast<int>(A::copy_image)], (KeyChord{66, true, false, false}));

  const auto before = InputBindings::defaults();
  // 225 is a modifier key, 71 is the default focus key and 512 is one past the last scancode.
  // Comparing the whole table shows that a refusal changes no other action either.
  for (const KeyChord refused : {KeyChord{225}, KeyChord{231, true}, KeyChord{71}, KeyChord{512}}) {
    bindings = before;
    EXPECT_FALSE(bindings.set(A::mute, refused)) << refused.scancode;
    EXPECT_EQ(bindings, before);
  }
  // Key 30 is accepted for another action in the reading test below, so it is the action number
  // that is refused here, before it can index the table.
  EXPECT_FALSE(bindings.set(static_cast<HotkeyAction>(23), {30}));
  // An empty chord is not an error: it is the way to unbind an action.
  EXPECT_TRUE(bindings.set(A::mute, {}));
  EXPECT_EQ(bindings.chords[static_cast<int>(A::mute)], KeyChord{});
}

TEST(HotkeyBindings, AFocusKeyUnbindsEveryChordOnItsKey) {
  auto bindings = InputBindings::defaults();
  // Two chords on key 77 with different modifiers, so the next step must go by the key and not by
  // the full chord.
  ASSERT_TRUE(bindings.set(A::mute, {77, true, false, false}));
  ASSERT_TRUE(bindings.set(A::turbo, {77}));
  bindings.set_focus_key(FocusKey::end);
  EXPECT_EQ(bindings.chords[static_cast<int>(A::mute)], KeyChord{});
  EXPECT_EQ(bindings.chords[static_cast<int>(A::turbo)], KeyChord{});
  // The key stays reserved after the change, whatever modifiers come with it.
  EXPECT_FALSE(bindings.set(A::turbo, {77, false, true, false}));
  // A value outside the enumeration falls back to 71, the scroll lock code.
  EXPECT_EQ(focus_key_scancode(static_cast<FocusKey>(9)), 71);
}

TEST(HotkeyBindings, HeldChordsAndTheFocusKeyDoNotReachTheMachine) {
  const auto bindings = InputBindings::defaults();
  struct Case {
    bool joystick_only;
    std::vector<std::uint16_t> held;
    std::size_t host_length;
    std::vector<std::uint16_t> cleared;
    bool shift;
  };
  // The focus key, 71, is hidden in every case, even with Ctrl in joystick mode, where no joystick
  // chord matches. The last column is the expected return value, true in the cases that hold a
  // Shift key, 225 or 229.
  const Case cases[] = {
      // Only the chords of exactly the modifiers held go: with Shift, F5 (power cycle), F8
      // (previous entry) and Insert (paste); F1 with Shift is the machine's.
      {false, {}, 512, {71, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69, 73, 85, 86, 87}, false},
      {false, {225}, 512, {71, 62, 65, 73}, true},
      {false, {224}, 512, {71, 65, 66}, false},
      {false, {226, 229}, 512, {71, 19}, true},
      // Control with Alt (AltGr) is neither.
      {false, {224, 230}, 512, {71, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69, 73, 85, 86, 87}, false},
      // A short state holds no modifiers at all.
      {false, {}, 100, {71, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69, 73, 85, 86, 87}, false},
      {true, {}, 512, {71, 68, 69}, false},
      {true, {224}, 512, {71}, false},
  };
  for (const auto& c : cases) {
    bool host[512] = {};
    for (const auto key : c.held) host[key] = true;
    // Starts with all keys down, so a zero afterwards marks exactly what the filter took away.
    std::vector<std::uint8_t> machine(512, 1);
    // A length of 100 cuts the view off before the modifiers, which start at 224; they must count
    // as up and not be read past the end.
    EXPECT_EQ(bindings.filter_keyboard(c.joystick_only, std::span<const bool>(host, c.host_length), machine), c.shift);
    std::vector<std::uint16_t> cleared;
    for (std::uint16_t i = 0; i < 512; ++i) {
      if (machine[i] == 0) cleared.push_back(i);
    }
    auto expected = c.cleared;
    // The keys are collected in ascending order, while the cases list 71 first, so the expected
    // list has to be sorted before comparing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cleared, expected) << c.held.size();
  }
  // The lowest scancode hidden in the cases above is 19, so a buffer of ten must come back
  // unchanged, with no write past its end.
  std::vector<std::uint8_t> tiny(10, 1);
  bindings.filter_keyboard(false, {}, tiny);
  EXPECT_EQ(tiny, std::vector<std::uint8_t>(10, 1));
}

TEST(HotkeyBindings, ReadingKeepsDefaultsForMalformedMembers) {
  const auto defaults = InputBindings::defaults();
  const auto turbo = static_cast<int>(A::turbo);
  // Each entry is unusable: out of range (-3, 600), a float instead of an integer, not an object,
  // a modifier, or the focus key. The action then keeps its default and is not left unbound.
  const json keep[] = {
      {{"key", -3}}, {{"key", 600}}, {{"key", 73.0}}, "Insert", {{"key", 225}}, {{"key", 71}}, json::array(),
  };
  for (const auto& entry : keep) {
    EXPECT_EQ(read_input_bindings({{"keys", {{"turbo", entry}}}}).chords[turbo], defaults.chords[turbo]) << entry;
  }
  // Null is a deliberate unbinding, unlike the malformed entries above. Key 0 means the same, and
  // its ctrl flag is dropped, so the result equals an empty chord.
  EXPECT_EQ(read_input_bindings({{"keys", {{"turbo", nullptr}}}}).chords[turbo], KeyChord{});
  EXPECT_EQ(read_input_bindings({{"keys", {{"turbo", {{"key", 0}, {"ctrl", true}}}}}}).chords[turbo], KeyChord{});
  // The number 1 is not a boolean, so ctrl reads as false while the rest of the entry is still
  // accepted.
  EXPECT_EQ(read_input_bindings({{"keys", {{"turbo", {{"key", 30}, {"ctrl", 1}, {"alt", true}}}}}}).chords[turbo],
            (KeyChord{30, false, true, false}));
  // An accepted chord clears the same chord elsewhere.
  const auto moved = read_input_bindings({{"keys", {{"turbo", {{"key", 58}}}}}});
  EXPECT_EQ(moved.chords[static_cast<int>(A::toggle_menu)], KeyChord{});
  EXPECT_EQ(moved.chords[turbo], KeyChord{58});

  EXPECT_EQ(read_input_bindings({{"focus_key", "f12"}}).focus_key, FocusKey::scroll_lock);
  // A root or a keys member of the wrong type leaves the complete default table.
  EXPECT_EQ(read_input_bindings(json::array()), defaults);
  EXPECT_EQ(read_input_bindings({{"keys", 5}}), defaults);
  // The focus key is read first, so a chord on it is refused.
  const auto end = read_input_bindings({{"focus_key", "end"}, {"keys", {{"mute", {{"key", 77}}}}}});
  EXPECT_EQ(end.focus_key, FocusKey::end);
  EXPECT_EQ(end.chords[static_cast<int>(A::mute)], defaults.chords[static_cast<int>(A::mute)]);
}

TEST(HotkeyBindings, WritingThenReadingGivesTheSameTable) {
  auto bindings = InputBindings::defaults();
  // Choosing the focus key clears chords on its key, so it comes before the bindings that must
  // survive the round trip.
  bindings.set_focus_key(FocusKey::menu);
  ASSERT_TRUE(bindings.set(A::turbo, {}));
  // With all three modifiers on, a flag lost in writing or reading would show up in the
  // comparison.
  ASSERT_TRUE(bindings.set(A::mute, {16, true, true, true}));
  const auto written = write_input_bindings(bindings);
  EXPECT_EQ(written["focus_key"], "menu");
  // Unbound actions are written too, as null. Left out, turbo would come back with its default
  // chord when read.
  EXPECT_EQ(written["keys"].size(), hotkey_action_count);
  EXPECT_TRUE(written["keys"]["turbo"].is_null());
  EXPECT_EQ(written["keys"]["fullscreen"], (json{{"key", 40}, {"ctrl", false}, {"alt", true}, {"shift", false}}));
  EXPECT_EQ(read_input_bindings(written), bindings);
  EXPECT_EQ(read_input_bindings(write_input_bindings(InputBindings::defaults())), InputBindings::defaults());

  // Sets the field directly to a value outside the enumeration; writing must still give a name
  // that the reader knows.
  bindings.focus_key = static_cast<FocusKey>(7);
  EXPECT_EQ(write_input_bindings(bindings)["focus_key"], "scroll_lock");
}

}  // namespace
}  // namespace plena::config
