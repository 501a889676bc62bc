#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The five bytes a Spectrum BASIC line keeps after every numeric literal.
namespace plena::cores::spectrum {

struct NumberForm {
  std::array<std::uint8_t, 5> bytes{};
  std::uint64_t length = 0;  // bytes of literal text the form stands for
  bool operator==(const NumberForm&) const = default;
};

// From the raw line bytes at a literal to the end of the line, the literal's form.
using NumberFormFn = std::function<std::optional<NumberForm>(std::span<const std::uint8_t>)>;

inline constexpr std::size_t sandbox_size = 0x10000;

// Integers up to 65535 and BIN numbers of up to 16 significant digits, without the ROM.
std::optional<NumberForm> parse_number_literal(std::span<const std::uint8_t> text);

// Any literal the BASIC ROM's own parser accepts, run on a private Z80 over the 64 KB
// sandbox whose first 16 KB hold a copy of the ROM.
std::optional<NumberForm> rom_number_form(std::vector<std::uint8_t>& sandbox, std::span<const std::uint8_t> text);

// A sandbox with the ROM copied in, and the function that tries the direct form first.
std::vector<std::uint8_t> make_number_sandbox(std::span<const std::uint8_t> basic_rom);
NumberFormFn number_form_function(std::vector<std::uint8_t>& sandbox);

}  // namespace plena::cores::spectrum
