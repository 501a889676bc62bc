/*
 * Checks which interface language results from a stored preference and a list of locales.
 */
#include "ui/language_choice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena::frontend {
namespace {

TEST(ChooseUiLanguage, PreferenceThenFirstUsableLocaleThenEnglish) {
  struct Case {
    std::string_view preference;
    std::vector<std::string_view> locales;
    UiLanguage expected;
  };
  // Only two-letter codes count, in either case and with any region ignored. Of d, deu and DE the
  // first two are passed over and DE gives German; deu as the preference ends in English.
  const Case cases[] = {
      {"", {"fr_CA", "en_US"}, UiLanguage::fr},
      {"", {"fr", "en"}, UiLanguage::fr},
      {"pt-BR", {"de", "en"}, UiLanguage::pt},
      {"pt-BR", {}, UiLanguage::pt},
      {"PT", {"es"}, UiLanguage::pt},
      {"xx", {}, UiLanguage::en},
      {"xx", {"ja", "zh_TW"}, UiLanguage::en},
      {"xx", {"it"}, UiLanguage::it},
      {"", {"d", "deu", "DE"}, UiLanguage::de},
      {"", {"", "es-419"}, UiLanguage::es},
      {"deu", {}, UiLanguage::en},
      {"", {}, UiLanguage::en},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_ui_language(c.preference, c.locales), c.expected)
        << "preference \"" << c.preference << "\", " << c.locales.size() << " locales";
  }
}

}  // namespace
}  // namespace plena::frontend
