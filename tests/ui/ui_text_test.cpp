/*
 * Checks how interface texts are looked up. Without a language argument the current language
 * decides, so tests set it first; with one, the argument wins. Ids and languages outside the table
 * give an empty text.
 */
#include "ui/ui_text.hpp"

#include <gtest/gtest.h>

#include "defs/ui_language.hpp"
#include "english_interface.hpp"

namespace plena::frontend {
namespace {

using CurrentLanguage = EnglishInterface;

TEST_F(CurrentLanguage, UiTextReadsTheCurrentColumnAndNothingPastTheTable) {
  set_current_ui_language(UiLanguage::en);
  EXPECT_EQ(ui_text(UiText::picture_frame), "Picture");
  EXPECT_EQ(ui_text(UiText::not_sent), "the machine is busy: nothing was done, try again");
  EXPECT_EQ(ui_text(UiText::slot_empty), "slot {} is empty");
  // The count is the first id past the last row; UINT16_MAX probes the far end.
  EXPECT_EQ(ui_text(static_cast<UiText>(ui_text_count)), "");
  EXPECT_EQ(ui_text(static_cast<UiText>(UINT16_MAX)), "");
  set_current_ui_language(UiLanguage::de);
  EXPECT_EQ(ui_text(UiText::menu_file), "&Datei");
  EXPECT_EQ(ui_text(UiText::menu_file, UiLanguage::pt), "&Arquivo");
  // Six languages use values 0 to 5, so 6 is the first without a column.
  EXPECT_EQ(ui_text(UiText::menu_file, static_cast<UiLanguage>(6)), "");
}

TEST_F(CurrentLanguage, AgeTextMovesTheValueWhereEachLanguageWantsIt) {
  set_current_ui_language(UiLanguage::en);
  EXPECT_EQ(format_text(ui_text(UiText::step_back_ago), "12 s"), "12 s ago");
  set_current_ui_language(UiLanguage::es);
  EXPECT_EQ(format_text(ui_text(UiText::step_back_ago), "12 s"), "hace 12 s");
}

TEST(UiLanguageTable, ListsTheSixLanguagesInValueOrderAndTheMenuInTheSameOrder) {
  for (std::size_t i = 0; i < ui_language_count; ++i) {
    const auto language = static_cast<UiLanguage>(i);
    EXPECT_EQ(ui_language_table[i].code, ui_language_code(language));
    // Code and value must lead back to each other: a code found in the table returns the value of
    // its position.
    EXPECT_EQ(find_ui_language(ui_language_table[i].code), language);
    EXPECT_EQ(ui_language_order[i], language);
  }
  EXPECT_EQ(ui_language_table[3].native_name, "Français");
  EXPECT_EQ(ui_language_table[5].native_name, "Português");
}

}  // namespace
}  // namespace plena::frontend
