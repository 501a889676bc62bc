#include "util/user_text.hpp"

#include <fmt/format.h>

#include "util/text_decode.hpp"

namespace plena {
namespace {

// UTF-8 continuation bytes carry no character of their own.
bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t sequence_length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || text.size() < length) return 0;
  return is_valid_utf8(text.substr(0, length)) ? length : 0;
}

}  // namespace

std::string valid_utf8_text(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = sequence_length(text.substr(at)); length != 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[at]));
      ++at;
    }
  }
  return out;
}

std::string quoted_user_text(std::string_view raw) {
  const std::string whole = valid_utf8_text(raw);
  const std::string_view text = whole;
  std::size_t characters = 0;
  std::size_t cut = text.size();
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!starts_character(text[at])) continue;
    if (characters == quoted_text_limit) cut = at;
    ++characters;
  }
  if (characters <= quoted_text_limit) return std::string(text);
  return fmt::format("{}... ({} caracteres)", text.substr(0, cut), characters);
}

}  // namespace plena
