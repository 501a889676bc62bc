#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace plena::test {

// Assembles Z80 source with pasmo into a memory image from address 0 up to the last byte
// assembled; addresses no instruction reaches are 0. The error holds the assembler's
// messages.
std::expected<std::vector<std::uint8_t>, std::string> assemble_z80(std::string_view source);

}  // namespace plena::test
