#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Spectrum BASIC's keyword tokens, shared by the Spectrum core's tokeniser and lister and
// by the Spectrum typing machine.
namespace plena::cores::spectrum {

// One cell of a prepared program line: a character, or a keyword by its token code.
struct TokenCell {
  std::uint8_t value = 0;
  std::uint8_t kind = 0;  // token_character or token_keyword
  bool operator==(const TokenCell&) const = default;
};

inline constexpr std::uint8_t token_character = 0;
inline constexpr std::uint8_t token_keyword = 1;

// One program line as the BASIC loader prepared it; source_line 0 for the NEW and RUN
// lines the loader adds.
struct TypedLine {
  std::uint64_t source_line = 0;
  std::uint16_t number = 0;
  bool has_number = false;
  std::vector<TokenCell> cells;
  // The line's bytes as the ROM keeps them (ending in ENTER), as the injector would place
  // them; empty when they cannot be worked out, and then the typed line is not compared.
  std::vector<std::uint8_t> stored;
  bool operator==(const TypedLine&) const = default;
};

// How a keyword is typed on the 48K keyboard.
enum KeywordEntry : std::uint8_t {
  keyword_k_mode = 0,        // the key alone in K mode
  keyword_symbol_shift = 1,  // symbol shift with the key
  keyword_e_mode = 2,        // the key in E mode
  keyword_e_symbol = 3,      // symbol shift with the key in E mode
  keyword_no_key = 4,        // 128K BASIC only, typed by letters
};

struct Keyword {
  std::uint8_t code = 0;
  std::string_view text;
  std::string_view key;  // a key name of the "zx-spectrum" layout; empty for no key
  std::uint8_t entry_mode = keyword_no_key;
};

inline constexpr std::uint8_t first_keyword_128k = 0xA3;
inline constexpr std::uint8_t first_keyword_48k = 0xA5;

// Every token from 0xA3 to 0xFF in code order.
std::span<const Keyword> keyword_table() noexcept;

// The tokens a BASIC knows: from 0xA3 for 128K BASIC (SPECTRUM and PLAY), from 0xA5 for 48K.
std::span<const Keyword> keywords(bool basic_128k) noexcept;

// The row of a token code, or null outside 0xA3..0xFF.
const Keyword* find_keyword(std::uint8_t code) noexcept;

// The cells with every keyword of the view spelt out in lower-case letters, with a space
// before it (unless it starts the line) and one between it and a following non-keyword.
std::vector<TokenCell> keyword_spacing(std::span<const TokenCell> cells, bool basic_128k);

// The characters a line is typed as into a 128 editor: its number, a space when its text
// begins with a keyword, then the text with every keyword spelt out as keyword_spacing does.
std::vector<TokenCell> typed_128k_cells(const TypedLine& line, bool basic_128k);

}  // namespace plena::cores::spectrum
