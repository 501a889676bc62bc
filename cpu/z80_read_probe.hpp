#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "cpu/z80_registers.hpp"

namespace plena::chips {

// A machine's memory as the CPU reads it, one pointer per 1 KB page.
using Z80ReadPages = std::array<const std::uint8_t*, 64>;

// The pc at which the instruction about to run from `registers` first reads `address` as data
// (its opcode fetches aside), or none when it does not read it. The instruction runs on a
// copy of the CPU whose writes and port accesses go nowhere, so the machine is left as it was.
// A machine that must see reads of one variable only at times (its key variable while typed
// keys wait) asks this before each instruction then, from the CPU's per-instruction hook,
// instead of testing every read of every instruction at all times.
std::optional<std::uint16_t> z80_read_pc(const Z80Registers& registers, const Z80ReadPages& pages,
                                         std::uint16_t address);

}  // namespace plena::chips
