#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/ui_text.hpp"
#include "defs/ui_language.hpp"

namespace plena::frontend {

// The cell of `text` in the current interface language.
std::string_view ui_text(UiText text) noexcept;

// The same cell in a given language, for texts that do not follow the current one.
std::string_view ui_text(UiText text, UiLanguage language) noexcept;

// The cell without its access-key marks ("this &game" reads "this game").
std::string ui_text_plain(UiText text);

struct UiLanguageEntry {
  std::string_view code;
  // Shown as written in every language, so a user lost in a foreign column still
  // finds their own.
  std::string_view native_name;
};

inline constexpr std::array<UiLanguageEntry, ui_language_count> ui_language_table = {{
    {"es", "Español"},
    {"en", "English"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"it", "Italiano"},
    {"pt", "Português"},
}};

// The order of the Language menu: its entry k (from 1) is element k - 1.
inline constexpr std::array<UiLanguage, ui_language_count> ui_language_order = {
    UiLanguage::es, UiLanguage::en, UiLanguage::de, UiLanguage::fr, UiLanguage::it, UiLanguage::pt,
};

}  // namespace plena::frontend
