#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace plena {

// The interface texts: row n is text id n, one cell per interface language in the
// order es, en, de, fr, it, pt. Menu texts mark their accelerator letter with '&'.
// Ids run from 0 to ui_text_count - 1; the rows present so far are the first ones.
inline constexpr std::uint16_t ui_text_count = 470;

using UiTextRow = std::array<std::string_view, 6>;

std::span<const UiTextRow> ui_text_rows() noexcept;

}  // namespace plena
