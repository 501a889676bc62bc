#include "ui/ui_text.hpp"

namespace plena::frontend {

std::string_view ui_text(std::uint64_t id) noexcept { return current_ui_text(id); }

std::string_view ui_text(std::uint64_t id, UiLanguage language) noexcept { return ui_text_cell(id, language); }

std::string ui_text_plain(std::uint64_t id) {
    std::string text;
    for (const char c : ui_text(id)) {
        if (c != '&') text += c;
    }
    return text;
}

}  // namespace plena::frontend
