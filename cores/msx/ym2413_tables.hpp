#pragma once
#include <array>
#include <cstdint>

#include "cores/msx/ym2413.hpp"

namespace plena::cores::msx::ym2413_tables {

// The built-in instruments, rows 1-15, and the single operators of the rhythm slots,
// rows 16-21 (bass drum modulator, high hat, tom, bass drum carrier, snare, cymbal).
const Ym2413Patch& rom_patch(std::uint32_t row);
// Decodes one of the eight instrument registers into a patch.
void decode_register(Ym2413Patch& patch, std::uint32_t reg, std::uint8_t value);

std::uint16_t logsin(std::uint32_t index);  // 256 entries
std::uint16_t exp(std::uint32_t index);     // 256 entries

inline constexpr std::array<std::uint8_t, 16> multiplier{1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
inline constexpr std::array<std::uint8_t, 16> key_scale{0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
inline constexpr std::array<std::array<std::uint8_t, 4>, 4> increments{
    {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}}};

}  // namespace plena::cores::msx::ym2413_tables
