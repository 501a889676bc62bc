/*
 * Serves interface texts by language, with or without access-key marks.
 */
#include "ui/ui_text.hpp"

namespace plena::frontend {

std::string_view ui_text(UiText text) noexcept { return current_ui_text(text); }

std::string_view ui_text(UiText text, UiLanguage language) noexcept { return ui_text_cell(text, language); }

std::string ui_text_plain(UiText id) {
  std::string text;
  for (const char c : ui_text(id)) {
    // No byte of a multi-byte UTF-8 character equals '&', so accented letters stay whole.
    if (c != '&') text += c;
  }
  return text;
}

}  // namespace plena::frontend
