#pragma once

#include <span>
#include <string_view>

#include "defs/ui_language.hpp"

namespace plena::frontend {

// The interface language: the preference when it names one, else the first system
// locale language that does (in the system's order), else English. An empty
// preference is the "automatic" choice; an empty locale entry stands for a locale
// without a language and is skipped.
UiLanguage choose_ui_language(std::string_view preference, std::span<const std::string_view> locale_languages);

}  // namespace plena::frontend
