/*
 * Pins down how language codes are parsed, how the current language is stored, how text formats
 * are filled and how window labels are built. The current language is shared state that outlives a
 * test, so the tests that set it first read the old value and put it back at the end. They check
 * with EXPECT, which carries on after a failure, so the restoring line is still reached.
 */
#include "defs/ui_language.hpp"

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "data/ui_text.hpp"

namespace plena {
namespace {

TEST(ParseUiLanguage, TakesTwoLetterCodesWithAnOptionalRegion) {
  struct Case {
    std::string_view code;
    std::optional<UiLanguage> fallback;
    UiLanguage expected;
  };
  // Two letters count when nothing, '-' or '_' follows them. "eng" is not cut down to "en": it
  // gives the fallback, or English without one.
  const Case cases[] = {
      {"es", std::nullopt, UiLanguage::es},      {"EN", std::nullopt, UiLanguage::en},
      {"de-CH", UiLanguage::fr, UiLanguage::de}, {"fr", std::nullopt, UiLanguage::fr},
      {"it_IT", std::nullopt, UiLanguage::it},   {"pt-BR", std::nullopt, UiLanguage::pt},
      {"eng", UiLanguage::pt, UiLanguage::pt},   {"eng", std::nullopt, UiLanguage::en},
      {"por", UiLanguage::es, UiLanguage::es},   {"p", UiLanguage::de, UiLanguage::de},
      {"", UiLanguage::it, UiLanguage::it},      {"", std::nullopt, UiLanguage::en},
      {"ja", UiLanguage::es, UiLanguage::es},    {"es.UTF-8", std::nullopt, UiLanguage::en},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_ui_language(c.code, c.fallback), c.expected) << c.code;
}

TEST(CurrentUiLanguage, KeepsWhatWasStored) {
  const UiLanguage before = current_ui_language();
  set_current_ui_language(UiLanguage::it);
  EXPECT_EQ(current_ui_language(), UiLanguage::it);
  set_current_ui_language(before);
}

TEST(FormatText, FillsPlaceholdersAndReturnsBadFormatsUnchanged) {
  EXPECT_EQ(format_text("{} de {}", 3, "cinta"), "3 de cinta");
  EXPECT_EQ(format_text("{1}-{0}", "a", "b"), "b-a");
  EXPECT_EQ(format_text("{:04x}", 255), "00ff");
  EXPECT_EQ(format_text("abre { sin cerrar", 1), "abre { sin cerrar");
  EXPECT_EQ(format_text("{} y {}", 1), "{} y {}");
  // Two arguments have the indexes 0 and 1, so index 2 is a bad format.
  EXPECT_EQ(format_text("{2}", 1, 2), "{2}");
  EXPECT_EQ(format_text("{:d}", "texto"), "{:d}");
}

TEST(WindowLabel, DropsAcceleratorsAndKeepsTheIdAfterTheMarks) {
  EXPECT_EQ(window_label("&Archivo", "cheats", 0), "Archivo###cheats0");
  // Each '&' is dropped, even a doubled one, so the spaces on both sides of "&&" stay.
  EXPECT_EQ(window_label("Rebobinar && &Volver", "rewind", 212), "Rebobinar  Volver###rewind212");
  EXPECT_EQ(window_label("", "rewind", 470), "###rewind470");
}

TEST(WindowLabel, ReadsTheInterfaceTextInTheCurrentLanguage) {
  const UiLanguage before = current_ui_language();
  set_current_ui_language(UiLanguage::de);
  // With no number given, the id ends in 0.
  EXPECT_EQ(window_label(UiText::menu_file, "menu"), "Datei###menu0");
  // A number past the table has no text; the label keeps only its id.
  EXPECT_EQ(window_label(ui_text_count, "menu"), fmt::format("###menu{}", ui_text_count));
  set_current_ui_language(UiLanguage::es);
  EXPECT_EQ(window_label(UiText::menu_file, "menu"), "Archivo###menu0");
  set_current_ui_language(before);
}

}  // namespace
}  // namespace plena
