#include "ui/ui_text.hpp"

#include <gtest/gtest.h>

#include "defs/ui_language.hpp"
#include "english_interface.hpp"

namespace plena::frontend {
namespace {

using CurrentLanguage = EnglishInterface;

TEST_F(CurrentLanguage, UiTextReadsTheCurrentColumnAndNothingPastTheTable) {
    set_current_ui_language(UiLanguage::en);
    EXPECT_EQ(ui_text(469), "Picture");
    EXPECT_EQ(ui_text(470), "the machine is busy: nothing was done, try again");
    EXPECT_EQ(ui_text(472), "slot {} is empty");
    EXPECT_EQ(ui_text(473), "");
    EXPECT_EQ(ui_text(UINT64_MAX), "");
    set_current_ui_language(UiLanguage::de);
    EXPECT_EQ(ui_text(0), "&Datei");
    EXPECT_EQ(ui_text(0, UiLanguage::pt), "&Arquivo");
    EXPECT_EQ(ui_text(0, static_cast<UiLanguage>(6)), "");
}

TEST_F(CurrentLanguage, AgeTextMovesTheValueWhereEachLanguageWantsIt) {
    set_current_ui_language(UiLanguage::en);
    EXPECT_EQ(format_text(ui_text(291), "12 s"), "12 s ago");
    set_current_ui_language(UiLanguage::es);
    EXPECT_EQ(format_text(ui_text(291), "12 s"), "hace 12 s");
}

TEST(UiLanguageTable, ListsTheSixLanguagesInValueOrderAndTheMenuInTheSameOrder) {
    for (std::size_t i = 0; i < ui_language_count; ++i) {
        const auto language = static_cast<UiLanguage>(i);
        EXPECT_EQ(ui_language_table[i].code, ui_language_code(language));
        EXPECT_EQ(find_ui_language(ui_language_table[i].code), language);
        EXPECT_EQ(ui_language_order[i], language);
    }
    EXPECT_EQ(ui_language_table[3].native_name, "Français");
    EXPECT_EQ(ui_language_table[5].native_name, "Português");
}

}  // namespace
}  // namespace plena::frontend
