/*
 * Works out the five-byte form of a numeric literal by two routes. Plain integers and BIN numbers
 * are computed directly; whatever that route declines goes to the ROM's own parser, run on an
 * emulated Z80 with just enough memory and system variables set up for it. The sandbox is reused
 * from call to call, with its RAM cleared each time, so calls sharing one must not overlap.
 */
#include "cores/spectrum/basic_numbers.hpp"

#include <algorithm>

#include "cpu/sandbox_bus.hpp"
#include "cpu/z80.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::uint8_t token_bin = 0xC4;
constexpr std::uint16_t text_address = 0x8000;
constexpr std::uint16_t calculator_stack = 0xA000;
// Placed on the stack as the parser's return address: the program counter arriving here means it
// has finished.
constexpr std::uint16_t return_address = 0xFFF0;
constexpr std::uint16_t stack_pointer = 0xEFFE;
constexpr std::uint16_t rom_decimal_parser = 0x2C9B;
constexpr std::uint16_t rom_error_restart = 0x0008;
constexpr std::uint64_t max_instructions = 2'000'000;
// The longest text fills 0x8000 to 0x9FFE, and its ENTER takes 0x9FFF, the last byte below the
// calculator stack.
constexpr std::uint64_t max_text = 8191;

constexpr std::uint16_t sysvar_ch_add = 23645;
constexpr std::uint16_t sysvar_stkbot = 23651;
constexpr std::uint16_t sysvar_stkend = 23653;
constexpr std::uint16_t sysvar_mem = 23656;
constexpr std::uint16_t calculator_memory = 0x5C92;
constexpr std::uint16_t sysvars_base = 0x5C3A;

// The value sits low byte first in the third and fourth bytes: 1000 (0x03E8) becomes 00 00 E8 03
// 00.
NumberForm small_integer(std::uint32_t value, std::uint64_t length) {
  return NumberForm{{0x00, 0x00, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8), 0x00},
                    length};
}

void put_word(std::vector<std::uint8_t>& memory, std::uint16_t address, std::uint16_t value) {
  memory[address] = static_cast<std::uint8_t>(value);
  memory[address + 1u] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t get_word(const std::vector<std::uint8_t>& memory, std::uint16_t address) {
  return static_cast<std::uint16_t>(memory[address] | memory[address + 1u] << 8);
}

}  // namespace

std::optional<NumberForm> parse_number_literal(std::span<const std::uint8_t> text) {
  if (text.empty()) return std::nullopt;
  if (text[0] == token_bin) {
    std::uint32_t value = 0;
    std::uint32_t significant = 0;
    std::uint64_t covered = 1;
    for (std::uint64_t i = 1; i < text.size(); ++i) {
      const std::uint8_t c = text[i];
      if (c == ' ') continue;
      if (c != '0' && c != '1') break;
      // Leading zeros do not count towards the 16 digits.
      if (c == '1' || significant > 0) ++significant;
      if (significant > 16) return std::nullopt;
      value = value << 1 | static_cast<std::uint32_t>(c - '0');
      // Moves only on a digit, so spaces after the last one stay outside the literal. BIN with no
      // digits gives 0 and covers just the token.
      covered = i + 1;
    }
    return small_integer(value, covered);
  }
  if (text[0] < '0' || text[0] > '9') return std::nullopt;
  std::uint32_t value = 0;
  std::uint64_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    // Checked after every digit, so the value never exceeds 655359 and cannot overflow its 32
    // bits.
    if (value > 0xFFFF) return std::nullopt;
  }
  // A fraction or an exponent changes the digits already read, so the whole literal is declined
  // and left to the ROM.
  if (i < text.size() && (text[i] == '.' || text[i] == 'E' || text[i] == 'e')) return std::nullopt;
  return small_integer(value, i);
}

std::optional<NumberForm> rom_number_form(std::vector<std::uint8_t>& sandbox, std::span<const std::uint8_t> text) {
  if (sandbox.size() != sandbox_size || text.empty() || text.size() > max_text) return std::nullopt;
  // Everything above the 16 KB ROM is cleared, so nothing from an earlier literal reaches this
  // run.
  std::fill(sandbox.begin() + 0x4000, sandbox.end(), std::uint8_t{0});
  std::copy(text.begin(), text.end(), sandbox.begin() + text_address);
  sandbox[text_address + text.size()] = 0x0D;
  put_word(sandbox, sysvar_ch_add, text_address);
  put_word(sandbox, sysvar_stkbot, calculator_stack);
  put_word(sandbox, sysvar_stkend, calculator_stack);
  put_word(sandbox, sysvar_mem, calculator_memory);
  put_word(sandbox, stack_pointer, return_address);

  chips::SandboxBus bus(std::span<std::uint8_t, sandbox_size>(sandbox.data(), sandbox_size));
  chips::Z80<chips::SandboxBus> cpu(bus);
  // The parser expects the current character in A, the high byte of AF.
  cpu.af = static_cast<std::uint16_t>(text[0] << 8);
  cpu.bc = cpu.de = cpu.hl = cpu.ix = 0xFFFF;
  cpu.af2 = cpu.bc2 = cpu.de2 = cpu.hl2 = 0xFFFF;
  cpu.iy = sysvars_base;
  cpu.sp = stack_pointer;
  cpu.pc = rom_decimal_parser;
  cpu.i = cpu.r = cpu.im = 0;
  cpu.iff1 = cpu.iff2 = false;

  for (std::uint64_t count = 0; count < max_instructions; ++count) {
    if (cpu.pc == return_address) {
      const std::uint16_t ch_add = get_word(sandbox, sysvar_ch_add);
      // Success means exactly one five-byte number on the calculator stack and a read position
      // that has moved, but not past the text. CH_ADD at 0x8003 gives a length of 3.
      if (get_word(sandbox, sysvar_stkend) != calculator_stack + 5 || ch_add <= text_address ||
          ch_add > text_address + text.size()) {
        return std::nullopt;
      }
      NumberForm form;
      std::copy_n(sandbox.begin() + calculator_stack, 5, form.bytes.begin());
      form.length = ch_add - text_address;
      return form;
    }
    // The ROM reports its errors through this restart, so reaching it means the text was refused.
    if (cpu.pc == rom_error_restart) return std::nullopt;
    // Steps on while a prefix is pending, so the address checks above see only whole instructions.
    do {
      cpu.step();
    } while (cpu.prefix != 0);
  }
  return std::nullopt;
}

std::vector<std::uint8_t> make_number_sandbox(std::span<const std::uint8_t> basic_rom) {
  std::vector<std::uint8_t> sandbox(sandbox_size, 0);
  std::copy_n(basic_rom.begin(), std::min<std::size_t>(basic_rom.size(), 0x4000), sandbox.begin());
  return sandbox;
}

// The returned function holds a reference to the sandbox, which has to outlive it.
NumberFormFn number_form_function(std::vector<std::uint8_t>& sandbox) {
  return [&sandbox](std::span<const std::uint8_t> text) -> std::optional<NumberForm> {
    if (auto direct = parse_number_literal(text)) return direct;
    return rom_number_form(sandbox, text);
  };
}

}  // namespace plena::cores::spectrum
