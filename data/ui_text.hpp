#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace plena {

// The interface texts: row n is text id n, one cell per interface language in the
// order es, en, de, fr, it, pt. Menu titles and dialog controls mark their
// accelerator letter with '&'; "{}" marks where a value goes.
inline constexpr std::uint16_t ui_text_count = 473;

struct UiTextRow {
    std::uint64_t id;
    // Each view points at a NUL-terminated literal, but readers go by the length.
    std::array<std::string_view, 6> texts;
};

std::span<const UiTextRow> ui_text_rows() noexcept;

}  // namespace plena
