#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cpu/z80_registers.hpp"

namespace plena::chips {

inline constexpr std::size_t kZ80TraceLineSize = 147;

// Formats the fixed-width trace line (146 characters and a line feed) into `buffer`, which
// must hold kZ80TraceLineSize bytes; returns a view of all of them.
std::string_view format_z80_trace_line(const Z80Registers& registers, std::uint64_t tstates, char* buffer);

}  // namespace plena::chips
