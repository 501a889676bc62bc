#pragma once

#include <cstdint>
#include <string_view>

#include "defs/ui_language.hpp"

// Texts by bare number, kept only while frontend/*.cpp and tests/frontend/*.cpp still
// write numbers; once they use UiText names, this file and its include at the end of
// defs/ui_language.hpp go.
namespace plena {

inline std::string_view current_ui_text(std::uint64_t text_id) noexcept {
    return ui_text_cell(text_id, current_ui_language());
}

}  // namespace plena
