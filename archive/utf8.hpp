#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plena::archive {

// UTF-16 code units to UTF-8: a high surrogate followed by a low one gives one code point,
// any other surrogate gives U+FFFD.
std::string utf16_to_utf8(std::span<const std::uint16_t> units);

// The text itself when it is valid UTF-8; otherwise every byte that is not part of a valid
// sequence (overlong forms and surrogates included) becomes U+FFFD.
std::string valid_utf8(std::string_view text);

// Bytes of the IBM PC code page 437 as UTF-8: the character set of ZIP member names whose
// UTF-8 flag is clear. Bytes below 0x80 are ASCII.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace plena::archive
