#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "media/tape_block.hpp"

namespace plena::media {

// The ZX81's 64 character codes as text; '#' stands for the pound sign and '?' for the
// block graphics.
inline constexpr std::string_view ZX81_CHARSET = " ??????????\"#$:?()><=+-*/;,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(ZX81_CHARSET.size() == 64);

// The largest program a .p, .81 or .p81 file may hold: what fits in the ZX81's memory.
inline constexpr std::uint64_t zx81_max_program = 49'143;

// A .p or .81 file: the program alone; the tape name is made from the content name.
TapeReadResult read_zx81_program(std::span<const std::uint8_t> bytes, std::string_view name);
// A .p81 file: the tape name (last character with bit 7 set), then the program.
TapeReadResult read_p81(std::span<const std::uint8_t> bytes, std::string_view name);

// A .p81 file with the programs the ZX81 saved after the loaded ones: each block holds
// one program's name and bytes, as the file stores them.
TapeWriteResult write_p81(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks);

// A 1000 ms pause and the name and program bytes as the ZX81's pulse trains.
Tape build_zx81_signal(std::span<const std::uint8_t> tape_file);

// ZX81 codes as UTF-8 text, inverse video ignored; codes without a character give "?".
std::string zx81_text_to_ascii(std::span<const std::uint8_t> codes);

}  // namespace plena::media
