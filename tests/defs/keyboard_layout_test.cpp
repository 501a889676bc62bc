/*
 * Checks the built-in keyboard layouts, each a key matrix plus a list of characters with the one
 * or two keys that type them. Layouts are found by id and keys by name, which gives the key's
 * index in the layout's list. One table of counts drives both the shape checks and the character
 * checks, while separate cases pin single characters and keys. Positions are fixed as well as
 * contents, so inserting an entry in the middle of a list can fail here.
 */
#include "defs/keyboard_layout.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace plena {
namespace {

struct LayoutCounts {
  const char* id;
  int rows;
  int columns;
  std::size_t keys;
  std::size_t characters;
  const char* newline_key;
};

// Keys can be fewer than rows times columns: amstrad-cpc has 10 x 8 = 80 cells and 79 keys,
// msx-int 88 cells and 72 keys, while the 8 x 5 layouts fill their 40.
constexpr LayoutCounts counts[] = {
    {"zx-spectrum", 8, 5, 40, 89, "enter"},   {"zx81", 8, 5, 40, 81, "enter"}, {"jupiter-ace", 8, 5, 40, 97, "enter"},
    {"amstrad-cpc", 10, 8, 79, 96, "return"}, {"gx4000", 10, 8, 13, 0, ""},    {"msx-int", 11, 8, 72, 96, "return"},
    {"msx-jp", 11, 8, 88, 96, "return"},
};

TEST(KeyboardLayouts, MatchTheirShapesAndCounts) {
  EXPECT_EQ(keyboard_layouts().size(), 7u);
  for (const auto& c : counts) {
    SCOPED_TRACE(c.id);
    const auto* layout = find_keyboard_layout(c.id);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->rows, c.rows);
    EXPECT_EQ(layout->columns, c.columns);
    EXPECT_EQ(layout->keys.size(), c.keys);
    EXPECT_EQ(layout->characters.size(), c.characters);
  }
}

TEST(KeyboardLayouts, KeysHaveUniqueNamesAndPositionsInsideTheMatrix) {
  for (const auto& layout : keyboard_layouts()) {
    SCOPED_TRACE(std::string(layout.id));
    std::set<std::string_view> names;
    std::set<std::pair<int, int>> positions;
    // Starts below 0 so that a first key at row 0, column 0 passes the greater-than check.
    int previous = -1;
    for (const auto& key : layout.keys) {
      EXPECT_TRUE(names.insert(key.name).second) << key.name;
      EXPECT_TRUE(positions.insert({key.row, key.column}).second) << key.name;
      EXPECT_LT(key.row, layout.rows);
      EXPECT_LT(key.column, layout.columns);
      EXPECT_FALSE(key.label.empty());
      // Key numbers run through the matrix in order, except on the console.
      const int position = key.row * layout.columns + key.column;
      if (layout.id != "gx4000") {
        EXPECT_GT(position, previous) << key.name;
      }
      previous = position;
    }
  }
}

TEST(KeyboardLayouts, CharactersFollowTheFixedOrderAndNameExistingKeys) {
  for (const auto& c : counts) {
    SCOPED_TRACE(c.id);
    const auto& layout = *find_keyboard_layout(c.id);
    std::set<char32_t> seen;
    for (const auto& ch : layout.characters) {
      EXPECT_TRUE(seen.insert(ch.code_point).second) << static_cast<unsigned>(ch.code_point);
      EXPECT_TRUE(find_key_index(layout, ch.first_key)) << ch.first_key;
      if (!ch.second_key.empty()) {
        EXPECT_TRUE(find_key_index(layout, ch.second_key)) << ch.second_key;
      }
    }
    // gx4000 has no characters, and the fixed indices below reach 63, so it must be skipped here.
    if (layout.characters.empty()) continue;
    // Letters take slots 0 to 51 in lower and upper pairs: for i = 2, 'c' is at 4 and 'C' at 5.
    // The keys for capitals are not compared, since they differ by layout: zx81 types 'A' with the
    // a key alone, while zx-spectrum adds caps_shift.
    for (char32_t i = 0; i < 26; ++i) {
      EXPECT_EQ(layout.characters[2 * i].code_point, U'a' + i);
      EXPECT_EQ(layout.characters[2 * i].first_key, std::string(1, char('a' + i)));
      EXPECT_TRUE(layout.characters[2 * i].second_key.empty());
      EXPECT_EQ(layout.characters[2 * i + 1].code_point, U'A' + i);
    }
    for (char32_t i = 0; i < 10; ++i) {
      EXPECT_EQ(layout.characters[52 + i].code_point, U'0' + i);
      EXPECT_EQ(layout.characters[52 + i].first_key, std::string(1, char('0' + i)));
    }
    EXPECT_EQ(layout.characters[62].code_point, U' ');
    EXPECT_EQ(layout.characters[62].first_key, "space");
    EXPECT_EQ(layout.characters[63].code_point, U'\n');
    EXPECT_EQ(layout.characters[63].first_key, c.newline_key);
  }
}

// Returns a pointer into the layout, or null when no entry has that character. Code points are
// unique within a layout, so the first match is the only one.
const LayoutCharacter* find_character(const KeyboardLayout& layout, char32_t code_point) {
  for (const auto& ch : layout.characters) {
    if (ch.code_point == code_point) return &ch;
  }
  return nullptr;
}

struct Typed {
  const char* layout;
  char32_t code_point;
  const char* first;  // null: the layout cannot type it
  const char* second;
};

