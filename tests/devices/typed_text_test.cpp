/*
 * Checks how text becomes timed key presses for a machine's keyboard layout. parse_typed_text is
 * strict and fails at the first character without a key, while text_to_keys skips and counts such
 * characters. Both take each wait from the key typed before, and hold_keys then stretches a
 * finished list. read_boot_keys chains the strict parser and the holding for a text found in a
 * JSON definition.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "devices/boot_keys.hpp"
#include "devices/typed_text.hpp"

namespace plena {

// Found by GoogleTest through the namespace of KeyPress, so it has to stay outside the unnamed
// namespace for failures to print as key1+key2(wait).
void PrintTo(const KeyPress& press, std::ostream* out) {
  *out << press.keys.key1 << (press.keys.key2.empty() ? "" : "+") << press.keys.key2 << "(" << press.wait << ")";
}

namespace {

const KeyboardLayout& spectrum() { return *find_keyboard_layout("zx-spectrum"); }

KeyPress press(std::string_view key1, std::uint32_t wait, std::string_view key2 = {}) {
  return KeyPress{KeyCombo{key1, key2}, wait};
}

// A refused text is reported here and then gives an empty list, so the caller's comparison can go
// on without reading a missing value.
std::vector<KeyPress> typed(std::string_view text, std::span<const KeyToken> tokens = {}) {
  auto presses = parse_typed_text(text, spectrum(), tokens);
  EXPECT_TRUE(presses) << (presses ? "" : presses.error());
  return presses ? *presses : std::vector<KeyPress>{};
}

// The first key waits 8, a different key 3 and the same key again 6. After enter the wait is 50,
// even before another enter. In "aA" the key a repeats although shift joins it, hence 6.
TEST(ParseTypedText, WaitsFollowThePreviousKey) {
  EXPECT_EQ(typed(""), std::vector<KeyPress>{});
  EXPECT_EQ(typed("ab"), (std::vector<KeyPress>{press("a", 8), press("b", 3)}));
  EXPECT_EQ(typed("aA"), (std::vector<KeyPress>{press("a", 8), press("caps_shift", 6, "a")}));
  EXPECT_EQ(typed("a\nb"), (std::vector<KeyPress>{press("a", 8), press("enter", 3), press("b", 50)}));
  EXPECT_EQ(typed("\n\n"), (std::vector<KeyPress>{press("enter", 8), press("enter", 50)}));
}

TEST(ParseTypedText, ControlCharacters) {
  EXPECT_EQ(typed("a\r\nb"), typed("a\nb"));
  // A carriage return is dropped without a press, which is why "\r\n" types a single enter.
  EXPECT_EQ(typed("\r"), std::vector<KeyPress>{});
  EXPECT_EQ(typed("\t"), typed(" "));
}

TEST(ParseTypedText, TokensComeBeforeCharacters) {
  const std::array<KeyToken, 2> tokens{{{"{down}", {"caps_shift", "6"}}, {"{up}", {"caps_shift", "7"}}}};
  // The second token waits 6 because its main key, 6, repeats. Sharing only the shift would not
  // count as a repeat.
  EXPECT_EQ(typed("{down}{down}", tokens),
            (std::vector<KeyPress>{press("caps_shift", 8, "6"), press("caps_shift", 6, "6")}));
  // Without the token table the brace is an ordinary character, and this layout has no key for it.
  const auto plain = parse_typed_text("{down}", spectrum(), {});
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error(), "no se puede tipear '{'");
}

TEST(ParseTypedText, TheFirstCharacterWithoutAKeyFails) {
  // The message quotes the whole UTF-8 character, or as much of it as the text has when it is cut
  // short. The first literal is split because b is a hex digit and would otherwise be taken into
  // the escape before it.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"a\xc3\xb1"
       "b",
       "no se puede tipear '\xc3\xb1'"},
      {"ab\xc3", "no se puede tipear '\xc3'"},
      {"\xe2\x82", "no se puede tipear '\xe2\x82'"},
      {"\x80z", "no se puede tipear '\x80'"},
  };
  for (const auto& c : cases) {
    const auto presses = parse_typed_text(c.text, spectrum(), {});
    ASSERT_FALSE(presses);
    EXPECT_EQ(presses.error(), c.message);
  }
}

TEST(TextToKeys, LenientWithWaitsFromTheLastKeyTyped) {
  // The first wait is 0 here, not the 8 of the strict parser. skipped counts characters, not
  // bytes: the two bytes c3 b1 add 1, while 80 and ff add 1 each.
  const struct {
    std::string text;
    std::vector<KeyPress> keys;
    std::uint64_t skipped;
  } cases[] = {
      {"", {}, 0},
      {"aA", {press("a", 0), press("caps_shift", 6, "a")}, 0},
      {"a\nb", {press("a", 0), press("enter", 3), press("b", 50)}, 0},
      {"\n\n", {press("enter", 0), press("enter", 50)}, 0},
      {"a\r\nb", {press("a", 0), press("enter", 3), press("b", 50)}, 0},
      {"\r", {}, 0},
      // The character without a key is counted once and leaves the wait rule alone.
      {"a\xc3\xb1"
       "a",
       {press("a", 0), press("a", 6)},
       1},
      {"ab\xc3", {press("a", 0), press("b", 3)}, 1},
      {"\x80\xff", {}, 2},
  };
  for (const auto& c : cases) {
    const KeySequence sequence = text_to_keys(c.text, spectrum());
    EXPECT_EQ(sequence.keys, c.keys) << c.text;
    EXPECT_EQ(sequence.skipped, c.skipped) << c.text;
  }
}

// A text corrects itself as a person does: the control characters name the editing keys,
// each in its turn among the characters; the console has none.
TEST(TextToKeys, ControlCharactersNameTheEditingKeys) {
  // The keys follow the order of the text below: delete, left, right, up, down. The jupiter-ace
  // rows have 6 and 7 the other way round from the zx-spectrum and zx81, so the tables cannot be
  // shared.
  const struct {
    const char* layout;
    std::vector<KeyPress> keys;
  } cases[] = {
      {"zx-spectrum",
       {press("a", 0), press("caps_shift", 3, "0"), press("caps_shift", 3, "5"), press("caps_shift", 3, "8"),
        press("caps_shift", 3, "7"), press("caps_shift", 3, "6")}},
      {"zx81",
       {press("a", 0), press("shift", 3, "0"), press("shift", 3, "5"), press("shift", 3, "8"), press("shift", 3, "7"),
        press("shift", 3, "6")}},
      {"jupiter-ace",
       {press("a", 0), press("shift", 3, "0"), press("shift", 3, "5"), press("shift", 3, "8"), press("shift", 3, "6"),
        press("shift", 3, "7")}},
      {"amstrad-cpc",
       {press("a", 0), press("del", 3), press("cursor_left", 3), press("cursor_right", 3), press("cursor_up", 3),
        press("cursor_down", 3)}},
      {"msx-jp",
       {press("a", 0), press("bs", 3), press("left", 3), press("right", 3), press("up", 3), press("down", 3)}},
      {"gx4000", {}},
  };
  for (const auto& c : cases) {
    const KeySequence sequence = text_to_keys("a\b\x1d\x1c\x1e\x1f", *find_keyboard_layout(c.layout));
    EXPECT_EQ(sequence.keys, c.keys) << c.layout;
    // On the layout without keys the letter is skipped too: one letter and five control characters
    // make 6.
    EXPECT_EQ(sequence.skipped, c.keys.empty() ? 6u : 0u) << c.layout;
  }
  // Other control characters stay characters without a key.
  EXPECT_EQ(text_to_keys("\x01\x1b", spectrum()).skipped, 2u);
}

TEST(MatchKeyToken, MultiByteCharacters) {
  // The lead byte c3 announces two bytes, and both are consumed even though the second is a plain
  // letter. Consuming them together keeps the caller moving forward past a broken character.
  const KeyMatch broken = match_key_token(
      "\xc3"
      "a",
      0, spectrum());
  EXPECT_FALSE(broken.found);
  EXPECT_EQ(broken.consumed, 2u);
  const KeyMatch pound = match_key_token("\xc2\xa3", 0, spectrum());
  EXPECT_EQ(pound.consumed, 2u);
}

// Each press becomes count presses, the first with at least the given wait and the others with 0.
// The wait is only raised: 3 becomes 6 and 9 stays. A count of 0 still gives each press once.
TEST(HoldKeys, RepeatsEachPressAndRaisesItsWait) {
  const std::vector<KeyPress> presses{press("a", 3), press("b", 9)};
  EXPECT_EQ(hold_keys(presses, 3, 6), (std::vector<KeyPress>{press("a", 6), press("a", 0), press("a", 0), press("b", 9),
                                                             press("b", 0), press("b", 0)}));
  EXPECT_EQ(hold_keys(presses, 0, 6), (std::vector<KeyPress>{press("a", 6), press("b", 9)}));
}

TEST(ReadBootKeys, ReadsConvertsAndHolds) {
  using nlohmann::json;
  const KeyboardLayout& zx81 = *find_keyboard_layout("zx81");
  const json document = json::parse(R"({"boot":{"tape":{"keys":"j\n"}},"bad":{"keys":"j\u00f1"},"odd":{"keys":3}})");

  const auto keys = sdk::read_boot_keys(document, "/boot/tape/keys", zx81, 3, 6);
  // The parser gives j a wait of 8 and enter a wait of 3. Holding keeps the 8, raises the 3 to 6
  // and repeats both three times.
  ASSERT_TRUE(keys);
  EXPECT_EQ(*keys, (std::vector<KeyPress>{press("j", 8), press("j", 0), press("j", 0), press("enter", 6),
                                          press("enter", 0), press("enter", 0)}));

  // A definition without keys is valid and types nothing; a value that is present but wrong is an
  // error, and its message names the path.
  const auto absent = sdk::read_boot_keys(document, "/boot/snapshot/keys", zx81, 3, 6);
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->empty());

  const auto bad = sdk::read_boot_keys(document, "/bad/keys", zx81, 3, 6);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(bad.error().message, "definicion: /bad/keys: no se puede tipear '\xc3\xb1'");

  const auto odd = sdk::read_boot_keys(document, "/odd/keys", zx81, 3, 6);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error().message, "definicion: /odd/keys: debe ser un texto");
}

}  // namespace
}  // namespace plena
