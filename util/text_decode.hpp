#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plena {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Empty is valid.
bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept;
bool is_valid_utf8(std::string_view text) noexcept;

// The length of the valid UTF-8 sequence at the start of the bytes, or 0 when there is none
// (a stray byte: a continuation byte, a lead byte no sequence may have, a cut, overlong or
// surrogate sequence). The one walker every UTF-8 check and repair goes through.
std::size_t utf8_sequence_length(std::span<const std::uint8_t> bytes) noexcept;
std::size_t utf8_sequence_length(std::string_view text) noexcept;

// The valid sequences of `text` as they are, each byte that starts none passed to `stray`,
// which appends what stands for it.
std::string replace_stray_bytes(std::string_view text, void (*stray)(std::string& out, std::uint8_t byte));

// The longest start of `text` of at most `max_bytes` bytes that does not end inside a
// UTF-8 character, so a cut text stays valid wherever valid text is required.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept;

// Turns a user's text file into UTF-8: one leading UTF-8 signature is dropped; bytes
// that are not valid UTF-8 as a whole are read as Latin-1.
std::string decode_text(std::span<const std::uint8_t> bytes);

}  // namespace plena
