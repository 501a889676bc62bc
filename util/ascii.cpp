/*
 * Changes ASCII case and makes raw bytes printable, one byte at a time and without consulting the
 * C locale.
 */
#include "util/ascii.hpp"

namespace plena {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string printable_excerpt(std::string_view bytes, std::size_t limit) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    // A signed char would make 0xE9 negative and the digit index below with it.
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // Doubling keeps a literal \x41 in the input distinct from an escaped byte.
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else {
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 0x0F];
    }
  }
  // The limit counts input bytes, so 32 of them may print as 128 characters before the dots.
  if (bytes.size() > limit) out += "...";
  return out;
}

}  // namespace plena
