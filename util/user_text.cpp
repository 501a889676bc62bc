/*
 * Makes user text fit to repeat in a message: invalid bytes are escaped first and the result is
 * cut by characters afterwards, so an escaped byte counts as the four characters that show it.
 */
#include "util/user_text.hpp"

#include <fmt/format.h>

#include "util/text_decode.hpp"

namespace plena {
namespace {

// UTF-8 continuation bytes carry no character of their own.
bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

void escape_byte(std::string& out, std::uint8_t byte) { out += fmt::format("\\x{:02x}", byte); }

}  // namespace

std::string valid_utf8_text(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  return replace_stray_bytes(text, escape_byte);
}

std::string quoted_user_text(std::string_view raw) {
  const std::string whole = valid_utf8_text(raw);
  const std::string_view text = whole;
  std::size_t characters = 0;
  std::size_t cut = text.size();
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!starts_character(text[at])) continue;
    // The first byte of character 61 marks the cut; the loop still runs on, because the message
    // gives the full count.
    if (characters == quoted_text_limit) cut = at;
    ++characters;
  }
  if (characters <= quoted_text_limit) return std::string(text);
  return fmt::format("{}... ({} caracteres)", text.substr(0, cut), characters);
}

}  // namespace plena