TEST(KeyboardLayouts, TypeCharactersWithTheirKeys) {
  const Typed cases[] = {
      {"zx81", U'A', "a", ""},
      {"zx-spectrum", U'A', "caps_shift", "a"},
      {"msx-int", U'A', "shift", "a"},
      {"zx-spectrum", U'\u00a3', "symbol_shift", "x"},
      {"zx81", U'\u00a3', "shift", "space"},
      {"zx-spectrum", U'"', "symbol_shift", "p"},
      {"zx81", U'.', "period", ""},
      {"jupiter-ace", U'\u00a9', "symbol_shift", "i"},
      {"jupiter-ace", U'~', "symbol_shift", "a"},
      {"amstrad-cpc", U'|', "shift", "at"},
      {"amstrad-cpc", U'\u00a3', "shift", "caret"},
      {"msx-int", U'\'', "apostrophe", ""},
      {"msx-int", U'&', "shift", "7"},
      {"msx-jp", U'\\', "yen", ""},
      {"msx-jp", U'_', "shift", "underscore"},
      {"msx-jp", U'~', "shift", "caret"},
      {"zx-spectrum", U'[', nullptr, nullptr},
      {"zx81", U'!', nullptr, nullptr},
      {"jupiter-ace", U'`', nullptr, nullptr},
      {"amstrad-cpc", U'~', nullptr, nullptr},
      {"msx-int", U'\u00a3', nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.code_point));
    const auto* ch = find_character(*find_keyboard_layout(c.layout), c.code_point);
    // Must come before the comparisons with first and second, which are null in these cases and
    // cannot be compared as strings.
    if (!c.first) {
      EXPECT_EQ(ch, nullptr);
      continue;
    }
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->first_key, c.first);
    EXPECT_EQ(ch->second_key, c.second);
  }
}

TEST(KeyboardLayouts, LookupsAreExact) {
  EXPECT_EQ(find_keyboard_layout("ZX81"), nullptr);
  EXPECT_EQ(find_keyboard_layout("zx81 "), nullptr);
  EXPECT_EQ(find_keyboard_layout(""), nullptr);
  const auto& spectrum = *find_keyboard_layout("zx-spectrum");
  EXPECT_EQ(find_key_index(spectrum, "caps_shift"), 0u);
  // The 8 x 5 matrix is full, so an index is row * 5 + column: a, at row 1, column 0, is 5, and b,
  // at row 7, column 4, is 39.
  EXPECT_EQ(find_key_index(spectrum, "z"), 1u);
  EXPECT_EQ(find_key_index(spectrum, "v"), 4u);
  EXPECT_EQ(find_key_index(spectrum, "a"), 5u);
  EXPECT_EQ(find_key_index(spectrum, "symbol_shift"), 36u);
  EXPECT_EQ(find_key_index(spectrum, "b"), 39u);
  // Lookup goes by name and is case-sensitive; an absent key gives nullopt, which stays distinct
  // from the valid index 0.
  EXPECT_EQ(find_key_index(spectrum, "SPACE"), std::nullopt);
  EXPECT_EQ(find_key_index(spectrum, ""), std::nullopt);
  EXPECT_EQ(spectrum.keys[0].label, "CAPS SHIFT");
}

TEST(KeyboardLayouts, CpcAndConsoleKeys) {
  const auto& cpc = *find_keyboard_layout("amstrad-cpc");
  // Row 9, column 7 is cell 9 * 8 + 7 = 79, yet the index is 78 because the cell before it holds
  // no key.
  EXPECT_EQ(find_key_index(cpc, "del"), 78u);
  EXPECT_EQ(cpc.keys[78].row, 9);
  EXPECT_EQ(cpc.keys[78].column, 7);
  for (const auto& key : cpc.keys) {
    EXPECT_FALSE(key.row == 9 && key.column == 6) << key.name;
  }
  EXPECT_EQ(cpc.keys[*find_key_index(cpc, "f_dot")].label, "f.");
  EXPECT_EQ(cpc.keys[*find_key_index(cpc, "backslash")].label, "\\");
  // The same key name can carry another label elsewhere: gx4000 calls joy1_fire2 JOY 1 FIRE 2.
  EXPECT_EQ(cpc.keys[*find_key_index(cpc, "joy1_fire2")].label, "JOY FIRE 2");

  const auto& gx = *find_keyboard_layout("gx4000");
  EXPECT_EQ(gx.keys[0].name, "pause");
  EXPECT_EQ(gx.keys[0].row, 3);
  EXPECT_EQ(gx.keys[0].column, 3);
  EXPECT_EQ(gx.keys[6].name, "joy1_fire2");
  EXPECT_EQ(gx.keys[6].label, "JOY 1 FIRE 2");
  EXPECT_EQ(gx.keys[7].name, "joy2_up");
  EXPECT_EQ(gx.keys[7].row, 6);
  EXPECT_EQ(gx.keys[12].label, "JOY 2 FIRE 2");

  const auto& zx81 = *find_keyboard_layout("zx81");
  EXPECT_EQ(zx81.keys[*find_key_index(zx81, "enter")].label, "NEWLINE");

  const auto& jp = *find_keyboard_layout("msx-jp");
  EXPECT_EQ(jp.keys[*find_key_index(jp, "kp_0")].label, "KP 0");
  // 87 and 71 are the last indices of the 88-key and 72-key layouts.
  EXPECT_EQ(jp.keys[87].name, "kp_period");
  EXPECT_EQ(find_keyboard_layout("msx-int")->keys[71].name, "right");
}

}  // namespace
}  // namespace plena
