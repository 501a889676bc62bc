/*
 * Turns the text of a boot command into key presses as a Spectrum expects them in keyword entry.
 * The parser walks the text once and tracks whether a statement starts here: there a keyword must
 * follow and becomes one key, and after it the rest is typed character by character. A line feed
 * becomes ENTER. The first thing that cannot be typed ends the parse with an error, and no partial
 * list is returned.
 */
#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "cores/spectrum/spectrum_typer.hpp"
#include "devices/devices_messages.hpp"

namespace plena::cores::spectrum {

namespace {

struct BootKeyword {
  std::string_view text;
  std::string_view key;
};

// The keywords a boot command may start a statement with, typed as one key in K mode.
constexpr std::array<BootKeyword, 13> statement_keywords{{
    {"RANDOMIZE", "t"},
    {"CONTINUE", "c"},
    {"BORDER", "b"},
    {"CLEAR", "x"},
    {"PRINT", "p"},
    {"GO TO", "g"},
    {"LOAD", "j"},
    {"LIST", "k"},
    {"POKE", "o"},
    {"SAVE", "s"},
    {"CLS", "v"},
    {"NEW", "a"},
    {"RUN", "r"},
}};

// Limits how much of the offending text the missing-keyword error quotes.
constexpr std::size_t quoted_bytes = 8;

}  // namespace

// For example, LOAD ""CODE gives five presses: j, two quotes, both shifts together, then i. An
// empty text gives an empty list.
std::expected<std::vector<KeyPress>, std::string> parse_spectrum_boot_keys(std::string_view text) {
  const KeyboardLayout& layout = *find_keyboard_layout("zx-spectrum");
  std::vector<KeyCombo> combos;
  bool statement_start = true;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::string_view rest = text.substr(position);
    if (rest.front() == '\n') {
      combos.push_back(KeyCombo{"enter", {}});
      statement_start = true;
      ++position;
      continue;
    }
    if (statement_start) {
      // The first match wins, so a keyword that begins with another one would have to stand before
      // it in the table.
      const auto keyword = std::find_if(statement_keywords.begin(), statement_keywords.end(),
                                        [&](const BootKeyword& k) { return rest.starts_with(k.text); });
      if (keyword == statement_keywords.end()) {
        return std::unexpected(
            fmt::format(fmt::runtime(devices_msg::boot_keyword_expected), rest.substr(0, quoted_bytes)));
      }
      combos.push_back(KeyCombo{keyword->key, {}});
      position += keyword->text.size();
      // The ROM shows a keyword with its own spacing, so one space after it is dropped; further
      // spaces are typed.
      if (position < text.size() && text[position] == ' ') ++position;
      statement_start = false;
      continue;
    }
    if (rest.starts_with("CODE")) {
      combos.push_back(KeyCombo{"caps_shift", "symbol_shift"});
      combos.push_back(KeyCombo{"i", {}});
      position += 4;
      continue;
    }
    char byte = rest.front();
    // Letters are looked up in lower case, so capitals are typed without a shift.
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    // Bytes from 0x80 are not characters of a boot command, even where the layout has
    // a key for that code point.
    const auto code = static_cast<unsigned char>(byte);
    const LayoutCharacter* entry = code < 0x80 ? find_layout_character(layout, code) : nullptr;
    if (entry == nullptr) {
      return std::unexpected(fmt::format(fmt::runtime(devices_msg::boot_cannot_type_character), rest.substr(0, 1)));
    }
    combos.push_back(KeyCombo{entry->first_key, entry->second_key});
    // A colon opens a new statement, so a keyword or a line feed has to come directly after it.
    statement_start = rest.front() == ':';
    ++position;
  }
  // Plain presses: each goes when the ROM asks for it.
  std::vector<KeyPress> presses;
  presses.reserve(combos.size());
  for (const KeyCombo& keys : combos) presses.push_back(KeyPress{keys, 0});
  return presses;
}

}  // namespace plena::cores::spectrum
