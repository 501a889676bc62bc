/*
 * Checks, repairs and cuts UTF-8 text. The byte-span utf8_sequence_length decides what one valid
 * sequence is; validation, stray-byte replacement and decode_text all rest on it, so they agree
 * about the same bytes. utf8_prefix looks only at the continuation bits and so counts on text that
 * is already valid.
 */
#include "util/text_decode.hpp"

namespace plena {

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept {
  if (text.size() <= max_bytes) return text;
  // text[end] can be read because the text is longer than max_bytes. With a character in bytes 4
  // to 6 and a limit of 5, end steps back to 4.
  std::size_t end = max_bytes;
  // The first byte left out continues a character: that whole character goes.
  while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::size_t utf8_sequence_length(std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.empty()) return 0;
  const std::uint8_t first = bytes[0];
  if (first < 0x80) return 1;
  std::size_t length;
  std::uint32_t code;
  std::uint32_t smallest;
  if ((first & 0xE0) == 0xC0) {
    length = 2, code = first & 0x1F, smallest = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, code = first & 0x0F, smallest = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, code = first & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t next = bytes[k];
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Right bit patterns can still be invalid: C0 80 gives 0, below the 0x80 a two-byte form needs,
  // and ED A0 80 gives the surrogate 0xD800.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::size_t utf8_sequence_length(std::string_view text) noexcept {
  return utf8_sequence_length(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes.subspan(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string replace_stray_bytes(std::string_view text, void (*stray)(std::string& out, std::uint8_t byte)) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = utf8_sequence_length(text.substr(at)); length != 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      // Only one byte is given up at a time, so a cut E2 82 before 'A' makes two stray calls and
      // 'A' is kept.
      stray(out, static_cast<std::uint8_t>(text[at]));
      ++at;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view text) noexcept {
  return is_valid_utf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string decode_text(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
  if (is_valid_utf8(bytes)) return std::string(bytes.begin(), bytes.end());
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      // A Latin-1 byte is its own code point and needs two bytes here: 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

}  // namespace plena
