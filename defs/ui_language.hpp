#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "data/ui_text.hpp"

namespace plena {

// The six interface languages, in the column order of every translated text.
enum class UiLanguage : std::uint8_t { es = 0, en = 1, de = 2, fr = 3, it = 4, pt = 5 };

inline constexpr std::size_t ui_language_count = 6;

// The two-letter code the preferences, the system locales and the translations
// file use ("es", "en", "de", "fr", "it", "pt").
std::string_view ui_language_code(UiLanguage language) noexcept;

// The language of the interface: one value for the whole process, stored by the
// window application at start and whenever the language preference changes.
UiLanguage current_ui_language() noexcept;
void set_current_ui_language(UiLanguage language) noexcept;

// "pt", "pt-BR" and "es_AR" name a language (case does not matter); "por" and "p"
// name none.
std::optional<UiLanguage> find_ui_language(std::string_view code);

// The language `code` names, else the fallback, or English without one.
UiLanguage parse_ui_language(std::string_view code, std::optional<UiLanguage> fallback);

// The interface text `text` in a language, or in the current one.
std::string_view ui_text_cell(UiText text, UiLanguage language) noexcept;
std::string_view current_ui_text(UiText text) noexcept;
// The same as a string of its own, for a message that is kept.
inline std::string current_ui_string(UiText text) { return std::string(current_ui_text(text)); }

// The same by number, for ids read from tables: an id with no row gives an empty text.
std::string_view ui_text_cell(std::uint64_t text_id, UiLanguage language) noexcept;

// Of two texts that count things, the one the current language says `count` with: `one`
// for a single thing (and in French and Portuguese for none too), else `many`.
UiText number_form(std::uint64_t count, UiText many, UiText one) noexcept;

// Formats like fmt; a malformed format text, or one naming an argument that is not
// there, comes back unchanged instead of failing.
std::string format_text(std::string_view format, fmt::format_args arguments);

template <typename... Args>
std::string format_text(std::string_view format, const Args&... arguments) {
  return format_text(format, fmt::format_args(fmt::make_format_args(arguments...)));
}

// The title of a drawn window: the interface text without its accelerator marks,
// then "###", the suffix and the text id. The drawn interface identifies a window
// by what follows "###", so it keeps its place when the language changes.
// `text` is the interface text of `text_id` in the current language, empty for an
// id outside the table.
std::string window_label(std::string_view text, std::string_view suffix, std::uint16_t text_id);

// The same for the interface text `text` in the current language.
std::string window_label(UiText text, std::string_view suffix);

// The same by number: an id with no row gives an empty text before the marks.
std::string window_label(std::uint16_t text_id, std::string_view suffix);

}  // namespace plena
