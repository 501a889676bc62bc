#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plena {

// Text a user wrote (a name in a file, an argument) as a message repeats it: whole up to
// this many characters, and past them cut there, with "..." and its length in
// characters, so that a name of any length gives a line a person can read. Bytes that are
// not UTF-8 are shown escaped, as valid_utf8_text does.
inline constexpr std::size_t quoted_text_limit = 60;
// The text as UTF-8 still: whole when it is; else every byte that belongs to no valid
// sequence shown as \xNN (two small hex digits), so a line that repeats it stays UTF-8.
std::string valid_utf8_text(std::string_view text);

std::string quoted_user_text(std::string_view text);

}  // namespace plena
