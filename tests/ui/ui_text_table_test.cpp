// Checks every row of the interface text table against the rules the front ends
// rely on, so a slip in one translation shows up here rather than as a broken
// menu in one language.
#include "data/ui_text.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/args.h>

#include "defs/ui_language.hpp"
#include "util/text_decode.hpp"

namespace plena {
namespace {

constexpr std::size_t english = static_cast<std::size_t>(UiLanguage::en);

// Counts without overlap, going on after each hit. The piece must not be empty, as the search
// would then stay at the same place for ever.
std::size_t count(std::string_view text, std::string_view piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// A text of blanks alone counts in full, here and in trailing_blanks().
std::size_t leading_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? text.size() : first;
}

std::size_t trailing_blanks(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? text.size() : text.size() - 1 - last;
}

// Names a cell in failure messages by row id, language code and text. The column doubles as a
// UiLanguage value.
std::string where(const UiTextRow& row, std::size_t column) {
  return fmt::format("row {} column {}: \"{}\"", row.id, ui_language_code(static_cast<UiLanguage>(column)),
                     row.texts[column]);
}

TEST(UiTextTable, HasOneRowPerIdInOrder) {
  const auto rows = ui_text_rows();
  // Both size checks stop the test, because the lines below index rows as far as 488.
  ASSERT_EQ(rows.size(), 503u);
  ASSERT_EQ(rows.size(), ui_text_count);
  // Each id must equal its position, so that an id can serve as the index of its row.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].id, i);
  EXPECT_EQ(rows[470].texts[english], "the machine is busy: nothing was done, try again");
  EXPECT_EQ(rows[471].texts[english], "could not open the file dialog: {}");
  EXPECT_EQ(rows[472].texts[english], "slot {} is empty");
  EXPECT_EQ(rows[473].texts[english], "{} file missing");
  EXPECT_EQ(rows[486].texts[english], "Keypad {}");
  EXPECT_EQ(rows[488].texts[english], "Start without the file");
}

// The table is written with the names, so the compiler already ties each name to its
// row; this ties a name at the start of each area, and the last, to the text it says.
TEST(UiTextTable, NamesReadTheTextTheySay) {
  const std::pair<UiText, std::string_view> cases[] = {
      {UiText::menu_file, "&File"},
      {UiText::open_ellipsis, "Open..."},
      {UiText::keys_arrows_plus_alt, "Arrows + Alt"},
      {UiText::status_tape, "tape {}/{}, {}"},
      {UiText::status_fps, "{} fps"},
      {UiText::filter_extension_files, "{} files"},
      {UiText::hardware, "Hardware"},
      {UiText::input_title, "Configure inputs"},
      {UiText::step_back_ago, "{} ago"},
      {UiText::tape_recorder, "Tape recorder"},
      {UiText::basic_title, "BASIC program from a file"},
      {UiText::block_column, "Block"},
      {UiText::cheats_title, "Cheats"},
      {UiText::gamepad_connected, "gamepad connected: {}"},
      {UiText::missing_bios, "{} cannot start: BIOS {} is missing (CRC32 {}). Nothing was changed."},
      {UiText::unmute, "Unmute"},
      {UiText::slot_empty, "slot {} is empty"},
      {UiText::chooser_file_missing, "{} file missing"},
      {UiText::key_keypad, "Keypad {}"},
      {UiText::start_without_file_question,
       "{} cannot open {}.\n\n\"Start without the file\" changes to {} without opening it."},
      {UiText::keys_page_up_down_by_character, "Page Up / Page Down (by character)"},
  };
  for (const auto& [name, english_text] : cases) {
    EXPECT_EQ(ui_text_cell(name, UiLanguage::en), english_text) << ui_text_id(name);
  }
  // Ties the last name to the last row: when a text is added after it, that name must be used here
  // instead.
  EXPECT_EQ(ui_text_id(UiText::keys_page_up_down_by_character) + 1u, ui_text_count);
  // Offsets from a first name rely on neighbouring ids: gamma has to stay three places after
  // brightness.
  EXPECT_EQ(ui_text_after(UiText::brightness, 3), UiText::gamma);
}

TEST(UiTextTable, CellsAreNonEmptyUtf8WithTheEnglishBlanksAndLineBreaks) {
  for (const UiTextRow& row : ui_text_rows()) {
    const std::string_view en = row.texts[english];
    for (std::size_t c = 0; c < ui_language_count; ++c) {
      const std::string_view cell = row.texts[c];
      EXPECT_FALSE(cell.empty()) << where(row, c);
      EXPECT_TRUE(is_valid_utf8(cell)) << where(row, c);
      // A zero byte inside a cell would cut it short for code that takes a C string.
      EXPECT_EQ(cell.find('\0'), std::string_view::npos) << where(row, c);
      // Reads the byte just past the view, which works only while cells view zero-terminated
      // strings; data() can then be passed on as a C string.
      EXPECT_EQ(cell.data()[cell.size()], '\0') << where(row, c);
      EXPECT_EQ(leading_blanks(cell), leading_blanks(en)) << where(row, c);
      EXPECT_EQ(trailing_blanks(cell), trailing_blanks(en)) << where(row, c);
      EXPECT_EQ(count(cell, "\n"), count(en, "\n")) << where(row, c);
    }
  }
}

// The system's message boxes draw with whatever font the desktop has; on X11 that may be
// a Latin-1 one (Xvfb's own "fixed"), where typographic quotes come out as other letters.
TEST(UiTextTable, EveryCellKeepsToLatin1) {
  for (const UiTextRow& row : ui_text_rows()) {
    for (std::size_t c = 0; c < ui_language_count; ++c) {
      const std::string_view cell = row.texts[c];
      for (std::size_t i = 0; i < cell.size(); ++i) {
        // ñ is C3 B1 and passes; a curly quote, U+201C, starts with E2 and fails. Continuation
        // bytes lie between 80 and BF, so testing all bytes needs no decoding.
        const auto byte = static_cast<unsigned char>(cell[i]);
        // A UTF-8 lead byte of 0xC4 or above starts a character past U+00FF.
        EXPECT_LT(byte, 0xC4) << where(row, c) << " at byte " << i;
      }
    }
  }
}

TEST(UiTextTable, PlaceholdersAgreeAndEveryCellFormats) {
  for (const UiTextRow& row : ui_text_rows()) {
    const std::size_t placeholders = count(row.texts[english], "{}");
    fmt::dynamic_format_arg_store<fmt::format_context> arguments;
    // Each argument is a distinct mark, <0>, <1> and so on, so the filled text shows which ones
    // arrived.
    for (std::size_t i = 0; i < placeholders; ++i) arguments.push_back(fmt::format("<{}>", i));
    for (std::size_t c = 0; c < ui_language_count; ++c) {
      const std::string_view cell = row.texts[c];
      EXPECT_EQ(count(cell, "{}"), placeholders) << where(row, c);
      // Single braces must number the same as the "{}" pairs, which rules out forms such as {0} or
      // an escaped brace.
      EXPECT_EQ(count(cell, "{"), placeholders) << where(row, c);
      EXPECT_EQ(count(cell, "}"), placeholders) << where(row, c);
      const std::string filled = format_text(cell, fmt::format_args(arguments));
      EXPECT_EQ(filled.find('{'), std::string::npos) << where(row, c);
      for (std::size_t i = 0; i < placeholders; ++i) {
        // Exactly one hit per mark means no argument is lost or used twice.
        EXPECT_EQ(count(filled, fmt::format("<{}>", i)), 1u) << where(row, c);
      }
    }
  }
}

TEST(UiTextTable, MnemonicsStandInTheSameRowsBeforeALetter) {
  std::size_t rows_with_mnemonic = 0;
  for (const UiTextRow& row : ui_text_rows()) {
    const bool has = row.texts[english].find('&') != std::string_view::npos;
    rows_with_mnemonic += has ? 1 : 0;
    for (std::size_t c = 0; c < ui_language_count; ++c) {
      const std::string_view cell = row.texts[c];
      ASSERT_EQ(count(cell, "&"), has ? 1u : 0u) << where(row, c);
      if (!has) continue;
      const auto at = cell.find('&');
      ASSERT_LT(at + 1, cell.size()) << where(row, c);
      // The letter has to be a plain one: the first byte of an accented UTF-8 letter is no letter
      // to isalpha in the default C locale. The cast is needed because a negative char is outside
      // the range isalpha accepts.
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(cell[at + 1]))) << where(row, c);
    }
  }
  // A fixed total, to be changed together with the table when a row gains or loses its mnemonic.
  EXPECT_EQ(rows_with_mnemonic, 34u);
}

TEST(UiTextTable, MenuTitlesHaveDistinctMnemonicsInEveryLanguage) {
  const auto rows = ui_text_rows();
  for (std::size_t c = 0; c < ui_language_count; ++c) {
    std::set<char> letters;
    // The first eight rows are the menu titles, so they must keep ids 0 to 7.
    for (std::size_t id = 0; id < 8; ++id) {
      const std::string_view title = rows[id].texts[c];
      const auto at = title.find('&');
      ASSERT_NE(at, std::string_view::npos) << where(rows[id], c);
      // Lower case makes "&File" and "&file" clash: two titles sharing a letter leave fewer than 8
      // in the set.
      letters.insert(static_cast<char>(std::tolower(static_cast<unsigned char>(title[at + 1]))));
    }
    EXPECT_EQ(letters.size(), 8u) << ui_language_code(static_cast<UiLanguage>(c));
  }
}

}  // namespace
}  // namespace plena
