/*
 * Runs the preference and then the locale languages through one lookup and stops at the first hit,
 * so an unrecognised preference falls through to the locales.
 */
#include "ui/language_choice.hpp"

namespace plena::frontend {

UiLanguage choose_ui_language(std::string_view preference, std::span<const std::string_view> locale_languages) {
  if (const auto chosen = find_ui_language(preference)) return *chosen;
  for (const std::string_view language : locale_languages) {
    if (const auto system = find_ui_language(language)) return *system;
  }
  return UiLanguage::en;
}

}  // namespace plena::frontend
