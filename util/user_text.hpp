#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plena {

// Text a user wrote (a name in a file, an argument) as a message repeats it: whole up to
// this many characters, and past them cut there, with "..." and its length in
// characters, so that a name of any length gives a line a person can read.
inline constexpr std::size_t quoted_text_limit = 60;
std::string quoted_user_text(std::string_view text);

}  // namespace plena
