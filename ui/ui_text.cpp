#include "ui/ui_text.hpp"

#include "data/ui_text.hpp"

namespace plena::frontend {

std::string_view ui_text(std::uint64_t id) noexcept { return ui_text(id, current_ui_language()); }

std::string_view ui_text(std::uint64_t id, UiLanguage language) noexcept {
    const auto rows = ui_text_rows();
    const auto column = static_cast<std::size_t>(language);
    if (id >= rows.size() || column >= ui_language_count) return {};
    return rows[id].texts[column];
}

}  // namespace plena::frontend
